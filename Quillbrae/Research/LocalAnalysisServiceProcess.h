#pragma once

#include "Research/LocalAnalysisServiceLink.h"

#include <filesystem>
#include <memory>

#include <sys/types.h>

namespace quillbrae {

// One service process with its connection, started for one call: a socket pair whose other end
// the process finds as descriptor 3. Every descriptor of ours is close-on-exec, so the process
// inherits nothing else, and the connection ends as soon as either side goes.
class LocalAnalysisServiceProcess final : public LocalAnalysisServiceLink {
public:
    // The service of the install (or build) tree this executable lies in:
    // `<tree>/libexec/quillbrae/QuillbraeLocalAnalysis` beside `<tree>/bin/`.
    static std::filesystem::path installedExecutable();

    // Starts `executable` with an empty environment and its end of the connection as descriptor 3.
    // Throws LocalAnalysisError(unavailable) when it cannot be started.
    static std::unique_ptr<LocalAnalysisServiceProcess> start(const std::filesystem::path& executable);

    LocalAnalysisServiceProcess(const LocalAnalysisServiceProcess&) = delete;
    LocalAnalysisServiceProcess& operator=(const LocalAnalysisServiceProcess&) = delete;

    // Closes the connection, which tells the service to end, and reaps the process; one that has
    // not ended after a short grace (stopped, or hung) is killed.
    ~LocalAnalysisServiceProcess() override;

    int descriptor() const override { return connection_; }
    pid_t processID() const { return process_; }

private:
    LocalAnalysisServiceProcess(int connection, pid_t process) noexcept : connection_(connection), process_(process) { }

    int connection_;
    pid_t process_;
};

} // namespace quillbrae
