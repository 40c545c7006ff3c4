#pragma once

namespace quillbrae {

// The service's side of one connection: reads the app's calls, hands them to a
// LocalAnalysisExecutor of its own and writes the replies and progress back.
class LocalAnalysisConnection {
public:
    LocalAnalysisConnection() = delete;

    // Serves calls until the app closes the connection or breaks its framing; then cancels every
    // request still registered (each answers "cancelled" to nobody) and returns once all tasks
    // have stopped. Does not close the descriptor.
    static void serve(int descriptor);
};

} // namespace quillbrae
