/*
 * Opens the path as a regular file and hashes its bytes from that same open descriptor, passing on
 * the stop token.
 */
#include "Inventory/FileHashing.h"

#include "Platform/RegularFile.h"
#include "Platform/SHA256Hasher.h"

namespace quillbrae::FileHashing {

std::string sha256(const std::filesystem::path& file, std::stop_token stopToken)
{
    const RegularFile opened = RegularFile::open(file);
    return SHA256Hasher::hashFile(opened.descriptor(), std::move(stopToken));
}

} // namespace quillbrae::FileHashing
