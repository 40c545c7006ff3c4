/*
 * Tests PDFTextExtractor against PDFs that are written once per suite into a shared temporary
 * folder. It covers the attribute claims and their confidences, the printed year against the
 * creation date, the 30-character threshold for falling back to recognition, the identifiers
 * proposed, and the errors for files that cannot be read. SetUpTestSuite writes every fixture
 * before any test runs, and TearDownTestSuite deletes the folder. A test that needs a file of its
 * own makes a local TemporaryDirectory. Expected full text is compared with PDFDocumentReader's
 * text of five pages, the same count as textPages.
 */
#include "Citation/PDFTextExtractor.h"

#include "Citation/AuthorParser.h"
#include "Citation/ExtractionError.h"
#include "Citation/ExtractorRegistry.h"
#include "CitationPrinting.h"
#include "EvidencePrinting.h"
#include "IdentifierEvidence.h"
#include "PDFFixtureWriter.h"
#include "Platform/PDFDocumentReader.h"
#include "Platform/Text.h"
#include "StandardErrorCapture.h"
#include "TemporaryDirectory.h"
#include "TitlePageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::PDFFixture;
using testing::PDFFixturePage;

// Builds the claim the extractor makes from a PDF attribute, so that expected lists read as field,
// value, attribute name and confidence.
ExtractionEvidence attribute(CitationField field, std::string value, std::string detail, double confidence)
{
    return {field, std::move(value), EvidenceSource::pdfAttribute, std::move(detail), confidence};
}

// 29 characters once trimmed, the line break between the two lines included.
const std::vector<std::string> kTwentyNineCharacters{"abcdefghij abcd", "efghij abcdef"};
// 15 + 1 + 14 = 30 characters, exactly minimumTextCharacters, so the text layer is kept. The
// 29-character pair above falls one short and is replaced by recognition.
const std::vector<std::string> kThirtyCharacters{"abcdefghij abcd", "efghij abcdefg"};

class PDFTextExtractorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A raw pointer because the folder must outlive each test and serve the whole suite;
        // TearDownTestSuite deletes it.
        folder_ = new testing::TemporaryDirectory;
        // The keywords "a, b,,c " must give the claims "a", "b" and "c", with the empty entry and
        // the spaces dropped. The creation date gives the year 2019.
        testing::writePDF(PDFFixture{.title = "A Study of Things",
                                     .author = "Ann Lee and Bo Chen",
                                     .keywords = "a, b,,c ",
                                     .creationDate = "D:20190501120000Z",
                                     .pages = {{.textLines = {"Introduction to the study of things",
                                                              "See doi:10.1000/xyz123 for more."}},
                                               {.textLines = {"Second page"}}}},
                          path("paper.pdf"));
        // The scanned lines are images for recognition. Paired below with invisible text that says
        // something else, they make fullText show which of the two was kept.
        const PDFFixturePage scan{.scannedLines = {"Recognition works"}};
        testing::writePDF(PDFFixture{.pages = {{.textLines = kTwentyNineCharacters,
                                                .scannedLines = scan.scannedLines,
                                                .textInvisible = true}}},
                          path("twenty-nine.pdf"));
        testing::writePDF(
            PDFFixture{
                .pages = {{.textLines = kThirtyCharacters, .scannedLines = scan.scannedLines, .textInvisible = true}}},
            path("thirty.pdf"));
        // Scans on the first and fourth pages. Since recognizedPages is 3, the fourth page's words
        // must not appear.
        testing::writePDF(PDFFixture{.pages = {scan, {}, {}, {.scannedLines = {"Fourth page not read"}}}},
                          path("scanned.pdf"));
        // One blank page, so there is neither a text layer nor anything to recognise.
        testing::writePDF(PDFFixture{.title = "Only Title", .pages = {{}}}, path("blank-with-title.pdf"));
        // "x" is one character, far below 30, so recognition runs, finds nothing, and the text
        // layer stays.
        testing::writePDF(PDFFixture{.pages = {{.textLines = {"x"}, .textInvisible = true}, {}}},
                          path("short-text-blank-scan.pdf"));
        testing::writePDF(PDFFixture{}, path("no-pages.pdf"));
        writeTypicalPapers();
        // Three files that must be refused: a password-locked copy, the first third of paper.pdf's
        // bytes, and a header with nothing after it.
        testing::writeLockedCopy(path("paper.pdf"), path("locked.pdf"));
        const std::string paper = testing::readFile(path("paper.pdf"));
        testing::writeFile(path("truncated.pdf"), std::string_view{paper}.substr(0, paper.size() / 3));
        testing::writeFile(path("not-a.pdf"), "%PDF-1.4 but nothing after the header\n");
    }

    // Papers as scans of a folder find them: a reference list full of other DOIs, an own DOI
    // wrapped across a line break or printed only in the running footer, an author property that
    // lists people with commas and a title property that is a file name.
    static void writeTypicalPapers()
    {
        // A DOI, a DOI link, a PMID and an arXiv identifier, all belonging to cited works and none
        // to the paper itself.
        const std::vector<std::string> references = {
            "References",
            "[1] A. Roe. A survey of things. doi:10.1000/cited.one",
            "[2] B. Poe. Methods for things. https://doi.org/10.1000/cited.two",
            "[3] C. Moe. Trials of things. PMID: 11111111",
            "[4] D. Noe. Attention to things. arXiv:1706.03762",
        };
        testing::writePDF(PDFFixture{.pages = {{.textLines = {"A Study of Things", "We study things at length."}},
                                               {.textLines = references}}},
                          path("cites-others.pdf"));
        // The DOI is cut after "j.cell." and continues on the next line; the expected claim joins
        // the two parts.
        testing::writePDF(
            PDFFixture{.pages = {{.textLines = {"A Paper With a Wrapped DOI", "https://doi.org/10.1016/j.cell.",
                                                "2020.01.001", "We study things at length."}},
                                 {.textLines = references}}},
            path("wrapped-doi.pdf"));
        // The footer stands on both pages, after the references on each.
        const std::string footer = "PLOS ONE | https://doi.org/10.5555/own.2020";
        testing::writePDF(PDFFixture{.pages = {{.textLines = {"A Short Paper", "We study things.", references[0],
                                                              references[1], footer}},
                                               {.textLines = {references[2], references[3], footer}}}},
                          path("footer-doi.pdf"));
        // The title property is a file name, and the author property separates three people with
        // commas.
        testing::writePDF(
            PDFFixture{.title = "Microsoft Word - draft.docx",
                       .author = "Ann Lee, Bo Chen, Cy Diaz",
                       .pages = {{.textLines = {"A Real Title", "PubMed ID: 22222222"}}, {.textLines = references}}},
            path("word-export.pdf"));
    }

    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path path(std::string_view name) { return *folder_ / name; }

    // Passes a default stop token, so these extractions are never cancelled.
    static ExtractedMetadata extract(std::string_view name) { return PDFTextExtractor{}.extract(path(name), {}); }

private:
    static testing::TemporaryDirectory* folder_;
};

testing::TemporaryDirectory* PDFTextExtractorTest::folder_ = nullptr;

TEST_F(PDFTextExtractorTest, ClaimsTheAttributesThenTheIdentifiersOfTheText)
{
    const ExtractedMetadata metadata = extract("paper.pdf");
    // The expected order is the order extract appends: title, author, creation year, keywords in
    // list order, then identifiers.
    const std::vector<ExtractionEvidence> expected{
        attribute(CitationField::title, "A Study of Things", "Title", 0.8),
        attribute(CitationField::author, "Ann Lee and Bo Chen", "Author", 0.7),
        attribute(CitationField::year, "2019", "CreationDate", 0.4),
        attribute(CitationField::keyword, "a", "Keywords", 0.6),
        attribute(CitationField::keyword, "b", "Keywords", 0.6),
        attribute(CitationField::keyword, "c", "Keywords", 0.6),
        testing::identifierEvidence(CitationField::doi, "10.1000/xyz123"),
    };
    EXPECT_EQ(metadata.evidence, expected);
    EXPECT_EQ(metadata.fullText, PDFDocumentReader::open(path("paper.pdf"))->text(5));

    // The creation year is the weakest year claim.
    ExtractedMetadata stronger;
    // A plain-text year at 0.5 outranks the creation year's 0.4 once the two are merged.
    stronger.evidence.emplace_back(CitationField::year, "2020", EvidenceSource::plainText, std::nullopt, 0.5);
    EXPECT_EQ(metadata.merging(stronger).best(CitationField::year), "2020");
}

TEST_F(PDFTextExtractorTest, TheYearThePagePrintsOutranksTheCreationDate)
{
    const testing::TemporaryDirectory folder;
    // Created in 2026 but printing 1998 on the page, while the text also cites 2003.
    testing::writePDF(PDFFixture{.creationDate = "D:20260501120000Z",
                                 .pages = {{.textLines = {"Journal of Things 12(3):45-67, 1998", "A Study of Things",
                                                          "Earlier work (Roe, 2003) found less."}}}},
                      folder / "scanned-later.pdf");
    const ExtractedMetadata metadata = PDFTextExtractor{}.extract(folder / "scanned-later.pdf", {});
    const std::vector<ExtractionEvidence> years{
        attribute(CitationField::year, "2026", "CreationDate", 0.4),
        ExtractionEvidence(CitationField::year, "1998", EvidenceSource::pdfText, "printed", 0.6),
    };
    // Both years are claimed, the creation year first because attributes are claimed before the
    // printed year.
    EXPECT_EQ(metadata.values(CitationField::year), (std::vector<std::string>{"2026", "1998"}));
    for (const ExtractionEvidence& year : years)
        EXPECT_NE(std::ranges::find(metadata.evidence, year), metadata.evidence.end()) << year.value();
    // 0.6 for the printed year beats 0.4 for the creation date.
    EXPECT_EQ(metadata.best(CitationField::year), "1998");
    // A page that prints no year leaves the creation date's.
    EXPECT_EQ(extract("paper.pdf").best(CitationField::year), "2019");
}

// The generated first pages print their year in the ways journals, preprint servers, universities
// and publishers print it, and were all made in another year.
TEST_F(PDFTextExtractorTest, ThePrintedYearWinsAcrossTheGeneratedFirstPages)
{
    const std::vector<testing::TitlePageFixture> fixtures = testing::titlePageFixtures();
    // The fixtures exist only when they were typeset, so without them the test is skipped rather
    // than failed.
    if (fixtures.empty())
        GTEST_SKIP() << "the title-page fixtures were not typeset: pdflatex is missing (scripts/install-deps)";
    int printed = 0;
    int right = 0;
    for (const testing::TitlePageFixture& fixture : fixtures) {
        // Fixtures that print no year do not count toward the share.
        if (!fixture.year)
            continue;
        ++printed;
        const std::optional<std::string> year = PDFTextExtractor{}.extract(fixture.file, {}).best(CitationField::year);
        if (year == std::to_string(*fixture.year))
            ++right;
        else
            std::printf("%s: year %s, printed %lld\n", fixture.file.filename().c_str(), year.value_or("none").c_str(),
                        static_cast<long long>(*fixture.year));
    }
    ASSERT_GT(printed, 0);
    // For example, 19 right of 20 gives 95 % and passes, while 17 of 20 gives 85 % and fails.
    const double share = 100.0 * right / printed;
    std::printf("printed year over creation year: %d of %d right (%.1f %%)\n", right, printed, share);
    EXPECT_GE(share, 90.0);
}

TEST_F(PDFTextExtractorTest, RecognisesPagesWhoseTextIsShorterThanThirtyCharacters)
{
    // These checks make sure the fixtures really hold 29 and 30 characters, so that the checks
    // below test the threshold itself.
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
    // No text layer and an empty recognition leave text empty, so fullText stays unset.
    EXPECT_FALSE(blank.fullText);

    const ExtractedMetadata shortText = extract("short-text-blank-scan.pdf");
    EXPECT_TRUE(shortText.evidence.empty());
    ASSERT_TRUE(shortText.fullText);
    EXPECT_EQ(trimmedWhitespaceAndNewlines(*shortText.fullText), "x");

    const ExtractedMetadata noPages = extract("no-pages.pdf");
    EXPECT_TRUE(noPages.evidence.empty());
    EXPECT_FALSE(noPages.fullText);
}

TEST_F(PDFTextExtractorTest, FilesThatAreNoReadablePDFAreUnreadableAndALockedOneLocked)
{
    // missing.pdf is never written, so opening it fails and counts as unreadable.
    const std::pair<const char*, ExtractionError::Kind> cases[] = {
        {"locked.pdf", ExtractionError::Kind::locked},
        {"truncated.pdf", ExtractionError::Kind::unreadable},
        {"not-a.pdf", ExtractionError::Kind::unreadable},
        {"missing.pdf", ExtractionError::Kind::unreadable},
    };
    for (const auto& [name, kind] : cases) {
        try {
            extract(name);
            ADD_FAILURE() << name << " was read";
        } catch (const ExtractionError& error) {
            EXPECT_EQ(error.kind(), kind) << name;
        }
        try {
            // Going through the registry must raise the same kind as calling the extractor
            // directly.
            ExtractorRegistry::standard().extract(path(name), DocumentCategory::pdf, {});
            ADD_FAILURE() << name << " was read through the registry";
        } catch (const ExtractionError& error) {
            EXPECT_EQ(error.kind(), kind) << name;
        }
    }
}

// Keeps only the claims parsed as identifiers, dropping those taken from attributes and the
// printed year.
std::vector<ExtractionEvidence> identifierClaims(const ExtractedMetadata& metadata)
{
    std::vector<ExtractionEvidence> claims;
    std::ranges::copy_if(metadata.evidence, std::back_inserter(claims), [](const ExtractionEvidence& evidence) {
        return evidence.source() == EvidenceSource::identifierParse;
    });
    return claims;
}

TEST_F(PDFTextExtractorTest, ProposesTheDocumentsOwnIdentifiersNotThoseItCites)
{
    struct Case {
        const char* file;
        std::vector<ExtractionEvidence> identifiers;
    };
    const Case cases[] = {
        {"cites-others.pdf", {}},
        {"wrapped-doi.pdf", {testing::identifierEvidence(CitationField::doi, "10.1016/j.cell.2020.01.001")}},
        {"footer-doi.pdf", {testing::identifierEvidence(CitationField::doi, "10.5555/own.2020")}},
        {"word-export.pdf", {testing::identifierEvidence(CitationField::pmid, "22222222")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(identifierClaims(extract(c.file)), c.identifiers) << c.file;
}

TEST_F(PDFTextExtractorTest, LeavesAPlaceholderTitleOutAndListsTheAuthorsOfTheProperty)
{
    const ExtractedMetadata metadata = extract("word-export.pdf");
    // The placeholder title is not claimed at all, although the text still holds the real title.
    EXPECT_EQ(metadata.best(CitationField::title), std::nullopt);
    ASSERT_TRUE(metadata.fullText);
    EXPECT_NE(metadata.fullText->find("A Real Title"), std::string::npos);

    const auto author = metadata.best(CitationField::author);
    ASSERT_EQ(author, "Ann Lee, Bo Chen, Cy Diaz");
    // The single author claim splits at its commas into family and given names.
    EXPECT_EQ(AuthorParser::parse(*author),
              (std::vector<CitationAuthor>{{"Lee", "Ann"}, {"Chen", "Bo"}, {"Diaz", "Cy"}}));
}

TEST_F(PDFTextExtractorTest, WritesNothingToStandardError)
{
    // Whatever is written to standard error while these files are read, error cases included, must
    // come to nothing.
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
