#pragma once

#include "Service/LocalAnalysisFrame.h"

#include <mutex>

namespace quillbrae {

// Writes frames to one end of the service connection (a socket). Safe to share between threads:
// each frame goes out whole before the next one starts.
class LocalAnalysisFrameWriter {
public:
    // Does not own the descriptor.
    explicit LocalAnalysisFrameWriter(int descriptor) noexcept : descriptor_(descriptor) { }

    // Throws LocalAnalysisFrameError(writeFailed) when the connection cannot take it (the other
    // side has gone), and payloadTooLarge for a frame the other side would refuse.
    void write(const LocalAnalysisFrame& frame);

private:
    std::mutex mutex_;
    int descriptor_;
};

} // namespace quillbrae
