// The records that cross the analysis service's connection: the request the service reads and
// checks, and the response and lifecycle report the app reads. The first byte picks the record.
#include "FuzzInput.h"
#include "LocalAnalysisExecutor.h"
#include "Service/LocalAnalysisLifecycleReport.h"
#include "Service/LocalAnalysisXPCRequest.h"
#include "Service/LocalAnalysisXPCResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillbrae;
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    try {
        switch (selected->selector % 3) {
        case 0:
            LocalAnalysisExecutor::validateRequest(LocalAnalysisXPCRequest::decode(selected->rest));
            break;
        case 1:
            LocalAnalysisXPCResponse::decode(selected->rest);
            break;
        case 2:
            LocalAnalysisLifecycleReport::decode(selected->rest);
            break;
        }
    } catch (const JSONReadError&) {
    }
    return 0;
}
