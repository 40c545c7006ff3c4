// Free text from documents: the identifier parser must find what it finds without failing.
#include "Citation/IdentifierParser.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = quillbrae::fuzz::inputText(data, size);
    quillbrae::IdentifierParser::parse(text);
    quillbrae::IdentifierParser::evidence(text);
    return 0;
}
