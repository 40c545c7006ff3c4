// Text, Markdown and LaTeX files, read from a file as the scan reads them: every encoding guess,
// the heading and LaTeX patterns and the identifier search.
#include "Citation/ExtractionError.h"
#include "Citation/PlainTextExtractor.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = quillbrae::fuzz::writeInputFile(quillbrae::fuzz::inputText(data, size), "input.txt");
    try {
        quillbrae::PlainTextExtractor{}.extract(path, {});
    } catch (const quillbrae::ExtractionError&) {
    }
    return 0;
}
