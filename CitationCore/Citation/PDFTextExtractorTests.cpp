#include "Citation/PDFTextExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/ExtractorRegistry.h"
#include "EvidencePrinting.h"
#include "PDFFixtureWriter.h"
#include "Platform/PDFDocumentReader.h"
#include "Platform/Text.h"
#include "StandardErrorCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::PDFFixture;
using testing::PDFFixturePage;

ExtractionEvidence attribute(CitationField field, std::string value, std::string detail, double confidence)
{
    return {field, std::move(value), EvidenceSource::pdfAttribute, std::move(detail), confidence};
}

ExtractionEvidence identifier(CitationField field, std::string value)
{
    return {field, std::move(value), EvidenceSource::identifierParse, std::nullopt, 1.0};
}

// 29 characters once trimmed, the line break between the two lines included.
const std::vector<std::string> kTwentyNineCharacters{"abcdefghij abcd", "efghij abcdef"};
const std::vector<std::string> kThirtyCharacters{"abcdefghij abcd", "efghij abcdefg"};

class PDFTextExtractorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testing::TemporaryDirectory;
        testing::writePDF(PDFFixture{.title = "A Study of Things",
                                     .author = "Ann Lee and Bo Chen",
                                     .keywords = "a, b,,c ",
                                     .creationDate = "D:20190501120000Z",
                                     .pages = {{.textLines = {"Introduction to the study of things",
                                                              "See doi:10.1000/xyz123 for more."}},
                                               {.textLines = {"Second page"}}}},
                          path("paper.pdf"));
        const PDFFixturePage scan{.scannedLines = {"Recognition works"}};
        testing::writePDF(PDFFixture{.pages = {{.textLines = kTwentyNineCharacters,
                                                .scannedLines = scan.scannedLines,
                                                .textInvisible = true}}},
                          path("twenty-nine.pdf"));
        testing::writePDF(
            PDFFixture{
                .pages = {{.textLines = kThirtyCharacters, .scannedLines = scan.scannedLines, .textInvisible = true}}},
            path("thirty.pdf"));
        testing::writePDF(PDFFixture{.pages = {scan, {}, {}, {.scannedLines = {"Fourth page not read"}}}},
                          path("scanned.pdf"));
        testing::writePDF(PDFFixture{.title = "Only Title", .pages = {{}}}, path("blank-with-title.pdf"));
        testing::writePDF(PDFFixture{.pages = {{.textLines = {"x"}, .textInvisible = true}, {}}},
                          path("short-text-blank-scan.pdf"));
        testing::writePDF(PDFFixture{}, path("no-pages.pdf"));
        testing::writeLockedCopy(path("paper.pdf"), path("locked.pdf"));
        const std::string paper = testing::readFile(path("paper.pdf"));
        testing::writeFile(path("truncated.pdf"), std::string_view{paper}.substr(0, paper.size() / 3));
        testing::writeFile(path("not-a.pdf"), "%PDF-1.4 but nothing after the header\n");
    }

    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path path(std::string_view name) { return *folder_ / name; }

    static ExtractedMetadata extract(std::string_view name) { return PDFTextExtractor{}.extract(path(name), {}); }

private:
    static testing::TemporaryDirectory* folder_;
};

testing::TemporaryDirectory* PDFTextExtractorTest::folder_ = nullptr;

TEST_F(PDFTextExtractorTest, ClaimsTheAttributesThenTheIdentifiersOfTheText)
{
    const ExtractedMetadata metadata = extract("paper.pdf");
    const std::vector<ExtractionEvidence> expected{
        attribute(CitationField::title, "A Study of Things", "Title", 0.8),
        attribute(CitationField::author, "Ann Lee and Bo Chen", "Author", 0.7),
        attribute(CitationField::year, "2019", "CreationDate", 0.4),
        attribute(CitationField::keyword, "a", "Keywords", 0.6),
        attribute(CitationField::keyword, "b", "Keywords", 0.6),
        attribute(CitationField::keyword, "c", "Keywords", 0.6),
        identifier(CitationField::doi, "10.1000/xyz123"),
    };
    EXPECT_EQ(metadata.evidence, expected);
    EXPECT_EQ(metadata.fullText, PDFDocumentReader::open(path("paper.pdf"))->text(5));

    // The creation year is the weakest year claim.
    ExtractedMetadata stronger;
    stronger.evidence.emplace_back(CitationField::year, "2020", EvidenceSource::plainText, std::nullopt, 0.5);
    EXPECT_EQ(metadata.merging(stronger).best(CitationField::year), "2020");
}

TEST_F(PDFTextExtractorTest, RecognisesPagesWhoseTextIsShorterThanThirtyCharacters)
{
    for (const auto& [name, characters] : {std::pair{"twenty-nine.pdf", 29u}, {"thirty.pdf", 30u}})
        ASSERT_EQ(graphemeCount(trimmedWhitespaceAndNewlines(PDFDocumentReader::open(path(name))->text(5))),
                  characters);

    EXPECT_EQ(extract("twenty-nine.pdf").fullText, "Recognition works");
    EXPECT_EQ(extract("thirty.pdf").fullText, PDFDocumentReader::open(path("thirty.pdf"))->text(5));
    // Only the first three pages are recognised.
    EXPECT_EQ(extract("scanned.pdf").fullText, "Recognition works");
}

TEST_F(PDFTextExtractorTest, ScanWithNothingToRecogniseKeepsItsTextLayer)
{
    const ExtractedMetadata blank = extract("blank-with-title.pdf");
    EXPECT_EQ(blank.evidence, std::vector{attribute(CitationField::title, "Only Title", "Title", 0.8)});
    EXPECT_FALSE(blank.fullText);

    const ExtractedMetadata shortText = extract("short-text-blank-scan.pdf");
    EXPECT_TRUE(shortText.evidence.empty());
    ASSERT_TRUE(shortText.fullText);
    EXPECT_EQ(trimmedWhitespaceAndNewlines(*shortText.fullText), "x");

    const ExtractedMetadata noPages = extract("no-pages.pdf");
    EXPECT_TRUE(noPages.evidence.empty());
    EXPECT_FALSE(noPages.fullText);
}

TEST_F(PDFTextExtractorTest, FilesThatAreNoReadablePDFAreUnreadable)
{
    for (const char* name : {"locked.pdf", "truncated.pdf", "not-a.pdf", "missing.pdf"}) {
        try {
            extract(name);
            ADD_FAILURE() << name << " was read";
        } catch (const ExtractionError& error) {
            EXPECT_EQ(error.kind(), ExtractionError::Kind::unreadable) << name;
        }
        try {
            ExtractorRegistry::standard().extract(path(name), DocumentCategory::pdf, {});
            ADD_FAILURE() << name << " was read through the registry";
        } catch (const ExtractionError& error) {
            EXPECT_EQ(error.kind(), ExtractionError::Kind::unreadable) << name;
        }
    }
}

TEST_F(PDFTextExtractorTest, WritesNothingToStandardError)
{
    testing::StandardErrorCapture capture;
    for (const char* name : {"locked.pdf", "truncated.pdf", "not-a.pdf", "no-pages.pdf", "blank-with-title.pdf"}) {
        try {
            extract(name);
        } catch (const ExtractionError&) {
            // Only the console output matters here.
        }
    }
    EXPECT_EQ(capture.finish(), "");
}

} // namespace
} // namespace quillbrae
