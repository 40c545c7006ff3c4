#pragma once

#include <string>

namespace quillbrae {

// Why a file below a scanned folder is not among its documents.
enum class SkipReason {
    // No content type is known for its name.
    unknownContentType,
    // Its content type makes no document (an archive, an executable).
    refusedContentType,
    // A FIFO, device or socket: never opened, so a scan cannot hang on it or read a device.
    notRegularFile,
    // Its name, or a folder's name on its path, is not valid UTF-8; nothing below such a folder is
    // looked at.
    nameNotUTF8,
    // It could not be opened or read when its turn to be hashed came (removed, no permission).
    unreadable,
    // The scan was cancelled before its hash was complete.
    cancelled,
};

// One file that a scan looked at and did not take.
struct SkippedPath {
    // Relative to the scan's base folder, components joined by "/"; bytes that are not valid UTF-8
    // are shown as U+FFFD.
    std::string relativePath;
    SkipReason reason;

    friend bool operator==(const SkippedPath&, const SkippedPath&) = default;
};

} // namespace quillbrae
