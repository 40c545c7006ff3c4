/*
 * Tests HTMLMetadataExtractor in three ways: parse against a table of markup with the exact claims
 * expected, parse on 16 MiB pages built to make a reader slow or memory-hungry, and extract on
 * files written to a temporary folder. A last test checks the standard registry's extractor order
 * and that a page asked for as web yields its meta claims.
 */
#include "Citation/HTMLMetadataExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/ExtractorRegistry.h"
#include "Citation/PDFTextExtractor.h"
#include "Citation/PlainTextExtractor.h"
#include "EvidencePrinting.h"
#include "IdentifierEvidence.h"
#include "PeakResidentMemory.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

// Builds the claim parse is expected to make for one element, always with the htmlMeta source.
ExtractionEvidence meta(CitationField field, std::string value, std::string detail, double confidence)
{
    return {field, std::move(value), EvidenceSource::htmlMeta, std::move(detail), confidence};
}

struct ParseCase {
    const char* name;
    std::string html;
    std::vector<ExtractionEvidence> expected;
};

// Some rows traced: in the date row, "May" holds no four digits and gives nothing, while "DC.Date"
// is lowered to "dc.date" and "c. 1998-2001" gives "1998". "<TITLEbar" counts as a title start tag
// because only the six characters of "<title" are compared. "<metadata" and "<meta_x" are rejected
// on the ASCII word character after "<meta", while the no-break space, not ASCII, goes to the
// word-boundary pattern, which accepts it. The element left open at the end stops the search but
// keeps the claim before it.
const ParseCase kParseCases[] = {
    {"title element only",
     "<html><head><TITLE> My Paper </TITLE></head></html>",
     {meta(CitationField::title, "My Paper", "title", 0.4)}},
    {"title element across lines, markup kept",
     "<title lang=\"en\">\n  A &amp; <i>B</i>\n</title>",
     {meta(CitationField::title, "A &amp; <i>B</i>", "title", 0.4)}},
    {"blank title element", "<title> \n </title>", {}},
    {"content before a mixed-case name",
     "<title>Page</title><meta content=\"A Study\" NAME=\"Citation_Title\">",
     {meta(CitationField::title, "Page", "title", 0.4), meta(CitationField::title, "A Study", "citation_title", 0.85)}},
    {"every named element in document order",
     "<meta name='dc.title' content='DC Title'>"
     "<meta name=\"citation_author\" content=\"Lee, Ann\">"
     "<meta name=\"citation_author\" content=\"Chen, Bo\">"
     "<meta name=\"DC.creator\" content=\"Creator\">"
     "<meta name=\"author\" content=\"Site Author\">"
     "<meta name=\"citation_publisher\" content=\"Press\">"
     "<meta name=\"dc.publisher\" content=\"DC Press\">",
     {meta(CitationField::title, "DC Title", "dc.title", 0.6),
      meta(CitationField::author, "Lee, Ann", "citation_author", 0.85),
      meta(CitationField::author, "Chen, Bo", "citation_author", 0.85),
      meta(CitationField::author, "Creator", "dc.creator", 0.85),
      meta(CitationField::author, "Site Author", "author", 0.5),
      meta(CitationField::publisher, "Press", "citation_publisher", 0.7),
      meta(CitationField::publisher, "DC Press", "dc.publisher", 0.7)}},
    {"dates give their first four digits",
     "<meta name=\"citation_date\" content=\"2019/05/01\"><meta name=\"dc.date\" content=\"May\">"
     "<meta name=\"DC.Date\" content=\"c. 1998-2001\">",
     {meta(CitationField::year, "2019", "citation_date", 0.8), meta(CitationField::year, "1998", "dc.date", 0.8)}},
    {"a DOI element goes through the identifier parser",
     "<meta name=\"citation_doi\" content=\"doi:10.1000/XYZ.\">",
     {testing::identifierEvidence(CitationField::doi, "10.1000/xyz")}},
    {"a DOI element without an identifier", "<meta name=\"citation_doi\" content=\"none\">", {}},
    // The content pattern once stopped at any quotation mark and cut this to "Alzheimer".
    {"an apostrophe inside double quotation marks stays",
     "<meta name=\"citation_title\" content=\"Alzheimer's Disease\">",
     {meta(CitationField::title, "Alzheimer's Disease", "citation_title", 0.85)}},
    {"a double quotation mark inside single quotation marks stays",
     "<meta name='citation_title' content='The \"Best\" Paper'>",
     {meta(CitationField::title, "The \"Best\" Paper", "citation_title", 0.85)}},
    {"content trimmed; character references kept",
     "<meta name=\"citation_title\" content=\"\n  Caf&eacute; Study  \">",
     {meta(CitationField::title, "Caf&eacute; Study", "citation_title", 0.85)}},
    {"elements without name, content or a known name are skipped",
     "<meta property=\"og:title\" content=\"Open Graph\"><meta name=\"citation_title\">"
     "<meta name=\"citation_title\" content=\"  \"><meta name=\"keywords\" content=\"a, b\">",
     {}},
    {"elements across lines",
     "<META\n name=\"citation_title\"\n content=\"Spread\"\n>",
     {meta(CitationField::title, "Spread", "citation_title", 0.85)}},
    {"visible text is not searched for identifiers", "<body>doi:10.1000/abc</body>", {}},
    {"the first title element only, whatever its start tag holds",
     "<TITLEbar lang=en>One</Title><title>Two</title>",
     {meta(CitationField::title, "One", "title", 0.4)}},
    {"a title element without its end tag", "<title>Lost<p>Text</p>", {}},
    {"meta as a word of its own, before any character that is not part of a word",
     "<metadata name=\"citation_title\" content=\"No\"><meta_x name=\"citation_title\" content=\"No\">"
     "<meta\u00A0name=\"citation_title\" content=\"Yes\">",
     {meta(CitationField::title, "Yes", "citation_title", 0.85)}},
    {"an element left open at the end",
     "<meta name=\"citation_title\" content=\"Kept\"><meta name=\"dc.title\"",
     {meta(CitationField::title, "Kept", "citation_title", 0.85)}},
};

// Each row's name is printed with a failing comparison so the row can be found.
TEST(HTMLMetadataExtractor, ParsesTheDocumentedClaims)
{
    for (const ParseCase& c : kParseCases)
        EXPECT_EQ(HTMLMetadataExtractor::parse(c.html).evidence, c.expected) << c.name;
}

// Pages of 16 MiB made to stall the reader: each is read in one pass, in a child process of its
// own where its peak memory is measured against the page's size.
TEST(HTMLMetadataExtractor, ReadsHostilePagesWithinTheirMemoryBound)
{
    constexpr std::size_t size = 16u << 20;
    // Repeats piece until the page reaches size, so a page overshoots by less than one piece. For
    // example, "<title>" (7 bytes) is written 2,396,746 times, giving 16,777,222 bytes. Reserving
    // size plus one piece lets the string grow without reallocating.
    const auto repeated = [](std::string_view piece) {
        std::string page;
        page.reserve(size + piece.size());
        while (page.size() < size)
            page += piece;
        return page;
    };
    const struct {
        std::string_view name;
        std::string html;
        std::size_t claims;
    } cases[] = {
        // Once 12.7 s for 21 MB: the title pattern ran to the end of the page from every start tag.
        {"unclosed title elements", repeated("<title>"), 0},
        {"unclosed meta elements", repeated("<meta "), 0},
        {"meta elements that are words of their own", repeated("<meta\u00E9"), 0},
        {"a title as long as the page", "<title>" + repeated("x") + "</title>", 1},
        {"meta elements without a claim", repeated("<meta name=\"x\" content=\"y\">"), 0},
    };
    for (const auto& c : cases) {
        // parse runs in a child process, which returns the claim count as its result and reports
        // its peak memory growth.
        const testing::ChildMeasurement measured = testing::measureInChild(
            [&] { return static_cast<int>(HTMLMetadataExtractor::parse(c.html).evidence.size()); });
        EXPECT_EQ(measured.result, static_cast<int>(c.claims)) << c.name;
        EXPECT_GE(measured.peakGrowthKilobytes, 0) << c.name;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // (The sanitizers' allocators pad and keep blocks: their memory says nothing of the reader's.)
        EXPECT_LE(measured.peakGrowthKilobytes, static_cast<long>(8 * c.html.size() / 1024)) << c.name;
#endif
    }
}

// parse only reads markup, so fullText stays empty even when a claim is found.
TEST(HTMLMetadataExtractor, ParseGivesNoFullText)
{
    EXPECT_FALSE(HTMLMetadataExtractor::parse("<title>T</title>").fullText);
}

// The citation_title claim, at 0.85, is expected to win over the title element's 0.4, although the
// title element is claimed first.
TEST(HTMLMetadataExtractor, BestTitlePrefersTheCitationElement)
{
    const ExtractedMetadata metadata =
        HTMLMetadataExtractor::parse("<title>Site | Page</title><meta content=\"A Study\" name=\"citation_title\">");
    EXPECT_EQ(metadata.best(CitationField::title), "A Study");
}

// failure is the ExtractionError kind that extract must raise; when it is absent, extract must
// succeed.
struct FileCase {
    const char* name;
    std::string bytes;
    std::optional<ExtractionError::Kind> failure;
};

// A page with no title or known meta element fails as empty, and so does an empty file. The latin1
// page holds the single byte 0xE9, which is not valid UTF-8, and the last check expects its title
// back as UTF-8 text.
TEST(HTMLMetadataExtractor, ExtractsFromFiles)
{
    testing::TemporaryDirectory folder;
    const FileCase cases[] = {
        {"page.html", "<title>T</title>", std::nullopt},
        {"latin1.html", "<title>Caf\xE9</title>", std::nullopt},
        {"text-only.html", "<body>Only text here.</body>", ExtractionError::Kind::empty},
        {"empty.html", "", ExtractionError::Kind::empty},
    };
    for (const FileCase& c : cases) {
        testing::writeFile(folder / c.name, c.bytes);
        // Only an ExtractionError is caught and checked against the row; any other exception
        // escapes the loop and fails the test.
        try {
            const ExtractedMetadata metadata = HTMLMetadataExtractor{}.extract(folder / c.name, {});
            EXPECT_FALSE(c.failure) << c.name;
            EXPECT_FALSE(metadata.fullText) << c.name;
        } catch (const ExtractionError& error) {
            ASSERT_TRUE(c.failure) << c.name;
            EXPECT_EQ(error.kind(), *c.failure) << c.name;
        }
    }
    EXPECT_EQ(HTMLMetadataExtractor{}.extract(folder / "latin1.html", {}).best(CitationField::title), "Caf\u00E9");
}

// The standard registry must hold the plain-text, HTML and PDF extractors at its first three
// places. Asked for the web category, it must return the page's meta claim and no full text, even
// though the plain-text extractor is listed first.
TEST(ExtractorRegistry, StandardRunsEachExtractorForItsCategory)
{
    const auto& extractors = ExtractorRegistry::standard().extractors();
    ASSERT_GE(extractors.size(), 3u);
    EXPECT_TRUE(dynamic_cast<const PlainTextExtractor*>(extractors[0].get()));
    EXPECT_TRUE(dynamic_cast<const HTMLMetadataExtractor*>(extractors[1].get()));
    EXPECT_TRUE(dynamic_cast<const PDFTextExtractor*>(extractors[2].get()));

    // A page asked for as "web" is read for its meta elements although the text extractor comes first.
    testing::TemporaryDirectory folder;
    testing::writeFile(folder / "page.html", "<meta name=\"citation_title\" content=\"Web Title\">");
    const ExtractedMetadata metadata =
        ExtractorRegistry::standard().extract(folder / "page.html", DocumentCategory::web, {});
    EXPECT_EQ(metadata.evidence, std::vector{meta(CitationField::title, "Web Title", "citation_title", 0.85)});
    EXPECT_FALSE(metadata.fullText);
}

} // namespace
} // namespace quillbrae
