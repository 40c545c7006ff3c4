#pragma once

#include "Citation/OfficeDocument.h"

#include <cstddef>
#include <filesystem>
#include <stop_token>

namespace quillbrae {

// Reads an office or rich-text document, telling its format from its first bytes rather than its
// name: RTF, Word (.docx) and OpenDocument text (.odt). Word 97 (.doc) and every other format are
// not read here.
namespace OfficeDocumentReader {

// An RTF file is read whole; a larger one is refused.
inline constexpr std::size_t maximumRTFBytes = std::size_t{128} << 20;
// Each part of a .docx or .odt archive, once inflated, and the text read from it.
inline constexpr std::size_t maximumPartBytes = std::size_t{64} << 20;

// Reads the regular file at `path`. Throws RegularFileError when it cannot be opened or read as a
// regular file, OfficeDocumentError when its format is not read here, it is damaged or too large,
// and CancellationError when stopped.
OfficeDocument read(const std::filesystem::path& path, std::stop_token stopToken);

} // namespace OfficeDocumentReader

} // namespace quillbrae
