#pragma once

#include <string>

namespace quillbrae {

class LocalAnalysisExecutor;

// The service's check of its own request handling: malformed and oversized blobs, a duplicate of
// a running request, the time limit, cancellation and the freeing of a cancelled request's id;
// and whether its sandbox took file access away (LocalAnalysisSandbox::fileAccessRemoved).
// It drives the executor's own procedures in-process, so it checks exactly the code that serves
// real requests, and shares the request table with them.
class LocalAnalysisLifecycleTest {
public:
    LocalAnalysisLifecycleTest() = delete;

    // Blocks for about 50 milliseconds; returns the JSON of the LocalAnalysisLifecycleReport.
    // Never throws for a failed check: the check's flag is false instead.
    static std::string run(LocalAnalysisExecutor& executor);
};

} // namespace quillbrae
