// First-page text extraction and page recognition, beside the command-line tools that do the same
// work on the same generated files: pdftotext for text, pdftoppm -r 200 followed by tesseract for
// recognition. The tools' figures include starting their processes, which ours never pays.

#include "ExternalProgram.h"
#include "PDFFixtureWriter.h"
#include "Platform/PDFDocumentReader.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using quillbrae::PDFDocumentReader;
namespace testing = quillbrae::testing;

constexpr int kTextDocuments = 20;

// Twenty ten-page articles of prose, and one scanned page.
class GeneratedPDFs {
public:
    GeneratedPDFs()
    {
        for (int document = 0; document < kTextDocuments; ++document) {
            testing::PDFFixture fixture{.title = "Generated article " + std::to_string(document), .author = "Ann Lee"};
            for (int page = 0; page < 10; ++page) {
                testing::PDFFixturePage content;
                for (int line = 0; line < 45; ++line)
                    content.textLines.push_back("Line " + std::to_string(line) + " of page " + std::to_string(page)
                                                + ": the quick brown fox jumps over the lazy dog, doi:10.1000/"
                                                + std::to_string(document));
                fixture.pages.push_back(std::move(content));
            }
            textDocuments.push_back(folder / ("article-" + std::to_string(document) + ".pdf"));
            testing::writePDF(fixture, textDocuments.back());
        }
        scannedDocument = folder / "scanned.pdf";
        testing::writePDF(
            testing::PDFFixture{.pages = {{.scannedLines = {"Quillbrae reads scanned pages", "The quick brown fox",
                                                            "jumps over the lazy dog", "Recognition works"}}}},
            scannedDocument);
    }

    testing::TemporaryDirectory folder;
    std::vector<std::filesystem::path> textDocuments;
    std::filesystem::path scannedDocument;
};

const GeneratedPDFs& generated()
{
    static const GeneratedPDFs pdfs;
    return pdfs;
}

// Wall time of the loop body, reported through manual timing so both sides are measured alike.
template <typename Body>
void timeManually(benchmark::State& state, Body body)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_FirstPageText(benchmark::State& state)
{
    const GeneratedPDFs& pdfs = generated();
    timeManually(state, [&] {
        for (const auto& document : pdfs.textDocuments) {
            const auto reader = PDFDocumentReader::open(document);
            benchmark::DoNotOptimize(reader->text(1));
        }
    });
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTextDocuments, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirstPageText)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstPageTextPdftotext(benchmark::State& state)
{
    if (!testing::findProgram("pdftotext")) {
        state.SkipWithError("pdftotext is not installed");
        return;
    }
    const GeneratedPDFs& pdfs = generated();
    timeManually(state, [&] {
        for (const auto& document : pdfs.textDocuments)
            testing::runProgram({"pdftotext", "-l", "1", document.string(), "-"});
    });
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTextDocuments, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirstPageTextPdftotext)->UseManualTime()->Unit(benchmark::kMillisecond);

// One page rendered at 200 dpi and recognised; the thread's engine is loaded before timing.
void BM_RecognizedPage(benchmark::State& state)
{
    const GeneratedPDFs& pdfs = generated();
    const auto reader = PDFDocumentReader::open(pdfs.scannedDocument);
    benchmark::DoNotOptimize(reader->recognizedText(1, {}));
    timeManually(state, [&] { benchmark::DoNotOptimize(reader->recognizedText(1, {})); });
    state.counters["seconds_per_page"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecognizedPage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecognizedPagePdftoppmTesseract(benchmark::State& state)
{
    if (!testing::findProgram("pdftoppm") || !testing::findProgram("tesseract")) {
        state.SkipWithError("pdftoppm or tesseract is not installed");
        return;
    }
    const GeneratedPDFs& pdfs = generated();
    const testing::TemporaryDirectory work;
    const std::string image = (work / "page").string();
    timeManually(state, [&] {
        testing::runProgram({"pdftoppm", "-r", "200", "-gray", "-f", "1", "-l", "1", "-singlefile",
                             pdfs.scannedDocument.string(), image});
        testing::runProgram({"tesseract", image + ".pgm", "-", "-l", "eng"});
    });
    state.counters["seconds_per_page"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecognizedPagePdftoppmTesseract)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
