#pragma once

#include "Research/LocalAnalysisBlockingClient.h"

#include <QWidget>

class QLabel;

namespace quillbrae {

// The "Research analysis" row: asks the local-analysis service to identify itself on demand and
// shows what it answered, or why it did not. Every press starts its own check; the message shows
// the one that ended last.
class LocalAnalysisDiagnosticRow : public QWidget {
    Q_OBJECT

public:
    // How long the settings window waits for the service before calling it unavailable.
    static constexpr std::chrono::seconds timeLimit{15};

    explicit LocalAnalysisDiagnosticRow(LocalAnalysisBlockingClient client, QWidget* parent = nullptr);

    // The installed service, given `timeLimit` to answer.
    static LocalAnalysisBlockingClient installedService();

    void runLocalAnalysisDiagnostic();

private:
    LocalAnalysisBlockingClient client_;
    QLabel* message_ = nullptr;
};

} // namespace quillbrae
