#pragma once

#include <filesystem>
#include <stop_token>
#include <string>

namespace quillbrae {

// The one content fingerprint of the system: SHA-256 of a file's bytes, read in 1 MiB blocks so
// that memory stays bounded whatever the file's size.
namespace FileHashing {

// 64 lower-case hexadecimal digits. Only a regular file is read: a symbolic link, FIFO, device or
// socket is refused without reading from it. Throws RegularFileError when the file cannot be
// opened or is no regular file, SHA256Error when a read fails, and CancellationError when the
// stop token is triggered.
std::string sha256(const std::filesystem::path& file, std::stop_token stopToken);

} // namespace FileHashing

} // namespace quillbrae
