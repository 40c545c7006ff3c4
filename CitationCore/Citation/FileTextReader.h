#pragma once

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>

namespace quillbrae {

// How the text extractors turn a document file's bytes into text.
namespace FileTextReader {

// Only this many bytes are read from the start of a file, so that a huge or hostile file cannot
// exhaust memory; the text of a longer file is that of its beginning.
inline constexpr std::size_t maximumByteCount = std::size_t{16} << 20;

// The file's text: after a UTF-8 byte-order mark UTF-8 with bad bytes replaced; after a UTF-16 or
// UTF-32 mark that encoding; otherwise the first of UTF-8, Windows-1252, ISO Latin-1 and Mac OS
// Roman that decodes the bytes. Only a regular file is read (symbolic links are not followed).
// Throws ExtractionError unreadable when the file cannot be read or no encoding decodes it, and
// CancellationError when stopped.
std::string readText(const std::filesystem::path& file, std::stop_token stopToken);

} // namespace FileTextReader

} // namespace quillbrae
