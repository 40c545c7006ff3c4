/*
 * Tests the CSL-JSON export by parsing its text back and comparing it with expected JSON, so key
 * order and spacing matter only where a test looks at the raw text. The sidecar helper parses
 * CitationSidecar's bytes the same way. This lets one test check that the sidecar holds the same
 * item the array holds.
 */
#include "Citation/CSLJSONExporter.h"

#include "Citation/CitationExportFormat.h"
#include "Citation/CitationSidecar.h"

#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using Authors = std::vector<CitationAuthor>;

nlohmann::json exported(const std::vector<Citation>& citations)
{
    return parseJSON(CSLJSONExporter::string(citations));
}

nlohmann::json sidecar(const Citation& citation)
{
    const auto bytes = CitationSidecar::data(citation);
    return parseJSON(std::string(bytes.begin(), bytes.end()));
}

TEST(CSLJSONExporter, WritesTheItemFields)
{
    // With no key given, the id is the derived key smith2020. The ISBN "978" makes the type book.
    // Plato has no given name, so his object holds only "family".
    const Citation book("book", "T/U", Authors{{"Smith", "John"}, {"Plato"}}, 2020, "10.1/a/b", "Series", "Pub", "978",
                        "https://x.org/a", "Abs");
    EXPECT_EQ(exported({book}), parseJSON(R"([{
        "id": "smith2020", "type": "book", "title": "T/U",
        "author": [{"family": "Smith", "given": "John"}, {"family": "Plato"}],
        "issued": {"date-parts": [[2020]]},
        "container-title": "Series", "publisher": "Pub", "DOI": "10.1/a/b", "ISBN": "978",
        "URL": "https://x.org/a", "abstract": "Abs"}])"));
}

TEST(CSLJSONExporter, LeavesAbsentFieldsOutAndPicksTheKind)
{
    // With no authors, title or year, the key falls back to untitled. With neither an ISBN nor a
    // container title the kind is misc, written "document" despite the "article" type.
    const Citation bare("article", std::nullopt, Authors{}, std::nullopt);
    EXPECT_EQ(exported({bare}), parseJSON(R"([{"id": "untitled", "type": "document"}])"));

    // An empty container title is still present, so it picks article-journal and is written as "".
    // The id is the title's first word, lowered.
    const Citation article("misc", "T", Authors{}, std::nullopt, std::nullopt, "");
    EXPECT_EQ(exported({article}),
              parseJSON(R"([{"id": "t", "type": "article-journal", "title": "T", "container-title": ""}])"));
}

TEST(CSLJSONExporter, SlashesAreNotEscaped)
{
    const Citation citation("misc", "T", Authors{}, std::nullopt, "10.1/abc", std::nullopt, std::nullopt, std::nullopt,
                            "https://x.org/a");
    const auto text = CSLJSONExporter::string({citation});
    EXPECT_NE(text.find("\"10.1/abc\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"https://x.org/a\""), std::string::npos) << text;
}

TEST(CSLJSONExporter, SidecarIsTheSameItemWithoutTheArray)
{
    const Citation citation("article", "On Sets", Authors{{"Smith", "John"}}, 2020, "10.1/abc", "J");
    EXPECT_EQ(sidecar(citation)["id"], "smith2020");
    EXPECT_EQ(exported({citation}), nlohmann::json::array({sidecar(citation)}));
}

TEST(CSLJSONExporter, IdsAreNonEmptyAndUniqueWithinOneExport)
{
    // The title's only word "!!!" reduces to an empty key, and the export turns that empty key
    // into untitled.
    Citation unnamed("misc", "!!!", Authors{}, std::nullopt);
    const Citation twin("misc", "T", Authors{{"Smith"}}, 2020);
    // The second of two identical citations gets "a" appended to the shared key.
    const auto entries = exported({twin, twin, unnamed});
    EXPECT_EQ(entries[0]["id"], "smith2020");
    EXPECT_EQ(entries[1]["id"], "smith2020a");
    EXPECT_EQ(entries[2]["id"], "untitled");
}

// Text that is not valid UTF-8 must not turn the whole export into an empty document.
TEST(CSLJSONExporter, InvalidUTF8IsReplacedNotDropped)
{
    const Citation citation("misc", std::string("Caf\xC3 au lait"), Authors{{std::string("M\xFF")}}, 2020);
    // Goes through CitationExportFormat rather than the exporter directly, so the replacement is
    // also checked through the format's render.
    const auto entries = parseJSON(CitationExportFormat(CitationExportFormat::cslJSON).render({citation}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["title"], "Caf\uFFFD au lait");
    EXPECT_EQ(entries[0]["author"][0]["family"], "M\uFFFD");
    EXPECT_EQ(sidecar(citation)["title"], "Caf\uFFFD au lait");
}

TEST(TextExports, InvalidUTF8IsReplacedNotDropped)
{
    const Citation citation("misc", std::string("Caf\xC3"), Authors{}, std::nullopt);
    // Each of the three text formats must put U+FFFD where the cut-off byte sequence was.
    for (auto format : {CitationExportFormat::bibtex, CitationExportFormat::ris, CitationExportFormat::csv}) {
        const auto text = CitationExportFormat(format).render({citation});
        EXPECT_NE(text.find("Caf\uFFFD"), std::string::npos) << text;
    }
}

} // namespace
} // namespace quillbrae
