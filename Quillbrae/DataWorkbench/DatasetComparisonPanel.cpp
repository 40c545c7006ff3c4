/*
 * Shows a DatasetComparisonSession and passes the user's actions to it. The run and cancel buttons
 * call the session's startComparison and cancelComparison, and a clicked or activated history row
 * goes to ComparisonHistoryModel::open. Four show methods repaint one part each from the session
 * when its signals fire: the readiness line and run button, the button swap and progress row, the
 * result widget, and the history group. The constructor calls all four once, so the panel matches
 * the session before any signal arrives. A result widget, when there is one, is always placed just
 * above the history group.
 */
#include "DataWorkbench/DatasetComparisonPanel.h"

#include "DataWorkbench/ComparisonColumnDetailView.h"
#include "DataWorkbench/ComparisonHistoryModel.h"
#include "DataWorkbench/ComparisonSummaryView.h"
#include "DataWorkbench/DatasetComparisonSession.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/WorkbenchListView.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Research/DatasetComparisonResultModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace quillbrae {
namespace {

// The bar's steps: fine enough that every whole percent shows.
constexpr int kProgressSteps = 1000;
// How many comparisons the history shows before it scrolls.
constexpr int kHistoryRowsShown = 6;

} // namespace

DatasetComparisonPanel::DatasetComparisonPanel(DatasetComparisonSession& session, QWidget* parent)
    : QGroupBox(tr("Compare accepted versions"), parent), session_(session)
{
    setAccessibleName(title());
    readiness_ = WorkbenchText::secondary(QString(), WorkbenchText::Size::callout, this);

    // The shortcut belongs to the button, so it does nothing while the button is disabled (not
    // ready) or hidden (comparing), and it never presses the button in those states.
    runButton_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), tr("Run Comparison"), this);
    runButton_->setAccessibleName(runButton_->text());
    runButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    runButton_->setToolTip(
        tr("Compares the two chosen versions (%1)").arg(runButton_->shortcut().toString(QKeySequence::NativeText)));
    connect(runButton_, &QPushButton::clicked, &session_, &DatasetComparisonSession::startComparison);

    cancelButton_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserStop), tr("Cancel Comparison"), this);
    cancelButton_->setAccessibleName(cancelButton_->text());
    connect(cancelButton_, &QPushButton::clicked, &session_, &DatasetComparisonSession::cancelComparison);

    progressRow_ = new QWidget(this);
    progressTitle_ = new QLabel(progressRow_);
    progressTitle_->setTextFormat(Qt::PlainText);
    progressBar_ = new QProgressBar(progressRow_);
    // With 1000 steps, a fraction of 0.157 sets the bar to 157, so each whole percent moves the
    // bar visibly.
    progressBar_->setRange(0, kProgressSteps);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(tr("Comparison progress"));
    auto* progressLayout = new QVBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(2);
    progressLayout->addWidget(progressTitle_);
    progressLayout->addWidget(progressBar_);

    auto* actions = new QHBoxLayout;
    actions->addWidget(runButton_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    actions->addWidget(cancelButton_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    actions->addWidget(progressRow_, 1, Qt::AlignVCenter);

    history_ = new DisclosureGroup(QString(), this);
    historyModel_ = new ComparisonHistoryModel(session_, this);
    historyView_ = new WorkbenchListView(kHistoryRowsShown);
    historyView_->setModel(historyModel_);
    historyView_->setAccessibleName(tr("Comparison history"));
    // The date and status columns fit their text; the last column takes the rest of the width.
    historyView_->horizontalHeader()->setSectionResizeMode(ComparisonHistoryModel::created,
                                                           QHeaderView::ResizeToContents);
    historyView_->horizontalHeader()->setSectionResizeMode(ComparisonHistoryModel::status,
                                                           QHeaderView::ResizeToContents);
    historyView_->horizontalHeader()->setStretchLastSection(true);
    // Both mouse clicks and keyboard activation of a row open that comparison.
    for (const auto signal : {&QAbstractItemView::clicked, &QAbstractItemView::activated})
        connect(historyView_, signal, historyModel_, &ComparisonHistoryModel::open);
    history_->setContent(historyView_);

    // The panel's main layout; showResult finds the history group in it and inserts the result
    // widget at that index.
    column_ = new QVBoxLayout(this);
    column_->setSpacing(8);
    column_->addWidget(readiness_);
    column_->addLayout(actions);
    column_->addWidget(history_);

    // Each session signal repaints only the part it affects; a run shown, or its column's values
    // changing, both rebuild the result.
    connect(&session_, &DatasetComparisonSession::selectionChanged, this, &DatasetComparisonPanel::showReadiness);
    connect(&session_, &DatasetComparisonSession::comparingChanged, this, &DatasetComparisonPanel::showComparing);
    connect(&session_, &DatasetComparisonSession::shownRunChanged, this, &DatasetComparisonPanel::showResult);
    connect(&session_, &DatasetComparisonSession::columnValuesChanged, this, &DatasetComparisonPanel::showResult);
    connect(&session_, &DatasetComparisonSession::historyChanged, this, [this] {
        // A stored run may be the one shown, changed since.
        showHistory();
        showResult();
    });
    // Initial paint, so the panel matches the session's current state before any signal has fired.
    showReadiness();
    showComparing();
    showResult();
    showHistory();
}

void DatasetComparisonPanel::showReadiness()
{
    // The session is ready exactly when it reports no selection issue; that one test drives the
    // text colour and the run button.
    const bool ready = !session_.selectionIssue();
    readiness_->setText(session_.readiness());
    // Text is dimmed to the placeholder colour while the choice cannot be compared.
    readiness_->setForegroundRole(ready ? QPalette::WindowText : QPalette::PlaceholderText);
    runButton_->setEnabled(ready);
}

void DatasetComparisonPanel::showComparing()
{
    const bool comparing = session_.isComparing();
    // The button that takes the other's place takes its focus too, so the keyboard is not lost.
    QPushButton* leaving = comparing ? runButton_ : cancelButton_;
    QPushButton* coming = comparing ? cancelButton_ : runButton_;
    // Read before any hiding, because hiding a focused button moves the focus away and the check
    // would then be false.
    const bool moveFocus = leaving->hasFocus();
    coming->setVisible(true);
    leaving->setVisible(false);
    // Readiness is repainted on every switch, so the run button's enabled state is set again
    // whenever it comes back.
    showReadiness();
    if (moveFocus)
        coming->setFocus(Qt::OtherFocusReason);

    const auto& progress = session_.progress();
    // Hidden only while the session has no progress; after a run ends the row keeps the last event
    // it was given.
    progressRow_->setVisible(progress.has_value());
    if (!progress)
        return;
    progressTitle_->setText(QString::fromStdString(progress->message));
    // Rounded to the nearest step: 0.157 × 1000 gives 157.
    progressBar_->setValue(static_cast<int>(std::lround(progress->fraction * kProgressSteps)));
    // Floored, not rounded, so 0.157 reads "15 percent" and 0.996 reads 99; only a fraction of 1.0
    // reads 100.
    const int percent = static_cast<int>(std::floor(progress->fraction * 100));
    progressBar_->setAccessibleDescription(tr("%1 percent").arg(percent));
}

void DatasetComparisonPanel::showResult()
{
    // Rebuilt only when what it shows has changed, not on every save of a run in flight: the
    // user's place in it and the keyboard focus stay.
    const auto& shown = session_.shownRun();
    // Stays empty while no run is shown, so "no run" has its own key.
    QString key;
    if (shown) {
        const auto& column = session_.selectedColumn();
        // The values' state counts only where the column form can apply; asking for it starts reading.
        const bool columnForm = column && session_.comparedVersions(*shown);
        // The key joins the run id, its status, '+' or '-' for whether it has result data, the
        // chosen column, '|' and the column values' state number, or -1 when the column form does
        // not apply; a change in any part forces a rebuild.
        key = shown->id().toString() + shown->status() + (shown->resultData() ? u'+' : u'-')
            + column.value_or(QString()) + u'|'
            + QString::number(columnForm ? static_cast<int>(session_.columnValues(*shown, *column).state) : -1);
    }
    // Same key and a widget already present: nothing changes. With no widget the method goes on,
    // because a run without a widget (e.g. one still running) must be checked again.
    if (result_ && key == shownKey_)
        return;
    shownKey_ = key;
    // The widget may be the sender of what led here (a column's button), so it goes later.
    if (result_) {
        // Hidden at once so it leaves the screen now, even though the object is only deleted
        // later.
        result_->hide();
        result_->deleteLater();
        result_ = nullptr;
    }
    const auto& run = session_.shownRun();
    if (!run)
        return;

    std::optional<DatasetComparisonResultModel> result;
    if (const std::optional<QByteArray> data = run->resultData()) {
        try {
            // Parsed from the stored bytes; a parse that throws leaves result empty.
            result.emplace(std::string_view(data->constData(), data->size()));
        } catch (const std::exception&) {
            // A stored result that is no comparison is shown by the run's status alone.
        }
    }
    // Without a parsed result, only failed and cancelled runs get a label; a running run shows
    // nothing and result_ stays null.
    if (!result) {
        if (run->status() == AnalysisRunStatus::failed)
            result_ = warningLabel(tr("Comparison failed. Retry when ready."), this);
        else if (run->status() == AnalysisRunStatus::cancelled)
            result_ = warningLabel(tr("Comparison cancelled"), this);
    } else if (const auto& column = session_.selectedColumn(); column && session_.comparedVersions(*run)) {
        // The column form needs a chosen column and both compared versions; it takes the left and
        // right labels from the parsed result.
        auto* detail = new ComparisonColumnDetailView(*column, result->leftLabel, result->rightLabel,
                                                      session_.columnValues(*run, *column), this);
        // Going back to the summary clears the session's chosen column, so the next rebuild
        // produces the summary.
        connect(detail, &ComparisonColumnDetailView::summaryRequested, &session_,
                [this] { session_.selectColumn(std::nullopt); });
        result_ = detail;
    } else {
        // A parsed result with no applicable column form shows the summary, whose column buttons
        // choose a column in the session.
        auto* summary = new ComparisonSummaryView(*run, *result, this);
        connect(summary, &ComparisonSummaryView::columnChosen, &session_,
                [this](const QString& name) { session_.selectColumn(name); });
        result_ = summary;
    }
    if (result_)
        column_->insertWidget(column_->indexOf(history_), result_);
}

void DatasetComparisonPanel::showHistory()
{
    const int runs = historyModel_->rowCount();
    // The group is hidden with no runs; otherwise its title carries the count, e.g. "Comparison
    // history (2)".
    history_->setVisible(runs > 0);
    history_->setTitle(tr("Comparison history (%1)").arg(runs));
}

} // namespace quillbrae
