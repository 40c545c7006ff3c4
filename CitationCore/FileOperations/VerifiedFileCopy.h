#pragma once

#include "Platform/SystemFileOperations.h"

#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

// Copies one open file into another and proves the copy: while the copying goes on, one thread
// hashes the source as far as it has been read and another reads back and hashes the copy as far
// as it has been written, so the proof costs little more time than the copy itself.
class VerifiedFileCopy {
public:
    struct Digests {
        // SHA-256 of the bytes read from the source, and of the bytes read back from the copy.
        std::string source;
        std::string copy;
    };

    // `destination` must be open for reading and writing, empty, at offset 0. The copy is synced
    // to disk before it is read back for the last time. Checks the stop token before each block
    // and gives no digests when it was triggered. Failures throw FileOperationError or SHA256Error.
    static std::optional<Digests> copy(FileOperations& operations, int source, int destination,
                                       std::stop_token stopToken);
};

} // namespace quillbrae
