/*
 * Tests the PDF reader against fixture files written once for the whole suite into a temporary
 * folder. The fixtures are a two-page text document with metadata, a scanned page with no text
 * layer, a blank page, an oversized page, a document without pages, an encrypted copy, a truncated
 * file, plain text, a symbolic link and a named pipe. Each test opens its files afresh through the
 * path-based open. Text comparisons collapse white space because the library and pdftotext break
 * lines and pages differently.
 */
#include "Platform/PDFDocumentReader.h"

#include "ExternalProgram.h"
#include "PDFFixtureWriter.h"
#include "Platform/Cancellation.h"
#include "Platform/Text.h"
#include "StandardErrorCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace quillbrae {

// Lets googletest print a page text in failure messages, such as "(1, \"Int\")". It sits in the
// type's namespace so that argument-dependent lookup finds it.
void PrintTo(const PDFPageText& page, std::ostream* stream)
{
    *stream << "(" << page.pageNumber << ", \"" << page.text << "\")";
}

namespace {

using testing::PDFFixture;
using testing::PDFFixturePage;

// Runs of white space collapsed to one space, ends trimmed: pdftotext and poppler's library lay
// out line and page ends differently.
std::string collapsedWhitespace(std::string_view text)
{
    // A run of white space only marks a pending space, and only after something has been kept, so
    // leading runs vanish. The space is written just before the next kept character, so trailing
    // runs vanish too: "  a\n\n b " gives "a b".
    std::string collapsed;
    bool pendingSpace = false;
    for (const char character : text) {
        if (character == ' ' || character == '\n' || character == '\r' || character == '\t' || character == '\f') {
            pendingSpace = !collapsed.empty();
            continue;
        }
        if (pendingSpace)
            collapsed += ' ';
        pendingSpace = false;
        collapsed += character;
    }
    return collapsed;
}

class PDFDocumentReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The fixtures are built once and shared by every test. The folder is freed in
        // TearDownTestSuite.
        folder_ = new testing::TemporaryDirectory;
        // The keywords keep a doubled comma and a trailing space, to show that the reader passes
        // the keyword text through unchanged.
        testing::writePDF(
            PDFFixture{.title = "A Study of Things",
                       .author = "Ann Lee and Bo Chen",
                       .keywords = "a, b,,c ",
                       .creationDate = "D:20190501120000Z",
                       .pages =
                           {
                               {.textLines = {"Introduction to the study", "See doi:10.1000/xyz123 for more."}},
                               {.textLines = {"Second page text", "with two lines"}},
                           }},
            path("paper.pdf"));
        testing::writePDF(
            PDFFixture{.pages = {{.scannedLines = {"Quillbrae reads scanned pages", "Recognition works"}}}},
            path("scanned.pdf"));
        // One page with nothing on it. It opens and has no attributes and no text, but it still
        // has a page entry and a layout with no words.
        testing::writePDF(PDFFixture{.pages = {{}}}, path("blank.pdf"));
        // 14400 points is 200 inches a side, far past the pixel cap at 200 dots per inch.
        testing::writePDF(PDFFixture{.pages = {{.width = 14400, .height = 14400}}}, path("huge.pdf"));
        testing::writePDF(PDFFixture{}, path("no-pages.pdf"));
        // An encrypted copy of paper.pdf, expected to open but to report itself locked.
        testing::writeLockedCopy(path("paper.pdf"), path("locked.pdf"));
        const std::string paper = testing::readFile(path("paper.pdf"));
        // The first 200 bytes of a valid PDF, which the library cannot open as a document.
        testing::writeFile(path("truncated.pdf"), std::string_view{paper}.substr(0, 200));
        testing::writeFile(path("not-a.pdf"), "This is plain text, not a PDF.\n");
        // A symbolic link to a good PDF. It must still fail to open because links are not
        // followed.
        std::filesystem::create_symlink(path("paper.pdf"), path("link.pdf"));
        ::mkfifo(path("pipe.pdf").c_str(), 0600);
    }

    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    static std::filesystem::path path(std::string_view name) { return *folder_ / name; }

    static std::unique_ptr<PDFDocumentReader> open(std::string_view name)
    {
        return PDFDocumentReader::open(path(name));
    }

private:
    static testing::TemporaryDirectory* folder_;
};

testing::TemporaryDirectory* PDFDocumentReaderTest::folder_ = nullptr;

TEST_F(PDFDocumentReaderTest, ReadsTheDocumentAttributes)
{
    const auto reader = open("paper.pdf");
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->isLocked());
    EXPECT_EQ(reader->pageCount(), 2);
    const std::map<std::string, std::string> expected{
        {"title", "A Study of Things"}, {"author", "Ann Lee and Bo Chen"}, {"keywords", "a, b,,c "}, {"year", "2019"}};
    EXPECT_EQ(reader->attributes(), expected);

    const auto blank = open("blank.pdf");
    ASSERT_TRUE(blank);
    // The blank fixture sets none of the metadata fields, so no key appears.
    EXPECT_TRUE(blank->attributes().empty());
}

TEST_F(PDFDocumentReaderTest, ReadsTheTextOfTheFirstPages)
{
    const auto reader = open("paper.pdf");
    ASSERT_TRUE(reader);
    EXPECT_EQ(collapsedWhitespace(reader->text(1)), "Introduction to the study See doi:10.1000/xyz123 for more.");
    // Asked for five pages, a two-page document gives two.
    EXPECT_EQ(collapsedWhitespace(reader->text(5)),
              "Introduction to the study See doi:10.1000/xyz123 for more. Second page text with two lines");
    // Asking for zero pages gives an empty string.
    EXPECT_EQ(reader->text(0), "");

    const auto blank = open("blank.pdf");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->text(5), "");
}

TEST_F(PDFDocumentReaderTest, CutsPageTextsToTheCharacterLimit)
{
    const auto reader = open("paper.pdf");
    ASSERT_TRUE(reader);
    const std::vector<PDFPageText> expected{{1, "Int"}, {2, "Sec"}};
    // Each page is cut to three characters: "Int" from "Introduction" and "Sec" from "Second".
    // Asking a 2-page document for 5 pages gives 2 entries.
    EXPECT_EQ(reader->pageTexts(5, 3), expected);
    const std::vector<PDFPageText> firstOnly{{1, "Int"}};
    EXPECT_EQ(reader->pageTexts(1, 3), firstOnly);

    // A page without text still has its entry.
    const auto blank = open("blank.pdf");
    ASSERT_TRUE(blank);
    const std::vector<PDFPageText> emptyPage{{1, ""}};
    EXPECT_EQ(blank->pageTexts(5, 100), emptyPage);
}

TEST_F(PDFDocumentReaderTest, TextEqualsPdftotextModuloWhiteSpace)
{
    // The test is skipped rather than failed where pdftotext is absent, since the comparison needs
    // it.
    if (!testing::findProgram("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    testing::TemporaryDirectory output;
    for (const char* name : {"paper.pdf", "blank.pdf"}) {
        for (const int pages : {1, 2, 5}) {
            const std::filesystem::path textFile = output / "out.txt";
            // pdftotext -l N stops after page N, which matches text(N). Each run overwrites
            // out.txt.
            ASSERT_EQ(
                testing::runProgram({"pdftotext", "-l", std::to_string(pages), path(name).string(), textFile.string()}),
                0);
            const auto reader = open(name);
            ASSERT_TRUE(reader);
            EXPECT_EQ(collapsedWhitespace(reader->text(static_cast<std::size_t>(pages))),
                      collapsedWhitespace(testing::readFile(textFile)))
                << name << " -l " << pages;
        }
    }
}

TEST_F(PDFDocumentReaderTest, GivesEachWordOfAPageWithItsPlaceAndSize)
{
    const auto reader = open("paper.pdf");
    ASSERT_TRUE(reader);
    const std::optional<PDFPageLayout> page = reader->pageLayout(0);
    ASSERT_TRUE(page);
    // 612 by 792 points is the page size the fixture writes.
    EXPECT_EQ(page->width, 612);
    EXPECT_EQ(page->height, 792);
    std::vector<std::string> words;
    for (const PDFTextBox& box : page->boxes)
        words.push_back(box.text);
    EXPECT_EQ(
        words,
        (std::vector<std::string>{"Introduction", "to", "the", "study", "See", "doi:10.1000/xyz123", "for", "more."}));
    // The first line is set in 12-point Helvetica 72 points from the top-left corner, the second
    // 16 points below it.
    const PDFTextBox& first = page->boxes.front();
    EXPECT_EQ(first.fontName, "Helvetica");
    EXPECT_NEAR(first.fontSize, 12, 0.01);
    EXPECT_NEAR(first.left, 72, 0.5);
    EXPECT_NEAR(first.bottom, 72, 4);
    // y grows downwards, so the top of a box has a smaller value than its bottom.
    EXPECT_LT(first.top, first.bottom);
    EXPECT_TRUE(first.spaceAfter);
    EXPECT_TRUE(first.upright);
    // Box 3 is "study", the last word of the first line.
    EXPECT_FALSE(page->boxes[3].spaceAfter) << "the last word of a line";
    // Box 4, "See", begins the second line, so its top lies one line spacing (16 points) lower.
    EXPECT_NEAR(page->boxes[4].top - first.top, 16, 0.5);

    EXPECT_TRUE(reader->pageLayout(1));
    // Index 2 is past the last of the two pages.
    EXPECT_FALSE(reader->pageLayout(2)) << "a page the document does not have";
    EXPECT_FALSE(reader->pageLayout(-1));
    const auto blank = open("blank.pdf");
    ASSERT_TRUE(blank);
    ASSERT_TRUE(blank->pageLayout(0));
    // A page with no words still has a layout, only with no boxes.
    EXPECT_TRUE(blank->pageLayout(0)->boxes.empty());
}

TEST_F(PDFDocumentReaderTest, LockedDocumentOpensLockedAndGivesNothing)
{
    const auto reader = open("locked.pdf");
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->isLocked());
    // A locked document counts no pages, so page-range requests come back empty and rendering
    // index 0 fails.
    EXPECT_EQ(reader->pageCount(), 0);
    EXPECT_TRUE(reader->attributes().empty());
    EXPECT_EQ(reader->text(5), "");
    EXPECT_TRUE(reader->pageTexts(5, 10).empty());
    EXPECT_FALSE(reader->renderPage(0));
    EXPECT_FALSE(reader->pageLayout(0));
    // A default stop token can never be stopped, so recognition ends only when it runs out of
    // pages.
    EXPECT_EQ(reader->recognizedText(3, {}), "");
}

TEST_F(PDFDocumentReaderTest, FilesThatAreNoReadablePDFDoNotOpen)
{
    // Truncated data, plain text, a symbolic link, a named pipe, a missing file and a directory
    // all give null rather than throwing.
    for (const char* name : {"truncated.pdf", "not-a.pdf", "link.pdf", "pipe.pdf", "missing.pdf", "."})
        EXPECT_FALSE(open(name)) << name;
}

TEST_F(PDFDocumentReaderTest, DocumentWithoutPagesOpensEmpty)
{
    const auto reader = open("no-pages.pdf");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->pageCount(), 0);
    EXPECT_EQ(reader->text(5), "");
    // With no pages, the recognition loop never runs.
    EXPECT_EQ(reader->recognizedText(3, {}), "");
}

TEST_F(PDFDocumentReaderTest, RendersAt200DotsPerInchWithinThePixelCap)
{
    const auto reader = open("paper.pdf");
    ASSERT_TRUE(reader);
    const PixPointer page = reader->renderPage(0);
    ASSERT_TRUE(page);
    // 612 x 792 points at 200/72.
    EXPECT_EQ(pixGetWidth(page.get()), 1700);
    EXPECT_EQ(pixGetHeight(page.get()), 2200);
    EXPECT_EQ(pixGetDepth(page.get()), 8);
    EXPECT_EQ(pixGetXRes(page.get()), 200);
    EXPECT_FALSE(reader->renderPage(2));
    EXPECT_FALSE(reader->renderPage(-1));

    // 200 inches square would be 40000 x 40000 pixels at 200 dpi.
    const auto huge = open("huge.pdf");
    ASSERT_TRUE(huge);
    const PixPointer capped = huge->renderPage(0);
    ASSERT_TRUE(capped);
    const auto pixels = std::int64_t{pixGetWidth(capped.get())} * pixGetHeight(capped.get());
    EXPECT_LE(pixels, PDFDocumentReader::maximumRenderedPixels);
    // The image must come within 5 percent of the cap, so a tiny rendering would not pass merely
    // by staying under it.
    EXPECT_GT(pixels, PDFDocumentReader::maximumRenderedPixels * 95 / 100);
    // 40000 × 40000 = 1,600,000,000 pixels, which is 32 times the cap. The resolution therefore
    // falls by the square root of 32, about 5.66, from 200 to about 35.
    EXPECT_EQ(pixGetXRes(capped.get()), 35);
}

TEST_F(PDFDocumentReaderTest, RecognisesTheWordsOfAScannedPage)
{
    const auto reader = open("scanned.pdf");
    ASSERT_TRUE(reader);
    // The scanned page has no text layer, so only recognition finds its words.
    EXPECT_EQ(reader->text(5), "");
    const std::string recognized = reader->recognizedText(3, {});
    // The two recognised lines are joined by a single "\n".
    EXPECT_EQ(recognized, "Quillbrae reads scanned pages\nRecognition works");

    std::stop_source stop;
    stop.request_stop();
    // A stop requested before the call throws at the first page.
    EXPECT_THROW(reader->recognizedText(3, stop.get_token()), CancellationError);
}

TEST_F(PDFDocumentReaderTest, WritesNothingToStandardError)
{
    testing::StandardErrorCapture capture;
    // The list includes files that do not open, so failed opens are also checked for output.
    for (const char* name : {"truncated.pdf", "not-a.pdf", "locked.pdf", "no-pages.pdf", "scanned.pdf", "blank.pdf"}) {
        if (const auto reader = open(name)) {
            reader->attributes();
            reader->text(5);
            reader->recognizedText(1, {});
        }
    }
    // finish() returns what was written to standard error while the capture was active.
    EXPECT_EQ(capture.finish(), "");
}

} // namespace
} // namespace quillbrae
