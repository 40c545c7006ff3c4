// Reads our BibTeX and CSL-JSON exports back with pandoc, an independent reader, so a value that
// breaks an entry, loses characters or shifts fields shows up as a different title, author or year.
#include "Citation/BibTeXExporter.h"
#include "Citation/CSLJSONExporter.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

bool pandocInstalled()
{
    return testing::findProgram("pandoc").has_value();
}

// pandoc's CSL-JSON for the document, as parsed JSON.
nlohmann::json readWithPandoc(const std::string& inputFormat, const std::string& document)
{
    const testing::TemporaryDirectory folder;
    testing::writeFile(folder / "document", document);
    return parseJSON(
        testing::programOutput({"pandoc", "-f", inputFormat, "-t", "csljson", (folder / "document").string()}));
}

std::vector<Citation> awkwardCitations()
{
    using Authors = std::vector<CitationAuthor>;
    return {
        Citation("article", "Über die Möglichkeit einer Café-Crème", Authors{{"Müller", "Jürgen"}, {"Ñúñez", "José"}},
                 2019, "10.1000/über", "Zeitschrift für Ästhetik"),
        Citation("article", "On {Sets} and {{Nested}} Classes", Authors{{"Smith", "John"}}, 2020),
        Citation("misc", "A title that ends in a backslash \\", Authors{{"Back", "Slash"}}, 2001),
        Citation("misc", "Braces \\{escaped\\} by hand", Authors{{"Hand"}}, 2002),
        Citation("book", "Pride & Prejudice", Authors{{"Austen", "Jane"}}, 1813, std::nullopt, std::nullopt,
                 "T. Egerton", "978-0-00-000000-2"),
        Citation("misc", "100% Reproducible, 50% of the Time", Authors{{"Percent", "Per"}}, 2021),
        Citation("article", "深層学習の基礎", Authors{{"山田", "太郎"}, {"李", "华"}}, 2018, std::nullopt, "情報処理"),
        Citation("misc", "Empty Fields", Authors{{"Doe", "Jane"}}, 1999, "", "", "", ""),
    };
}

std::vector<CitationAuthor> authorsOf(const nlohmann::json& entry)
{
    std::vector<CitationAuthor> authors;
    for (const auto& author : entry.value("author", nlohmann::json::array())) {
        std::optional<std::string> given;
        if (author.contains("given"))
            given = author.at("given").get<std::string>();
        authors.emplace_back(author.value("family", ""), given);
    }
    return authors;
}

std::optional<std::int64_t> yearOf(const nlohmann::json& entry)
{
    if (!entry.contains("issued"))
        return std::nullopt;
    return entry.at("issued").at("date-parts").at(0).at(0).get<std::int64_t>();
}

// BibTeX titles are in title case, and pandoc lowers the case of unprotected words when it turns
// them into CSL; letters and everything else must come back unchanged.
void expectSameRecords(const std::vector<Citation>& citations, const nlohmann::json& entries, bool titleCaseMayChange)
{
    ASSERT_EQ(entries.size(), citations.size()) << entries.dump(2);
    for (std::size_t i = 0; i < citations.size(); ++i) {
        const auto& citation = citations[i];
        const auto& entry = entries[i];
        const auto title = entry.value("title", "");
        if (titleCaseMayChange)
            EXPECT_EQ(lowercased(title), lowercased(*citation.title)) << entry.dump(2);
        else
            EXPECT_EQ(title, *citation.title) << entry.dump(2);
        EXPECT_EQ(authorsOf(entry), citation.authors) << entry.dump(2);
        EXPECT_EQ(yearOf(entry), citation.year) << entry.dump(2);
        EXPECT_EQ(entry.value("id", ""), citation.citationKey) << entry.dump(2);
    }
}

TEST(PandocReadBack, BibTeXExportKeepsTitlesAuthorsAndYears)
{
    if (!pandocInstalled())
        GTEST_SKIP() << "pandoc is not installed";
    const auto citations = awkwardCitations();
    expectSameRecords(citations, readWithPandoc("bibtex", BibTeXExporter::exportCitations(citations)), true);
}

TEST(PandocReadBack, CSLJSONExportKeepsTitlesAuthorsAndYears)
{
    if (!pandocInstalled())
        GTEST_SKIP() << "pandoc is not installed";
    const auto citations = awkwardCitations();
    expectSameRecords(citations, readWithPandoc("csljson", CSLJSONExporter::string(citations)), false);
}

TEST(PandocReadBack, AnUnpairedBraceDoesNotBreakTheFollowingEntries)
{
    if (!pandocInstalled())
        GTEST_SKIP() << "pandoc is not installed";
    std::vector<Citation> citations = {
        Citation("misc", "Opens { never closes", std::vector<CitationAuthor>{{"Open", "Brace"}}, 2001),
        Citation("misc", "Closes } early", std::vector<CitationAuthor>{{"Close", "Brace"}}, 2002),
        Citation("misc", "The Next Entry", std::vector<CitationAuthor>{{"Next", "Entry"}}, 2003),
    };
    const auto entries = readWithPandoc("bibtex", BibTeXExporter::exportCitations(citations));
    ASSERT_EQ(entries.size(), 3u) << entries.dump(2);
    for (std::size_t i = 0; i < citations.size(); ++i) {
        EXPECT_EQ(authorsOf(entries[i]), citations[i].authors) << entries.dump(2);
        EXPECT_EQ(yearOf(entries[i]), citations[i].year) << entries.dump(2);
    }
    EXPECT_EQ(entries[2].value("title", ""), "The next entry");
}

} // namespace
} // namespace quillbrae
