// Rich-text documents: control words, groups nested to any depth, hexadecimal escapes and code pages.
#include "Citation/RTFReader.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillbrae::RTFReader::read(quillbrae::fuzz::inputText(data, size), {});
    return 0;
}
