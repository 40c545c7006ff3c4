// Free text from documents: the identifier parser must find what it finds without failing, and
// its check-digit tests take any text.
#include "Citation/IdentifierParser.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = quillbrae::fuzz::inputText(data, size);
    quillbrae::IdentifierParser::evidence(text);
    quillbrae::IdentifierParser::isValidISBN13(text);
    quillbrae::IdentifierParser::isValidISBN10(text);
    quillbrae::IdentifierParser::isValidORCID(text);
    return 0;
}
