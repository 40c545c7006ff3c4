#pragma once

#include "DataWorkbench/TabularFileAccess.h"
#include "DataWorkbench/TabularImportPhase.h"
#include "DataWorkbench/TabularImportPreview.h"

#include "Tabular/ArrowTabularDecoding.h"
#include "Tabular/TabularImportLimits.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>

namespace quillbrae {

// Turns one file the user chose into a preview, in six phases on a pool thread: start access,
// open and size the file, read it within the byte limit, parse it by its extension, encode and
// hash the dataset and build its preview table. It touches no stored entity. A value: it is
// copied whole into the background run, so every function it holds must be safe to call there.
struct TabularImportWorker {
    // Called at the start of every phase with the run's stop token; what it throws ends the run.
    using Checkpoint = std::function<void(TabularImportPhase, const std::stop_token&)>;
    // Told the label of each file or dataset step just before it runs: "scopeStart", "size",
    // "read", "parse", "hash", "rowsJSON", "schemaJSON" and, when access was started, "scopeStop".
    // Must not throw: "scopeStop" is also told while a failed run unwinds.
    using StepObserver = std::function<void(std::string_view)>;
    // Told each phase as it begins, on the background thread.
    using Progress = std::function<void(TabularImportPhase)>;

    TabularFileAccess fileAccess;
    // Given the bytes of files with the extension "arrow" or "feather", without limits.
    std::shared_ptr<const ArrowTabularDecoding> arrowDecoder;
    Checkpoint checkpoint;
    StepObserver didExecute;

    // The file system, the decoder of this build (which refuses Arrow and Feather files), a
    // checkpoint that only checks for cancellation, and no step observer.
    static TabularImportWorker live();

    // Runs `run` on the thread pool and resumes the caller on its own thread with the preview or
    // the run's error. Triggering the stop token cancels the run at its next check, which then
    // ends with CancellationError.
    QCoro::Task<TabularImportPreview> preview(std::filesystem::path file, TabularImportLimits limits, Progress progress,
                                              std::stop_token stopToken) const;

    // The phased run itself, blocking. Throws TabularImportError (byteLimitExceeded from the size
    // checks, the importers' own errors from parsing), TabularDatasetError, TabularImportServiceError
    // (unsupportedFormat for any extension but "csv", "json", "arrow" and "feather", in any letter
    // case; noColumns for a file that parses into no column at all), whatever the checkpoint, the file access or the
    // Arrow decoder throws, and CancellationError, all unchanged. Access that was started is stopped on every way out.
    TabularImportPreview run(const std::filesystem::path& file, const TabularImportLimits& limits,
                             const Progress& progress, const std::stop_token& stopToken) const;
};

} // namespace quillbrae
