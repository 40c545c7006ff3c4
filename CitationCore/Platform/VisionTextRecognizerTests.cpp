/*
 * Tests recognize and recognizedText against one page. The page is rendered once per suite from a
 * generated PDF of two scanned lines, shared read-only by every test, and freed at suite teardown.
 * The tests cover line text and confidence, thread use, a blank image, refused languages, joining
 * and cancellation.
 */
#include "Platform/VisionTextRecognizer.h"

#include "PDFFixtureWriter.h"
#include "Platform/Cancellation.h"
#include "Platform/PDFDocumentReader.h"
#include "Platform/TextRecognitionError.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <filesystem>
#include <future>
#include <iterator>
#include <vector>

namespace quillbrae {
namespace {

class VisionTextRecognizerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testing::TemporaryDirectory folder;
        testing::writePDF(
            testing::PDFFixture{.pages = {{.scannedLines = {"The quick brown fox", "jumps over the lazy dog"}}}},
            folder / "scan.pdf");
        const auto reader = PDFDocumentReader::open(folder / "scan.pdf");
        ASSERT_TRUE(reader);
        // release() hands the rendered image to the raw static pointer so it outlives the reader
        // and the temporary folder; TearDownTestSuite frees it.
        page_ = reader->renderPage(0).release();
        ASSERT_TRUE(page_);
    }

    static void TearDownTestSuite() { PixDeleter{}(page_); }

    static const Pix& page() { return *page_; }

private:
    static Pix* page_;
};

Pix* VisionTextRecognizerTest::page_ = nullptr;

TEST_F(VisionTextRecognizerTest, RecognisesLinesWithConfidences)
{
    // A default-constructed stop_token can never be stopped.
    const std::vector<OCRLine> lines = VisionTextRecognizer::recognize(page(), {"en-US"}, {});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "The quick brown fox");
    EXPECT_EQ(lines[1].text, "jumps over the lazy dog");
    for (const OCRLine& line : lines) {
        EXPECT_GT(line.confidence, 0.5) << line.text;
        EXPECT_LE(line.confidence, 1.0) << line.text;
    }
}

// The threads of this process, as the kernel lists them.
std::size_t threadCount()
{
    // On Linux this directory holds one entry per thread of the process.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST_F(VisionTextRecognizerTest, RecognisesOnTheCallingThreadAlone)
{
    // Files are read several at once, one recognition each: a team of threads for every one of
    // them would crowd the processors. The engine's threads would outlive the call, waiting for
    // its next one, so they show in a count taken afterwards.
    const std::size_t before = threadCount();
    EXPECT_FALSE(VisionTextRecognizer::recognize(page(), {"en-US"}, {}).empty());
    // An equal count shows the call left no extra threads behind.
    EXPECT_EQ(threadCount(), before);
}

TEST_F(VisionTextRecognizerTest, BlankImageHasNoLines)
{
    // An 800×600 image at 8 bits per pixel, filled with 255, the highest value at that depth.
    const PixPointer blank{pixCreate(800, 600, 8)};
    pixSetAllArbitrary(blank.get(), 255);
    EXPECT_TRUE(VisionTextRecognizer::recognize(*blank, {"en-US"}, {}).empty());
}

TEST_F(VisionTextRecognizerTest, ThreadsRecogniseAtOnceWithEnginesOfTheirOwn)
{
    // "en" and "en-GB" resolve to the same model, so the four concurrent results must match this
    // single-threaded one exactly.
    const std::vector<OCRLine> expected = VisionTextRecognizer::recognize(page(), {"en"}, {});
    std::vector<std::future<std::vector<OCRLine>>> results;
    for (int thread = 0; thread < 4; ++thread) {
        results.push_back(
            std::async(std::launch::async, [] { return VisionTextRecognizer::recognize(page(), {"en-GB"}, {}); }));
    }
    for (auto& result : results)
        EXPECT_EQ(result.get(), expected);
}

TEST_F(VisionTextRecognizerTest, RefusesLanguagesWithoutAModel)
{
    // An empty list, a language without a model, and a mix of served and unserved codes must each
    // give unsupportedLanguages.
    for (const std::vector<std::string>& languages : {std::vector<std::string>{}, {"fr-FR"}, {"en-US", "xx"}}) {
        try {
            VisionTextRecognizer::recognize(page(), languages, {});
            // Reached only if recognize returned instead of throwing.
            ADD_FAILURE() << languages.size() << " languages accepted";
        } catch (const TextRecognitionError& error) {
            EXPECT_EQ(error.kind(), TextRecognitionError::Kind::unsupportedLanguages);
        }
    }
}

TEST_F(VisionTextRecognizerTest, RecognizedTextJoinsTheLinesAndIsEmptyWhenRecognitionFails)
{
    EXPECT_EQ(VisionTextRecognizer::recognizedText(page(), {"en-US"}, {}),
              "The quick brown fox\njumps over the lazy dog");
    // fr-FR fails with unsupportedLanguages, which recognizedText turns into an empty string.
    EXPECT_EQ(VisionTextRecognizer::recognizedText(page(), {"fr-FR"}, {}), "");
    std::stop_source stop;
    stop.request_stop();
    // Cancellation is not swallowed the way recognition failures are.
    EXPECT_THROW(VisionTextRecognizer::recognizedText(page(), {"en-US"}, stop.get_token()), CancellationError);
}

TEST_F(VisionTextRecognizerTest, StopsWhenCancelled)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(VisionTextRecognizer::recognize(page(), {"en-US"}, stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
