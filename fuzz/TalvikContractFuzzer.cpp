// Analysis results as the app reads them from the service and from storage.
#include "Analysis/TalvikContractDecoder.h"
#include "Analysis/TalvikContractError.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        quillbrae::TalvikContractDecoder::decode(quillbrae::fuzz::inputText(data, size));
    } catch (const quillbrae::TalvikContractError&) {
    }
    return 0;
}
