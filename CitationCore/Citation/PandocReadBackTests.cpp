// Reads our BibTeX and CSL-JSON exports back with pandoc, an independent reader, so a value that
// breaks an entry, loses characters or shifts fields shows up as a different title, author or year.
#include "Citation/BibTeXExporter.h"
#include "Citation/CSLJSONExporter.h"
#include "Citation/HostileCitations.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"

#include "CitationPrinting.h"
#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

// Each test checks this first and skips when pandoc is absent, rather than failing.
bool pandocInstalled()
{
    return testing::findProgram("pandoc").has_value();
}

// pandoc's CSL-JSON for the document, as parsed JSON.
nlohmann::json readWithPandoc(const std::string& inputFormat, const std::string& document)
{
    // The folder outlives the pandoc run because it is destroyed only after parseJSON returns.
    const testing::TemporaryDirectory folder;
    testing::writeFile(folder / "document", document);
    // pandoc writes CSL-JSON whichever format it reads, so both exports are checked against the
    // same shape: an array of entries in input order.
    return parseJSON(
        testing::programOutput({"pandoc", "-f", inputFormat, "-t", "csljson", (folder / "document").string()}));
}

// Drops the expected BibTeX title and key from each record. The order is kept, so entry i of
// pandoc's output lines up with record i.
std::vector<Citation> citationsOf(const std::vector<testing::HostileCitation>& records)
{
    std::vector<Citation> citations;
    for (const auto& record : records)
        citations.push_back(record.citation);
    return citations;
}

// An author braced whole (an organisation) comes back as one literal name.
std::vector<CitationAuthor> authorsOf(const nlohmann::json& entry)
{
    std::vector<CitationAuthor> authors;
    // An entry with no "author" key gives an empty list, which matches a citation without authors.
    for (const auto& author : entry.value("author", nlohmann::json::array())) {
        if (author.contains("literal")) {
            authors.emplace_back(author.at("literal").get<std::string>());
            continue;
        }
        // given stays empty when pandoc writes no given name, and family falls back to "", so
        // single-part names compare equal.
        std::optional<std::string> given;
        if (author.contains("given"))
            given = author.at("given").get<std::string>();
        authors.emplace_back(author.value("family", ""), given);
    }
    return authors;
}

// Only the first date part, the year, is compared; an entry without "issued" gives no year, which
// matches a citation without one.
std::optional<std::int64_t> yearOf(const nlohmann::json& entry)
{
    if (!entry.contains("issued"))
        return std::nullopt;
    return entry.at("issued").at("date-parts").at(0).at(0).get<std::int64_t>();
}

// Chooses which title and key each record is compared against.
enum class Export { bibTeX, cslJSON };

// BibTeX titles are in title case, and pandoc lowers the case of unprotected words when it turns
// them into CSL; letters and everything else must come back unchanged.
void expectSameRecords(const std::vector<testing::HostileCitation>& records, const nlohmann::json& entries,
                       Export format)
{
    // Asserting the count first keeps entries[i] in range below; a broken entry that swallows its
    // neighbours shows up here.
    ASSERT_EQ(entries.size(), records.size()) << entries.dump(2);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& citation = records[i].citation;
        const auto& entry = entries[i];
        const auto title = entry.value("title", "");
        if (format == Export::bibTeX) {
            // A record may carry the title it expects after BibTeX escaping; otherwise its
            // citation title is used, so each record must have a title.
            EXPECT_EQ(lowercased(title), lowercased(records[i].bibTeXTitle.value_or(*citation.title))) << entry.dump(2);
            // A BibTeX export uses the record's own BibTeX key, which may differ from the citation
            // key.
            EXPECT_EQ(entry.value("id", ""), records[i].bibTeXKey) << entry.dump(2);
        } else {
            // CSL-JSON carries the title as a plain string, so it must come back exactly, case
            // included.
            EXPECT_EQ(title, *citation.title) << entry.dump(2);
            EXPECT_EQ(entry.value("id", ""), citation.citationKey) << entry.dump(2);
        }
        EXPECT_EQ(authorsOf(entry), citation.authors) << entry.dump(2);
        EXPECT_EQ(yearOf(entry), citation.year) << entry.dump(2);
    }
}

TEST(PandocReadBack, BibTeXExportKeepsTitlesAuthorsAndYears)
{
    if (!pandocInstalled())
        GTEST_SKIP() << "pandoc is not installed (scripts/install-deps installs it)";
    const auto records = testing::hostileCitations();
    expectSameRecords(records, readWithPandoc("bibtex", BibTeXExporter::exportCitations(citationsOf(records))),
                      Export::bibTeX);
}

TEST(PandocReadBack, CSLJSONExportKeepsTitlesAuthorsAndYears)
{
    if (!pandocInstalled())
        GTEST_SKIP() << "pandoc is not installed (scripts/install-deps installs it)";
    const auto records = testing::hostileCitations();
    expectSameRecords(records, readWithPandoc("csljson", CSLJSONExporter::string(citationsOf(records))),
                      Export::cslJSON);
}

// A brace left open or closed early inside a title must not spill into the next entry, so the
// third entry must still parse whole.
TEST(PandocReadBack, AnUnpairedBraceDoesNotBreakTheFollowingEntries)
{
    if (!pandocInstalled())
        GTEST_SKIP() << "pandoc is not installed (scripts/install-deps installs it)";
    std::vector<Citation> citations = {
        Citation("misc", "Opens { never closes", std::vector<CitationAuthor>{{"Open", "Brace"}}, 2001),
        Citation("misc", "Closes } early", std::vector<CitationAuthor>{{"Close", "Brace"}}, 2002),
        Citation("misc", "The Next Entry", std::vector<CitationAuthor>{{"Next", "Entry"}}, 2003),
    };
    const auto entries = readWithPandoc("bibtex", BibTeXExporter::exportCitations(citations));
    // All three entries must survive for the per-entry checks to index them.
    ASSERT_EQ(entries.size(), 3u) << entries.dump(2);
    for (std::size_t i = 0; i < citations.size(); ++i) {
        EXPECT_EQ(authorsOf(entries[i]), citations[i].authors) << entries.dump(2);
        EXPECT_EQ(yearOf(entries[i]), citations[i].year) << entries.dump(2);
    }
    // pandoc lowers unprotected words after the first, so "The Next Entry" comes back as "The next
    // entry".
    EXPECT_EQ(entries[2].value("title", ""), "The next entry");
}

} // namespace
} // namespace quillbrae
