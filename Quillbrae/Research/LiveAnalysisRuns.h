#pragma once

#include <QUuid>

namespace quillbrae {

// The analysis runs this process is carrying out right now, by run id, whichever controller or
// page started them. A run left "running" in the store is interrupted only when none of these
// holds it: a second page showing the same project must not close the first page's live run.
// Main thread only, like the controllers that start and recover runs.
class LiveAnalysisRuns {
public:
    LiveAnalysisRuns() = delete;

    // Keeps one run counted as live for as long as it exists; the task of the run holds it.
    class Hold {
    public:
        explicit Hold(QUuid runID);
        ~Hold();
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QUuid runID_; // null once moved from
    };

    static bool contains(const QUuid& runID);
};

} // namespace quillbrae
