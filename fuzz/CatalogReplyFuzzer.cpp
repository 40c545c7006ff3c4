// The replies of the scholarly catalogs, read and mapped to citations by the real clients. The
// first byte picks the lookup; the rest is the reply body.
#include "Catalogs/CrossrefClient.h"
#include "Catalogs/OpenLibraryClient.h"
#include "Catalogs/PubMedClient.h"
#include "Catalogs/SemanticScholarClient.h"
#include "FuzzInput.h"
#include "Platform/AcademicClientError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    const auto fetcher = std::make_shared<const fuzz::InputReplyFetcher>(selected->rest);
    try {
        switch (selected->selector % 5) {
        case 0:
            CrossrefClient(fetcher).fetch("10.1000/xyz", {});
            break;
        case 1:
            CrossrefClient(fetcher).search("deep learning", 5, {});
            break;
        case 2:
            PubMedClient(fetcher).fetch("12345678", {});
            break;
        case 3:
            SemanticScholarClient(fetcher).fetchByDOI("10.1000/xyz", {});
            break;
        case 4:
            OpenLibraryClient(fetcher).fetch("9780262033848", {});
            break;
        }
    } catch (const JSONReadError&) {
    } catch (const AcademicClientError&) {
    }
    return 0;
}
