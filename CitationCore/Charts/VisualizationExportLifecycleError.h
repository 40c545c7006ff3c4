#pragma once

#include <exception>

namespace quillbrae {

// How an export ended without a file, apart from the file system's own errors, which keep their
// own descriptions. Carries no user text: the app shows each kind's fixed sentence.
class VisualizationExportLifecycleError final : public std::exception {
public:
    enum class Kind {
        cancelled, // the user dismissed the save panel
        destinationExists, // a file already exists at the destination; it is never replaced
        writeFailed, // part of the vocabulary; file-system failures keep their own errors
    };

    explicit VisualizationExportLifecycleError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

} // namespace quillbrae
