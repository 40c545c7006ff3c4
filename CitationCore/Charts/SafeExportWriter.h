#pragma once

#include "Platform/SystemFileOperations.h"

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace quillbrae::VisualizationExportService {

// Puts the bytes of one export into the file the user chose under three promises: an existing file
// is never replaced, a file at the destination is either complete or absent, and a cancelled or
// failed write leaves nothing behind. The bytes go to a hidden partial file beside the destination
// ("." + the destination's name + "." + a new UUID + ".partial"), in 64 KiB chunks with a
// cancellation test before each; the file is flushed to storage and closed, then moved into place
// by a move that never replaces (so a file that appeared at the destination meanwhile is kept).
//
// Throws VisualizationExportLifecycleError::Kind::destinationExists when something is at the
// destination already (nothing is created then), CancellationError, or the FileOperationError of
// the call that failed; the partial file is removed on every failure.
void writeSafely(FileOperations& operations, std::string_view bytes, const std::filesystem::path& destination,
                 const std::stop_token& stopToken);

} // namespace quillbrae::VisualizationExportService
