// First-page text extraction and page recognition, in alternation with the command-line tools that
// do the same work on the same generated files: pdftotext for text, pdftoppm -r 200 followed by
// tesseract for recognition. The tools' figures include starting their processes, which ours never
// pays.

#include "CommandTiming.h"
#include "ExternalProgram.h"
#include "PDFFixtureWriter.h"
#include "Platform/PDFDocumentReader.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using quillbrae::PDFDocumentReader;
namespace bench = quillbrae::bench;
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

void BM_FirstPageTextVersusPdftotext(benchmark::State& state)
{
    if (!testing::findProgram("pdftotext")) {
        state.SkipWithError("pdftotext is not installed");
        return;
    }
    const GeneratedPDFs& pdfs = generated();
    bench::compareInAlternation(
        state,
        [&] {
            return bench::timeCall([&] {
                for (const auto& document : pdfs.textDocuments) {
                    const auto reader = PDFDocumentReader::open(document);
                    benchmark::DoNotOptimize(reader->text(1));
                }
            });
        },
        "pdftotext -l 1, one run per file",
        [&] {
            bench::RunTime total;
            for (const auto& document : pdfs.textDocuments) {
                const bench::RunTime run = bench::timeProgram({"pdftotext", "-l", "1", document.string(), "-"});
                total.wallSeconds += run.wallSeconds;
                total.cpuSeconds += run.cpuSeconds;
            }
            return total;
        });
    state.counters["pages"] = kTextDocuments;
}
BENCHMARK(BM_FirstPageTextVersusPdftotext)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// One page rendered at 200 dpi and recognised; the thread's engine is loaded before timing, as the
// app keeps it between pages. The tools run as a user would start them, tesseract with its own
// choice of threads.
void BM_RecognizedPageVersusPdftoppmTesseract(benchmark::State& state)
{
    if (!testing::findProgram("pdftoppm") || !testing::findProgram("tesseract")) {
        state.SkipWithError("pdftoppm or tesseract is not installed");
        return;
    }
    const GeneratedPDFs& pdfs = generated();
    const auto reader = PDFDocumentReader::open(pdfs.scannedDocument);
    benchmark::DoNotOptimize(reader->recognizedText(1, {}));
    const testing::TemporaryDirectory work;
    const std::string image = (work / "page").string();
    const std::string tools = "pdftoppm -r 200 -gray -f 1 -l 1 -singlefile '" + pdfs.scannedDocument.string() + "' '"
        + image + "' && tesseract '" + image + ".pgm' - -l eng";
    bench::compareInAlternation(
        state, [&] { return bench::timeCall([&] { benchmark::DoNotOptimize(reader->recognizedText(1, {})); }); },
        "pdftoppm -r 200 && tesseract", [&] { return bench::timeShellCommand(tools); });
}
BENCHMARK(BM_RecognizedPageVersusPdftoppmTesseract)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
