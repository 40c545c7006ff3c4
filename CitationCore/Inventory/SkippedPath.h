#pragma once

#include <string>

namespace quillbrae {

// Why a file below a scanned folder is not among its documents.
enum class SkipReason {
    // No content type is known for its name; for a name without an extension, its first bytes are
    // not text either.
    unknownContentType,
    // Its content type makes no document (an archive, an executable).
    refusedContentType,
    // Its content type makes a document that no extractor of this system reads (a Word file in the
    // binary format of before 2007, an SVG drawing).
    noReader,
    // A FIFO, device or socket, never opened, so a scan cannot hang on it or read a device; or a
    // file of the kernel's own file systems (/proc, /sys), never read.
    notRegularFile,
    // Its name, or a folder's name on its path, is not valid UTF-8; nothing below such a folder is
    // looked at.
    nameNotUTF8,
    // A folder that could not be opened or listed (no permission, no descriptor left); nothing
    // below it is looked at, and the error number says why.
    folderUnreadable,
    // It could not be opened or read when its turn to be hashed came (removed, no permission).
    unreadable,
    // The scan was cancelled before its hash was complete.
    cancelled,
};

// One file or folder that a scan looked at and did not take.
struct SkippedPath {
    // The relative path of the root itself: a chosen folder that cannot be opened.
    static constexpr const char* chosenFolder = ".";

    // Relative to the scan's base folder, components joined by "/"; bytes that are not valid UTF-8
    // are shown as U+FFFD.
    std::string relativePath;
    SkipReason reason;
    // The system's error number for a folder that could not be read (folderUnreadable); else 0.
    int errorNumber = 0;

    friend bool operator==(const SkippedPath&, const SkippedPath&) = default;
};

} // namespace quillbrae
