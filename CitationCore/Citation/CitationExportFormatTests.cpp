/*
 * Checks the export formats four ways: against golden files in the test data folder, against each
 * exporter called directly, on an empty citation list, and for names, extensions, order and
 * hashing. The golden test also pins the sidecar bytes of the book citation.
 */
#include "Citation/CitationExportFormat.h"

#include "Citation/BibTeXExporter.h"
#include "Citation/CSLJSONExporter.h"
#include "Citation/CSVExporter.h"
#include "Citation/CitationSidecar.h"
#include "Citation/RISExporter.h"

#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillbrae {
namespace {

using Authors = std::vector<CitationAuthor>;

// Reads raw bytes so line endings are compared exactly. A missing file is reported as a failure
// and yields an empty string, which then fails the comparison as well.
std::string goldenFile(const std::string& name)
{
    const auto path = std::filesystem::path(QUILLBRAE_CITATION_TESTDATA) / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An article, a book with every field and a bare entry with a slash-laden DOI: between them every
// field, every entry kind, quoting, escaping and non-ASCII text.
std::vector<Citation> threeCitations()
{
    // Positional arguments follow the constructor order type, title, authors, year, doi, container
    // title, publisher, ISBN, URL, abstract, so the book has no DOI but every later field.
    return {
        Citation("article", "On {Sets}", Authors{{"Smith", "John"}, {"Doe", "Jane"}}, 2020, "10.1/abc", "Journal of X"),
        Citation("book", "Café Society, \"Revisited\"", Authors{{"Müller", "Jürgen"}}, 1999, std::nullopt,
                 "Collected Works", "Éditions du Seuil", "978-2-02-000000-0", "https://example.org/cafe",
                 "An abstract."),
        Citation("misc", "Republic", Authors{{"Plato"}}, std::nullopt, "10.5555/ABC/def", std::nullopt, std::nullopt,
                 std::nullopt, "https://example.org/a/b"),
    };
}

TEST(CitationExportFormat, GoldenExportsMatchByteForByte)
{
    const auto citations = threeCitations();
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::bibtex).render(citations), goldenFile("three-citations.bib"));
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::ris).render(citations), goldenFile("three-citations.ris"));
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::cslJSON).render(citations),
              goldenFile("three-citations.json"));
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::csv).render(citations), goldenFile("three-citations.csv"));
    // citations[1] is the book; its sidecar bytes are turned into text for comparison.
    const auto sidecar = CitationSidecar::data(citations[1]);
    EXPECT_EQ(std::string(sidecar.begin(), sidecar.end()), goldenFile("muller1999.citation.json"));
}

TEST(CitationExportFormat, RenderGivesTheMatchingExporterText)
{
    const auto citations = threeCitations();
    // CSL-JSON is checked against the byte form from data(), while render uses string().
    const auto csl = CSLJSONExporter::data(citations);
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::bibtex).render(citations),
              BibTeXExporter::exportCitations(citations));
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::ris).render(citations),
              RISExporter::exportCitations(citations));
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::cslJSON).render(citations),
              std::string(csl.begin(), csl.end()));
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::csv).render(citations),
              CSVExporter::exportCitations(citations));
}

TEST(CitationExportFormat, EmptyInput)
{
    // An empty list still gives each format's frame: BibTeX a lone newline, RIS nothing, CSL-JSON
    // an empty array, CSV only its header row.
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::bibtex).render({}), "\n");
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::ris).render({}), "");
    // Parsed rather than compared as text, so the writer's whitespace does not matter here.
    EXPECT_EQ(parseJSON(CitationExportFormat(CitationExportFormat::cslJSON).render({})), nlohmann::json::array());
    EXPECT_EQ(CitationExportFormat(CitationExportFormat::csv).render({}),
              "citation_key,title,authors,year,doi,container_title,publisher\n");
}

TEST(CitationExportFormat, NamesExtensionsAndOrder)
{
    const struct {
        CitationExportFormat format;
        std::string_view rawValue, fileExtension, displayName;
    } cases[] = {
        {CitationExportFormat::bibtex, "bibtex", "bib", "BibTeX"},
        {CitationExportFormat::ris, "ris", "ris", "RIS"},
        {CitationExportFormat::cslJSON, "cslJSON", "json", "CSL-JSON"},
        {CitationExportFormat::csv, "csv", "csv", "CSV"},
    };
    const auto all = CitationExportFormat::allCases();
    // ASSERT stops the test before the loop could index past cases if allCases grows.
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(all[i], c.format) << c.rawValue;
        EXPECT_EQ(c.format.rawValue(), c.rawValue);
        EXPECT_EQ(c.format.fileExtension(), c.fileExtension) << c.rawValue;
        EXPECT_EQ(c.format.displayName(), c.displayName) << c.rawValue;
        EXPECT_EQ(CitationExportFormat::fromRawValue(c.rawValue), c.format) << c.rawValue;
    }
    // Near misses never select a format: another capitalisation, the extension, the display name
    // or the empty string.
    for (const char* other : {"CSLJSON", "json", "BibTeX", "bib", ""})
        EXPECT_EQ(CitationExportFormat::fromRawValue(other), std::nullopt) << other;

    // Uses the std::hash specialisation; equal sizes show that hashing and operator== tell all
    // four formats apart.
    const std::unordered_set<CitationExportFormat> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size());
}

} // namespace
} // namespace quillbrae
