// Saved web pages: the title and meta elements are read from markup that may be anything.
#include "Citation/HTMLMetadataExtractor.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillbrae::HTMLMetadataExtractor::parse(quillbrae::fuzz::inputText(data, size));
    return 0;
}
