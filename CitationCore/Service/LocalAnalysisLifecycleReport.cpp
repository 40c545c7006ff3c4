/*
 * Reads and writes the seven-flag lifecycle self-test record as JSON, with decode and encoded
 * wrapping fromJSON and to_json.
 */
#include "Service/LocalAnalysisLifecycleReport.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

LocalAnalysisLifecycleReport LocalAnalysisLifecycleReport::fromJSON(const JSONReader& reader)
{
    // Every flag is required; a missing key fails the whole read instead of defaulting to false.
    return {.duplicateRejected = reader.required<bool>("duplicateRejected"),
            .timeoutBounded = reader.required<bool>("timeoutBounded"),
            .cancelCleaned = reader.required<bool>("cancelCleaned"),
            .malformedRejected = reader.required<bool>("malformedRejected"),
            .oversizeRejected = reader.required<bool>("oversizeRejected"),
            .progressOrdered = reader.required<bool>("progressOrdered"),
            .fileAccessRemoved = reader.required<bool>("fileAccessRemoved")};
}

bool LocalAnalysisLifecycleReport::requestChecksHeld() const
{
    // fileAccessRemoved is left out, so a kernel without Landlock still passes the request checks
    // while that flag alone reports the weaker sandbox.
    return duplicateRejected && timeoutBounded && cancelCleaned && malformedRejected && oversizeRejected
        && progressOrdered;
}

LocalAnalysisLifecycleReport LocalAnalysisLifecycleReport::decode(std::string_view blob)
{
    const auto document = parseJSON(blob);
    return fromJSON(JSONReader(document));
}

std::string LocalAnalysisLifecycleReport::encoded() const
{
    return encodeJSON(*this);
}

void to_json(nlohmann::ordered_json& json, const LocalAnalysisLifecycleReport& report)
{
    // ordered_json keeps the keys in declaration order, which the encoded text and its tests rely
    // on.
    json = {{"duplicateRejected", report.duplicateRejected}, {"timeoutBounded", report.timeoutBounded},
            {"cancelCleaned", report.cancelCleaned},         {"malformedRejected", report.malformedRejected},
            {"oversizeRejected", report.oversizeRejected},   {"progressOrdered", report.progressOrdered},
            {"fileAccessRemoved", report.fileAccessRemoved}};
}

} // namespace quillbrae
