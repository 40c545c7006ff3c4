/*
 * A settings row whose button asks the local-analysis service for its diagnostic text and shows
 * the reply, or the reason there is none, in a caption beside it. The call blocks, so each press
 * runs it on a pool thread with a copy of the client. A QFutureWatcher then brings the text back
 * to the label on the main thread. The caption stays hidden until the first press.
 */
#include "Settings/LocalAnalysisDiagnosticRow.h"

#include "Research/LocalAnalysisError.h"
#include "Resolution/SheetStyle.h"

#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

namespace quillbrae {
namespace {

// The service's own text, or the sentence that says why there is none.
QString diagnosticMessage(const LocalAnalysisBlockingClient& client)
{
    try {
        // A successful answer is prefixed with "Ready:" so it reads as a status, not a bare
        // service string.
        return LocalAnalysisDiagnosticRow::tr("Ready: %1").arg(QString::fromStdString(client.diagnostic()));
    } catch (const LocalAnalysisError& error) {
        // A service that does not answer within the window's wait is as good as absent.
        LocalAnalysisError shown = error;
        if (error.kind() == LocalAnalysisError::Kind::timeout)
            shown = LocalAnalysisError(LocalAnalysisError::Kind::unavailable);
        const std::string_view description = shown.description();
        // The length is passed explicitly because a string_view need not end in a null character.
        return QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()));
    }
}

} // namespace

LocalAnalysisDiagnosticRow::LocalAnalysisDiagnosticRow(LocalAnalysisBlockingClient client, QWidget* parent)
    : QWidget(parent), client_(std::move(client))
{
    auto* layout = new QHBoxLayout(this);
    // No margins, so the row lines up with the form rows around it.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* engine = new QFormLayout;
    engine->addRow(tr("Engine"), new QLabel(tr("Built in")));
    layout->addLayout(engine);
    layout->addStretch();
    auto* run = new QPushButton(tr("Run Diagnostic"));
    run->setObjectName(QStringLiteral("runDiagnostic"));
    layout->addWidget(run);
    message_ = plainLabel({}, captionFont(font()), Tone::secondary, nullptr);
    message_->setObjectName(QStringLiteral("diagnosticMessage"));
    // Kept on one line, so a long service answer widens the row instead of wrapping.
    message_->setWordWrap(false);
    message_->hide();
    layout->addWidget(message_);
    connect(run, &QPushButton::clicked, this, &LocalAnalysisDiagnosticRow::runLocalAnalysisDiagnostic);
}

LocalAnalysisBlockingClient LocalAnalysisDiagnosticRow::installedService()
{
    // The client is created with a 15-second quick-call limit taken from timeLimit.
    return LocalAnalysisBlockingClient(LocalAnalysisBlockingClient::installedService(),
                                       LocalAnalysisTimeLimits{.quickCall = timeLimit});
}

void LocalAnalysisDiagnosticRow::runLocalAnalysisDiagnostic()
{
    message_->setText(tr("Checking local analysis…"));
    message_->show();
    auto* watcher = new QFutureWatcher<QString>(this);
    // finished is delivered on the main thread, where the label lives. The watcher deletes itself
    // after handing over its one result.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        message_->setText(watcher->result());
    });
    // The worker gets a copy of the client rather than the row's member. Each press makes its own
    // watcher, so overlapping checks finish independently and the last one to finish writes the
    // label.
    watcher->setFuture(QtConcurrent::run([client = client_] { return diagnosticMessage(client); }));
}

} // namespace quillbrae
