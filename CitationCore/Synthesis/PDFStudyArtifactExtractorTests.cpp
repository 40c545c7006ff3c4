/*
 * Writes the fixture PDFs once per suite into a temporary directory. The tests then run the
 * extractor over those files, mostly by path and once over a file held open. They check the
 * extraction method, both fingerprints, page numbers and texts, spans, page and character limits,
 * the unreadable cases and cancellation.
 */
#include "Synthesis/PDFStudyArtifactExtractor.h"

#include "Citation/ExtractionError.h"
#include "PDFFixtureWriter.h"
#include "Platform/Cancellation.h"
#include "Platform/RegularFile.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"
#include "StandardErrorCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

using testing::PDFFixture;
using testing::PDFFixturePage;
using Limits = PDFStudyArtifactExtractor::Limits;

// `printf pdf-study:1 | sha256sum` and `printf pdf-study:2 | sha256sum`.
constexpr std::string_view kVersionOneHash = "6dd3e3c0eaffac99663f43d66e77be2dc791ed40613ee9c83eb4e9c6e142fdce";
// Used only to show that a second version yields a different extractor fingerprint.
constexpr std::string_view kVersionTwoHash = "cad58dfa879013d8c186136714b4c9249b1c05e881a2937bbe03b6789bf06eaa";

// Scanned pages are expected to come back from recognition as exactly this text, with no trimming,
// unlike the text-layer pages.
const std::vector<std::string> kScan{"Recognition works"};

// The sections and evidence spans of pages with text, as the extractor names them.
void expectPageSpans(const DocumentTextArtifact& artifact, const std::vector<std::int64_t>& pagesWithText)
{
    // The sizes are asserted first, so the indexing below stays in range.
    ASSERT_EQ(artifact.sections.size(), pagesWithText.size());
    ASSERT_EQ(artifact.evidence.size(), pagesWithText.size());
    for (std::size_t index = 0; index < pagesWithText.size(); ++index) {
        const std::int64_t number = pagesWithText[index];
        // Page number n sits at index n - 1, because the extractor keeps every page, even an empty
        // one, in order from page 1.
        const DocumentPageText& page = artifact.pages.at(static_cast<std::size_t>(number - 1));
        // The expected span is recomputed the way the extractor builds it: from 0 to the grapheme
        // count of the stored page text.
        const PageTextSpan span{number, 0, static_cast<std::int64_t>(graphemeCount(page.text))};
        const std::string title = "Page " + std::to_string(number);
        EXPECT_EQ(artifact.sections[index], (DocumentSectionSpan{title, span})) << title;
        EXPECT_EQ(artifact.evidence[index], (DocumentEvidenceSpan{title, span})) << title;
    }
}

std::vector<std::int64_t> pageNumbers(const DocumentTextArtifact& artifact)
{
    std::vector<std::int64_t> numbers;
    for (const DocumentPageText& page : artifact.pages)
        numbers.push_back(page.pageNumber);
    return numbers;
}

// The fixture files are shared by every test in the suite. Tests that add files use names that no
// other test reads.
class PDFStudyArtifactExtractorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testing::TemporaryDirectory;
        testing::writePDF(PDFFixture{.pages = {{.textLines = {"Results in text"}}, {.textLines = {"Second page"}}}},
                          path("text.pdf"));
        testing::writePDF(PDFFixture{.pages = {{.scannedLines = kScan}, {.scannedLines = kScan}}}, path("scanned.pdf"));
        // One page with a text layer, one with only an image, and a third that is empty in both.
        // This gives mixed, and an empty page without spans.
        testing::writePDF(PDFFixture{.pages = {{.textLines = {"Results in text"}}, {.scannedLines = kScan}, {}}},
                          path("mixed.pdf"));
        testing::writePDF(PDFFixture{.pages = {{}}}, path("blank.pdf"));
        PDFFixture twelve;
        for (int number = 1; number <= 12; ++number)
            twelve.pages.push_back(PDFFixturePage{.textLines = {"Text of page " + std::to_string(number)}});
        testing::writePDF(twelve, path("twelve.pdf"));
        // A PDF with zero pages, for the empty artifact that still carries both fingerprints.
        testing::writePDF(PDFFixture{}, path("no-pages.pdf"));
        testing::writeLockedCopy(path("text.pdf"), path("locked.pdf"));
        // Plain text under a .pdf name, so that the reader, and not the file name, decides what is
        // unreadable.
        testing::writeFile(path("not-a.pdf"), "Plain text whose name ends in .pdf\n");
    }

    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path path(std::string_view name) { return *folder_ / name; }

    // The default limits are large enough that no fixture is cut. Version "1" matches
    // kVersionOneHash, and the default stop token never stops.
    static DocumentTextArtifact extract(std::string_view name, Limits limits = {10'000, 1'000'000},
                                        std::string version = "1")
    {
        return PDFStudyArtifactExtractor{std::move(version), limits}.extract(path(name), {});
    }

private:
    static testing::TemporaryDirectory* folder_;
};

testing::TemporaryDirectory* PDFStudyArtifactExtractorTest::folder_ = nullptr;

TEST_F(PDFStudyArtifactExtractorTest, TextLayerPagesGiveEmbeddedTextWithFingerprintsAndPageSpans)
{
    const DocumentTextArtifact artifact = extract("text.pdf");
    EXPECT_EQ(artifact.extractionMethod, DocumentTextExtractionMethod::embeddedText);
    EXPECT_EQ(artifact.extractionVersion, "1");
    EXPECT_EQ(artifact.extractorHash, kVersionOneHash);
    // The source fingerprint must equal the hash of the file's bytes, read independently of the
    // extractor.
    EXPECT_EQ(artifact.sourceHash, SHA256Hasher::hash(testing::readFile(path("text.pdf"))));
    ASSERT_EQ(pageNumbers(artifact), (std::vector<std::int64_t>{1, 2}));
    // Text-layer text is compared trimmed, because the layer may carry white space around the
    // line.
    EXPECT_EQ(trimmedWhitespaceAndNewlines(artifact.pages[0].text), "Results in text");
    EXPECT_EQ(trimmedWhitespaceAndNewlines(artifact.pages[1].text), "Second page");
    expectPageSpans(artifact, {1, 2});
}

TEST_F(PDFStudyArtifactExtractorTest, BlankPagesAreReadByRecognition)
{
    const DocumentTextArtifact scanned = extract("scanned.pdf");
    EXPECT_EQ(scanned.extractionMethod, DocumentTextExtractionMethod::opticalCharacterRecognition);
    EXPECT_EQ(scanned.pages, (std::vector<DocumentPageText>{{1, "Recognition works"}, {2, "Recognition works"}}));
    expectPageSpans(scanned, {1, 2});

    // The third page is blank in its image too: it stays empty and gets no spans.
    const DocumentTextArtifact mixed = extract("mixed.pdf");
    EXPECT_EQ(mixed.extractionMethod, DocumentTextExtractionMethod::mixed);
    ASSERT_EQ(pageNumbers(mixed), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(trimmedWhitespaceAndNewlines(mixed.pages[0].text), "Results in text");
    EXPECT_EQ(mixed.pages[1].text, "Recognition works");
    EXPECT_EQ(mixed.pages[2].text, "");
    expectPageSpans(mixed, {1, 2});
}

TEST_F(PDFStudyArtifactExtractorTest, PageWithNothingToRecogniseStaysEmptyAndCountsAsEmbeddedText)
{
    // Recognition finds nothing either, so neither flag is set and the method falls back to
    // embeddedText.
    const DocumentTextArtifact artifact = extract("blank.pdf");
    EXPECT_EQ(artifact.pages, (std::vector<DocumentPageText>{{1, ""}}));
    EXPECT_EQ(artifact.extractionMethod, DocumentTextExtractionMethod::embeddedText);
    expectPageSpans(artifact, {});
}

TEST_F(PDFStudyArtifactExtractorTest, ReadsAtMostTheMaximumPages)
{
    // With 12 pages and a limit of 10, only pages 1 to 10 are read, and the last span is "Page
    // 10".
    const DocumentTextArtifact ten = extract("twelve.pdf", {10, 1'000'000});
    ASSERT_EQ(pageNumbers(ten), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(trimmedWhitespaceAndNewlines(ten.pages[9].text), "Text of page 10");
    expectPageSpans(ten, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(ten.sections.back().title, "Page 10");

    EXPECT_EQ(pageNumbers(extract("twelve.pdf")).size(), 12u);
    EXPECT_EQ(extract("twelve.pdf").sections.back().title, "Page 12");
}

TEST_F(PDFStudyArtifactExtractorTest, NoPagesGiveAnEmptyEmbeddedTextArtifactWithBothFingerprints)
{
    // There are three routes to no pages: a PDF with none, a page limit of 0, and negative limits
    // clamped to 0. In each case the file is still hashed.
    for (const auto& [name, limits] :
         {std::pair{"no-pages.pdf", Limits{10, 10}}, {"text.pdf", Limits{0, 10}}, {"text.pdf", Limits{-5, -1}}}) {
        const DocumentTextArtifact artifact = extract(name, limits);
        EXPECT_TRUE(artifact.pages.empty()) << name;
        EXPECT_TRUE(artifact.sections.empty()) << name;
        EXPECT_TRUE(artifact.evidence.empty()) << name;
        EXPECT_EQ(artifact.extractionMethod, DocumentTextExtractionMethod::embeddedText) << name;
        EXPECT_EQ(artifact.extractorHash, kVersionOneHash) << name;
        EXPECT_EQ(artifact.sourceHash, SHA256Hasher::hash(testing::readFile(path(name)))) << name;
    }
}

TEST_F(PDFStudyArtifactExtractorTest, NegativeLimitsCountAsZero)
{
    const Limits limits{-5, -1};
    EXPECT_EQ(limits.maximumPages(), 0);
    EXPECT_EQ(limits.maximumCharactersPerPage(), 0);
    // Both sides are clamped to {3, 0}, so the defaulted == finds them equal.
    EXPECT_EQ((Limits{3, 0}), (Limits{3, -7}));
}

TEST_F(PDFStudyArtifactExtractorTest, CutsEveryPageTextToTheCharacterLimit)
{
    // A limit of 4 cuts "Results in text" to "Resu" and "Second page" to "Seco", and the span end
    // follows the cut text.
    const DocumentTextArtifact text = extract("text.pdf", {10, 4});
    EXPECT_EQ(text.pages, (std::vector<DocumentPageText>{{1, "Resu"}, {2, "Seco"}}));
    EXPECT_EQ(text.sections[0].span, (PageTextSpan{1, 0, 4}));

    const DocumentTextArtifact scanned = extract("scanned.pdf", {10, 4});
    EXPECT_EQ(scanned.pages, (std::vector<DocumentPageText>{{1, "Reco"}, {2, "Reco"}}));
    EXPECT_EQ(scanned.extractionMethod, DocumentTextExtractionMethod::opticalCharacterRecognition);

    // With no characters every page is blank, and so is what recognition gives.
    const DocumentTextArtifact none = extract("mixed.pdf", {10, 0});
    EXPECT_EQ(none.pages, (std::vector<DocumentPageText>{{1, ""}, {2, ""}, {3, ""}}));
    // Every page is empty, so neither flag is set.
    EXPECT_EQ(none.extractionMethod, DocumentTextExtractionMethod::embeddedText);
    expectPageSpans(none, {});
}

TEST_F(PDFStudyArtifactExtractorTest, TheVersionChangesOnlyTheExtractorFingerprint)
{
    // The same file and limits are used, so any difference can only come from the version.
    const DocumentTextArtifact one = extract("text.pdf", {10, 100}, "1");
    const DocumentTextArtifact two = extract("text.pdf", {10, 100}, "2");
    EXPECT_EQ(one.extractorHash, kVersionOneHash);
    EXPECT_EQ(two.extractorHash, kVersionTwoHash);
    EXPECT_EQ(two.extractionVersion, "2");
    EXPECT_EQ(one.sourceHash, two.sourceHash);
    EXPECT_EQ(one.pages, two.pages);
}

TEST_F(PDFStudyArtifactExtractorTest, LockedAndNonPDFFilesAreUnreadable)
{
    // A directory, a FIFO and a symlink to a valid PDF are each expected to be refused when the
    // path is opened.
    std::filesystem::create_directory(path("folder.pdf"));
    ASSERT_EQ(mkfifo(path("fifo.pdf").c_str(), 0600), 0);
    std::filesystem::create_symlink(path("text.pdf"), path("link.pdf"));
    // Captures standard error to check that failing files are rejected without any output there.
    testing::StandardErrorCapture capture;
    for (const char* name : {"locked.pdf", "not-a.pdf", "missing.pdf", "folder.pdf", "fifo.pdf", "link.pdf"}) {
        try {
            extract(name);
            ADD_FAILURE() << name << " was read";
        } catch (const ExtractionError& error) {
            EXPECT_EQ(error.kind(), ExtractionError::Kind::unreadable) << name;
        }
    }
    EXPECT_EQ(capture.finish(), "");
}

// The file read is the one held open, even after its path names another file.
TEST_F(PDFStudyArtifactExtractorTest, AFileHeldOpenIsReadAndHashedAsItWasOpened)
{
    const PDFStudyArtifactExtractor extractor{"1", {10'000, 1'000'000}};
    // The path is removed and then reused for twelve.pdf while the first file is still held open.
    // Extracting from the held file must still match text.pdf, pages and source hash alike.
    std::filesystem::copy_file(path("text.pdf"), path("held.pdf"));
    const RegularFile held = RegularFile::open(path("held.pdf"));
    std::filesystem::remove(path("held.pdf"));
    std::filesystem::copy_file(path("twelve.pdf"), path("held.pdf"));

    EXPECT_EQ(extractor.extract(held, {}), extract("text.pdf"));
    const RegularFile notAPDF = RegularFile::open(path("not-a.pdf"));
    // The held-file overload rejects non-PDF bytes just as the path overload does.
    EXPECT_THROW(extractor.extract(notAPDF, {}), ExtractionError);
}

TEST_F(PDFStudyArtifactExtractorTest, StopsWhenCancelled)
{
    std::stop_source source;
    // The stop is requested before any call. no-pages.pdf has no page loop to check it, so there
    // it can only surface through the hashing step, the only later use of the token.
    source.request_stop();
    const PDFStudyArtifactExtractor extractor{"1", {10, 100}};
    for (const char* name : {"text.pdf", "scanned.pdf", "no-pages.pdf"})
        EXPECT_THROW(extractor.extract(path(name), source.get_token()), CancellationError) << name;
}

} // namespace
} // namespace quillbrae
