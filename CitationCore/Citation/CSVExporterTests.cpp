/*
 * Tests the CSV export against exact expected text. It covers the header, the quoting of values
 * that hold commas, quotes, line feeds or carriage returns, and the apostrophe written before text
 * a spreadsheet would read as a formula. It also checks that bidirectional controls are removed.
 * One test hands the output to Python's csv module, when python3 is found, so that a separate
 * reader confirms the fields; otherwise that test is skipped.
 */
#include "Citation/CSVExporter.h"

#include "Platform/JSONReader.h"

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

constexpr std::string_view kHeader = "citation_key,title,authors,year,doi,container_title,publisher\n";

TEST(CSVExporter, WritesTheDocumentedLine)
{
    // There is no publisher, so the row ends with a comma and an empty field. Braces in the title
    // need no quoting.
    const Citation citation("article", "On {Sets}", std::vector<CitationAuthor>{{"Smith", "John"}, {"Doe", "Jane"}},
                            2020, "10.1/abc", "Journal of X");
    EXPECT_EQ(CSVExporter::exportCitations({citation}),
              std::string(kHeader) + "smith2020,On {Sets},Smith John; Doe Jane,2020,10.1/abc,Journal of X,\n");
}

TEST(CSVExporter, EmptyListGivesTheHeader)
{
    EXPECT_EQ(CSVExporter::exportCitations({}), kHeader);
}

struct QuoteCase {
    std::string_view title;
    std::string_view written;
};

// Each title is exported with key k and no other fields. A sign after a leading space or an
// apostrophe is not at the front, so such titles stay as they are. A bidirectional control before
// "=" is stripped first, which leaves "=" leading and earns the apostrophe.
const QuoteCase kQuoteCases[] = {
    {"A, B", "\"A, B\""},
    {"Say \"hi\"", "\"Say \"\"hi\"\"\""},
    {"two\nlines", "\"two\nlines\""},
    // Readers that end a record at a lone CR would otherwise cut the row in two.
    {"old\rmac", "\"old\rmac\""},
    {"", ""},
    {"plain; text", "plain; text"},
    {" spaced ", " spaced "},
    // What a spreadsheet would run as a formula is written as text: an apostrophe first, quoted.
    {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
    {"+1", "\"'+1\""},
    {"-2+3", "\"'-2+3\""},
    {"@SUM(1)", "\"'@SUM(1)\""},
    {"\tTabbed", "\"'\tTabbed\""},
    {"\rLeading", "\"'\rLeading\""},
    {"=\"x\",1", "\"'=\"\"x\"\",1\""},
    {"\u202E=1+1", "\"'=1+1\""},
    {"a=b", "a=b"},
    {"Smith-Jones", "Smith-Jones"},
    {" =1", " =1"},
    {"'=1", "'=1"},
    {"rev\u202Eersed", "reversed"},
};

TEST(CSVExporter, QuotesValuesThatWouldSplitAFieldOrARowOrReadAsAFormula)
{
    for (const auto& c : kQuoteCases) {
        Citation citation("misc", std::string(c.title), std::vector<CitationAuthor>{}, std::nullopt);
        // The key is set by hand so each row starts with k, whatever the title would derive.
        citation.citationKey = "k";
        EXPECT_EQ(CSVExporter::exportCitations({citation}),
                  std::string(kHeader) + "k," + std::string(c.written) + ",,,,,\n")
            << c.title;
    }
}

TEST(CSVExporter, AuthorsWithoutGivenNamesAndUniqueKeys)
{
    // Both citations derive plato, so the second becomes platoa. An author without a given name is
    // written as the family name alone, and authors are joined by "; ".
    Citation first("misc", "T", std::vector<CitationAuthor>{{"Plato"}, {"Doe", "J."}}, std::nullopt);
    Citation second("misc", "T", std::vector<CitationAuthor>{{"Plato"}}, std::nullopt);
    EXPECT_EQ(CSVExporter::exportCitations({first, second}),
              std::string(kHeader) + "plato,T,Plato; Doe J.,,,,\nplatoa,T,Plato,,,,\n");
}

bool pythonInstalled()
{
    return testing::findProgram("python3").has_value();
}

// The rows as Python's csv module reads the file, the reader spreadsheets' importers behave like.
nlohmann::json readWithPython(const std::string& text)
{
    // The file goes to a temporary folder and is opened with newline='' so that the csv reader,
    // not the file layer, handles line feeds and carriage returns inside quoted fields.
    const testing::TemporaryDirectory folder;
    testing::writeFile(folder / "export.csv", text);
    constexpr std::string_view kReader = "import csv, json, sys\n"
                                         "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                         "    print(json.dumps(list(csv.reader(f))))\n";
    return parseJSON(testing::programOutput({"python3", "-c", std::string(kReader), (folder / "export.csv").string()}));
}

// A title from a PDF or a catalog can hold a formula; each text column, read back by an
// independent CSV reader, holds the text with the apostrophe that keeps a spreadsheet from running it.
TEST(CSVExporter, ACSVReaderFindsFormulasAsTextInEveryColumn)
{
    if (!pythonInstalled())
        GTEST_SKIP() << "python3 is not installed";
    using Authors = std::vector<CitationAuthor>;
    // The year -44 is written as a bare number and read back as "-44" with no apostrophe. Every
    // text column of this row starts with a formula sign, including the hand-set key "+key".
    Citation hostile("article", "=cmd|' /C calc'!A0", Authors{{"=HYPERLINK(\"http://example.invalid/\"&A1)"}}, -44,
                     "@SUM(1)", "-2+3", "\tPress");
    hostile.citationKey = "+key";
    // The controls around "@Lee" are stripped first, so the authors cell starts with "@" and gets
    // the apostrophe. The container title that leads with a carriage return gets one too.
    Citation hidden("misc", "\u202E=1+1", Authors{{"\u2066@Lee\u2069", "Ann"}}, 2020, std::nullopt, "\rJournal");
    hidden.citationKey = "lee2020";
    // Signs inside a value are left alone. The comma only forces quoting.
    Citation plain("misc", "Costs = benefits, -ish", Authors{{"Smith-Jones", "A."}}, 1999);
    plain.citationKey = "smith1999";

    const auto rows = readWithPython(CSVExporter::exportCitations({hostile, hidden, plain}));

    const nlohmann::json expected = {
        {"citation_key", "title", "authors", "year", "doi", "container_title", "publisher"},
        {"'+key", "'=cmd|' /C calc'!A0", "'=HYPERLINK(\"http://example.invalid/\"&A1)", "-44", "'@SUM(1)", "'-2+3",
         "'\tPress"},
        {"lee2020", "'=1+1", "'@Lee Ann", "2020", "", "'\rJournal", ""},
        {"smith1999", "Costs = benefits, -ish", "Smith-Jones A.", "1999", "", "", ""},
    };
    EXPECT_EQ(rows, expected) << rows.dump(1);
}

} // namespace
} // namespace quillbrae
