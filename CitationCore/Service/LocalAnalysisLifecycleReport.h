#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace quillbrae {

class JSONReader;

// The outcome of the service's lifecycle self-test, one flag per behaviour it checked.
struct LocalAnalysisLifecycleReport {
    bool duplicateRejected = false; // a second copy of a running request was a duplicate
    bool timeoutBounded = false; // the delay probe timed out within half a second
    bool cancelCleaned = false; // a cancelled request was answered and its id freed
    bool malformedRejected = false; // "{}" was an invalid request
    bool oversizeRejected = false; // a blob one byte over the limit was an invalid request
    // Sent as true; the app sets it from the progress it received during the test.
    bool progressOrdered = false;
    // The service runs without file access under the kernel's file-system sandbox (Landlock); false
    // on a kernel without it, so that a weaker sandbox is reported instead of passing unnoticed.
    bool fileAccessRemoved = false;

    // What a service that runs without file sandbox lacks, in the words its diagnostic text and
    // the app's acceptance line name it with.
    static constexpr std::string_view missingFileSandbox =
        "this kernel has no Landlock, so the service's files are closed by its system-call filter alone";

    // The six checks of the service's request handling held; fileAccessRemoved is the sandbox's.
    bool requestChecksHeld() const;

    // All seven keys are required.
    static LocalAnalysisLifecycleReport fromJSON(const JSONReader& reader);

    // Throws JSONReadError when the blob is not this record.
    static LocalAnalysisLifecycleReport decode(std::string_view blob);
    std::string encoded() const;

    friend bool operator==(const LocalAnalysisLifecycleReport&, const LocalAnalysisLifecycleReport&) = default;
};

void to_json(nlohmann::ordered_json& json, const LocalAnalysisLifecycleReport& report);

} // namespace quillbrae
