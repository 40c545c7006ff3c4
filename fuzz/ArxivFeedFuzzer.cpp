// arXiv's Atom feed, parsed and mapped to a citation as the catalog client does.
#include "Catalogs/ArxivClient.h"
#include "Catalogs/ArxivParser.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto entry = quillbrae::ArxivParser::parse(quillbrae::fuzz::inputText(data, size)))
        quillbrae::ArxivClient::citation(*entry);
    return 0;
}
