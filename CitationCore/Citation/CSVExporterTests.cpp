#include "Citation/CSVExporter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

constexpr std::string_view kHeader = "citation_key,title,authors,year,doi,container_title,publisher\n";

TEST(CSVExporter, WritesTheDocumentedLine)
{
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

const QuoteCase kQuoteCases[] = {
    {"A, B", "\"A, B\""},
    {"Say \"hi\"", "\"Say \"\"hi\"\"\""},
    {"two\nlines", "\"two\nlines\""},
    // Readers that end a record at a lone CR would otherwise cut the row in two.
    {"old\rmac", "\"old\rmac\""},
    {"", ""},
    {"plain; text", "plain; text"},
    {" spaced ", " spaced "},
};

TEST(CSVExporter, QuotesValuesThatWouldSplitAFieldOrARow)
{
    for (const auto& c : kQuoteCases) {
        Citation citation("misc", std::string(c.title), std::vector<CitationAuthor>{}, std::nullopt);
        citation.citationKey = "k";
        EXPECT_EQ(CSVExporter::exportCitations({citation}),
                  std::string(kHeader) + "k," + std::string(c.written) + ",,,,,\n")
            << c.title;
    }
}

TEST(CSVExporter, AuthorsWithoutGivenNamesAndUniqueKeys)
{
    Citation first("misc", "T", std::vector<CitationAuthor>{{"Plato"}, {"Doe", "J."}}, std::nullopt);
    Citation second("misc", "T", std::vector<CitationAuthor>{{"Plato"}}, std::nullopt);
    EXPECT_EQ(CSVExporter::exportCitations({first, second}),
              std::string(kHeader) + "plato,T,Plato; Doe J.,,,,\nplatoa,T,Plato,,,,\n");
}

} // namespace
} // namespace quillbrae
