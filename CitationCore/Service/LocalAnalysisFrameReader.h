#pragma once

#include "Service/LocalAnalysisFrame.h"

#include <optional>

namespace quillbrae {

// Reads frames from one end of the service connection. Every length is checked against the
// frame kind's limit before anything is allocated for the payload. Not shared between threads.
class LocalAnalysisFrameReader {
public:
    // Does not own the descriptor.
    explicit LocalAnalysisFrameReader(int descriptor) noexcept : descriptor_(descriptor) { }

    // Blocks for the next frame. Absent when the other side closed (or reset) the connection
    // between frames. Throws LocalAnalysisFrameError for anything else that is not a whole, valid frame.
    std::optional<LocalAnalysisFrame> read();

private:
    // False when the connection ended before the first byte; throws when it ends later.
    bool readExactly(char* bytes, std::size_t count, bool endAllowed);
    void discard(std::uint64_t count);

    int descriptor_;
};

} // namespace quillbrae
