#pragma once

namespace quillbrae {

// An open connection to the local-analysis service for exactly one call. Whoever owns it ends the
// connection by destroying it; nothing of it outlives the call.
class LocalAnalysisServiceLink {
public:
    virtual ~LocalAnalysisServiceLink() = default;

    // The app's end of the connection, a stream socket.
    virtual int descriptor() const = 0;
};

} // namespace quillbrae
