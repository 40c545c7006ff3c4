/*
 * Checks PrintedYear::find on single page texts, one case per kind of line with the year it must
 * give. The cases include the order of trust between rules and texts whose years must be refused.
 * It also checks page lists with and without a repository cover sheet.
 */
#include "Citation/PrintedYear.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// A page text and the year expected from it, or none.
struct YearCase {
    const char* text;
    std::optional<std::int64_t> year;
};

TEST(PrintedYear, ReadsTheYearEachKindOfLinePrints)
{
    // The cases with two lines check that a higher rule wins even when its match comes later on
    // the page.
    const YearCase cases[] = {
        {"Published online: 12 March 2015", 2015},
        {"Published: 2015-03-12", 2015},
        {"Available online 3 June 2015", 2015},
        {"Date of publication October 1, 2014. Digital Object Identifier 10.1109/x", 2014},
        {"Manuscript received August 21, 2003. Date of pub-\nlication December 15, 2004.", 2004},
        {"\u00A9 2015 The Authors. Published by Plume Press.", 2015},
        {"Copyright \u00A9 2009 Elsevier Ltd. All rights reserved.", 2009},
        {"\u00A9 Quillbrae Science+Business Media 2014", 2014},
        {"(c) 2010 Plume Press", 2010},
        {"Vol. 12, No. 3, pp. 45\u201367, 1998", 1998},
        {"PHYSICAL REVIEW VOLUME 47 MAY 15, 1935", 1935},
        {"Journal of Quill Studies 83(5):263\u2013271, 2020 DOI: 10.5555/qs.637", 2020},
        {"Quarterly Review of Feathers (2015) 41:112\u2013130", 2015},
        {"Nature 171, 737\u2013738 (1953)", 1953},
        {"Quill Letters 300 (2011) 1234", 2011},
        {"Materials 2016, 8, 1234\u20131250", 2016},
        {"QUILL '15, June 3\u20137, 2015, Lyon, France", 2015},
        {"Received 3 May 2013; accepted 5 June 2014", 2014},
        {"(Received March 25, 1935)", 1935},
        {"DOI 10.5555/abc \u00B7 14 May 2013", 2013},
        {"arXiv:2103.01234v2 [cs.LG] 5 Mar 2022", 2021},
        {"arXiv:hep-th/9901001v1 4 Jan 1999", 1999},
        {"arXiv:math.GT/0309136", 2003},
        {"Edinburgh \u00B7 Lyon \u00B7 2009", 2009},
        {"A Thesis\nby Ada Lovelace\nMay 2014\n", 2014},
        // A publication date outranks a copyright line, which outranks the volume line.
        {"\u00A9 2016 The Authors\nPublished online: 3 May 2015", 2015},
        {"Vol. 12 (1997)\n\u00A9 1998 Plume Press", 1998},
        // Years of running text and citations are no year of publication.
        {"Earlier work (Lovelace, 1843; Meyer et al., 2003) was revised in 1998 when models appeared.", std::nullopt},
        {"These results were published in 1998 by the society.", std::nullopt},
        {"Section 2 (2003) describes", std::nullopt},
        // Years that cannot be a publication's.
        {"\u00A9 2999 Someone", std::nullopt},
        {"Vol. 3, 1650", std::nullopt},
        {"arXiv:0113.01234", std::nullopt},
        {"", std::nullopt},
    };
    // Each case is checked on its own, and a failure names its text.
    for (const YearCase& c : cases)
        EXPECT_EQ(PrintedYear::find(std::string(c.text)), c.year) << c.text;
}

TEST(PrintedYear, ReadsTheArticlePageAfterARepositoryCoverSheet)
{
    // The cover sheet prints its own "Published online" year, 2019, which must give way to the
    // article's year.
    const std::string cover = "Quillbrae Research Repository\nCitation for published version: Lee et al.\n"
                              "Downloaded from the repository.\nGeneral rights\nCopyright and moral rights are "
                              "retained.\nTake down policy\nPublished online: 12 May 2019\n";
    const std::string article = "Quill Feathers in Flight\nAda Lovelace\n\u00A9 2013 The Authors\n";
    EXPECT_EQ(PrintedYear::find(std::vector<std::string>{cover, article}), 2013);
    EXPECT_EQ(PrintedYear::find(std::vector<std::string>{cover, "No year here"}), 2019)
        << "the cover sheet's own line, when the article prints none";
    // Without a cover sheet only the first page counts: a later page's years are its references'.
    EXPECT_EQ(PrintedYear::find(std::vector<std::string>{"No year here", article}), std::nullopt);
    // An empty list gives no year.
    EXPECT_EQ(PrintedYear::find(std::vector<std::string>{}), std::nullopt);
}

} // namespace
} // namespace quillbrae
