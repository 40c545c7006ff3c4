// Free text from documents: the identifier parser must find what it finds without failing, and
// its check-digit tests take any text. Form feeds split the input into the pages of a document
// whose own identifiers are told from those it cites.
#include "Citation/DocumentIdentifiers.h"
#include "Citation/IdentifierParser.h"
#include "FuzzInput.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = quillbrae::fuzz::inputText(data, size);
    quillbrae::IdentifierParser::evidence(text);
    quillbrae::IdentifierParser::allDOIs(text);
    quillbrae::IdentifierParser::isValidISBN13(text);
    quillbrae::IdentifierParser::isValidISBN10(text);
    quillbrae::IdentifierParser::isValidORCID(text);

    std::vector<std::string> pages;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\f', start), text.size());
        pages.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    quillbrae::DocumentIdentifiers::find(pages);
    return 0;
}
