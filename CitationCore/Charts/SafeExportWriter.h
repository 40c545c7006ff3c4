#pragma once

#include "Platform/SystemFileOperations.h"

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace quillbrae::VisualizationExportService {

// What a write does about a file that is at its destination already.
enum class ExistingDestination {
    // Never replaced: the write fails before it creates anything.
    refused,
    // Replaced, in one rename, only once the new file is complete: the user chose to replace it.
    replaced,
};

// Puts the bytes of one export into the file the user chose under three promises: an existing file
// is never replaced unless `existing` says so, a file at the destination is either complete or the
// one that was there before, and a cancelled or failed write leaves nothing behind. The bytes go to
// a hidden partial file beside the destination ("." + the destination's name + "." + a new UUID +
// ".partial"), in 64 KiB chunks with a cancellation test before each; the file is flushed to
// storage and closed, then moved into place: by a move that never replaces (so a file that
// appeared at the destination meanwhile is kept), or, when replacing, by a rename over it.
//
// Throws VisualizationExportLifecycleError::Kind::destinationExists when something is at the
// destination already and replacing is refused (nothing is created then), CancellationError, or
// the FileOperationError of the call that failed; the partial file is removed on every failure.
void writeSafely(FileOperations& operations, std::string_view bytes, const std::filesystem::path& destination,
                 const std::stop_token& stopToken, ExistingDestination existing = ExistingDestination::refused);

} // namespace quillbrae::VisualizationExportService
