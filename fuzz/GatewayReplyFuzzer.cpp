// The hosted gateway's answer to a batch, read by the real client and mapped to citations.
#include "FuzzInput.h"
#include "Platform/AcademicClientError.h"
#include "Providers/CorvaneCitationMapper.h"
#include "Providers/CorvaneClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto fetcher = std::make_shared<const fuzz::InputReplyFetcher>(fuzz::inputText(data, size));
    try {
        const CorvaneResponse response = CorvaneClient(fetcher, "https://gateway.example/v1/citations/extract")
                                             .extract(CorvaneRequest{}, std::nullopt, std::nullopt, {});
        for (const CorvaneResult& result : response.results)
            if (result.citation)
                CorvaneCitationMapper::citation(*result.citation);
    } catch (const AcademicClientError&) {
    }
    return 0;
}
