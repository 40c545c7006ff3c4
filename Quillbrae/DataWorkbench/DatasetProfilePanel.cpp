/*
 * Shows the local profile of the workbench model's profiled version as a group box holding a
 * status line, a progress bar and a table of column profiles. The constructor builds the widgets
 * and connects three model signals to showProfile. It also calls showProfile once, so the panel
 * starts in step with the model. Each call of showProfile reads everything again from the model:
 * it takes the version's latest profile run, decides whether it is running, completed or ended
 * otherwise, and decodes a completed run's stored result into a contract. The table model is
 * rebuilt only when the key of run, status and decode outcome changes.
 */
#include "DataWorkbench/DatasetProfilePanel.h"

#include "DataWorkbench/DatasetProfileTableModel.h"
#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "Research/AnalysisRunEnding.h"
#include "Research/DatasetComparisonController.h"

#include "Analysis/TalvikContractDecoder.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillbrae {
namespace {

// The bar's steps: fine enough that every whole percent shows.
constexpr int kProgressSteps = 1000;

} // namespace

DatasetProfilePanel::DatasetProfilePanel(ResearchDataWorkbenchModel& model, QWidget* parent)
    : QGroupBox(parent), model_(model)
{
    status_ = new QLabel(this);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    // With 1000 steps, a fraction of 0.4567 gives the bar 457 (lround of 456.7), while the percent
    // text floors it to 45.
    progress_->setRange(0, kProgressSteps);
    progress_->setAccessibleName(tr("Profile progress"));
    table_ = new QTableView(this);
    table_->setAccessibleName(tr("Profiled columns"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumHeight(160);
    table_->setMaximumHeight(320);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(status_);
    column->addWidget(progress_);
    column->addWidget(table_);

    // Any of these changes can swap the version or its run; showProfile reads all state fresh, so
    // it does not matter which signal fired or in what order.
    connect(&model_, &ResearchDataWorkbenchModel::runsChanged, this, &DatasetProfilePanel::showProfile);
    connect(&model_, &ResearchDataWorkbenchModel::profiledVersionChanged, this, &DatasetProfilePanel::showProfile);
    connect(&model_, &ResearchDataWorkbenchModel::acceptedVersionsChanged, this, &DatasetProfilePanel::showProfile);
    // Brings the new panel in line with the model at once, hiding it when no version is profiled.
    showProfile();
}

void DatasetProfilePanel::showProfile()
{
    const auto version = model_.profiledVersion();
    // With no version the panel hides and returns early; the child widgets keep whatever they last
    // showed.
    setVisible(version != nullptr);
    if (!version)
        return;
    const QString name = DatasetComparisonController::sideLabel(*version, tr("Dataset"));
    setTitle(tr("Profile of %1").arg(name));
    setAccessibleName(title());

    // A version with no entry gives a null run, which the later branches read as not profiled yet.
    const std::shared_ptr<AnalysisRunEntity> run = model_.latestProfileRuns().value(version->id());
    // Pending counts as running, so the bar shows before the first progress is saved.
    const bool running =
        run && (run->status() == AnalysisRunStatus::running || run->status() == AnalysisRunStatus::pending);

    progress_->setVisible(running);
    if (running) {
        // The clamp keeps stray progress in range: 1.2 shows a full bar and 100 percent, and −0.1
        // shows 0.
        const double fraction = std::clamp(run->progress(), 0.0, 1.0);
        progress_->setValue(int(std::lround(fraction * kProgressSteps)));
        // Flooring keeps the text from saying 100 before the run reaches 1.0: 0.999 reads 99
        // percent while the bar stands at 999.
        progress_->setAccessibleDescription(tr("%1 percent").arg(int(std::floor(fraction * 100))));
    }

    std::optional<TalvikContract> contract;
    // Only a completed run with result data is decoded; a decode exception leaves the contract
    // empty, and the completed-but-unreadable status text covers that case.
    if (run && run->status() == AnalysisRunStatus::completed && run->resultData()) {
        try {
            contract.emplace(TalvikContractDecoder::decode(run->resultData()->toStdString()));
        } catch (const std::exception&) {
            // A stored result that cannot be read is said so below.
        }
    }
    // Run id, status and '+' or '-' for the decode outcome; progress is not part of it, so
    // progress saves keep the same key and leave the table alone. No run gives an empty key.
    const QString key = run ? run->id().toString() + run->status() + (contract ? u'+' : u'-') : QString();
    // The new model goes into the view before the old one is deleted, so the view never holds a
    // deleted model; the first time, tableModel_ is null.
    if (contract && key != shownKey_) {
        auto* tableModel = new DatasetProfileTableModel(contract->columnProfiles(), QLocale(), table_);
        table_->setModel(tableModel);
        delete tableModel_;
        tableModel_ = tableModel;
        // Widths are fitted only after the new model's contents are in the view.
        table_->resizeColumnsToContents();
    }
    shownKey_ = key;
    // Without a contract the table hides but keeps its last model.
    table_->setVisible(contract.has_value());

    QString text;
    // Checked in order: no run, running, decoded, completed but unreadable, and finally cancelled
    // or any other ending.
    if (!run) {
        text = tr("Not profiled yet. Choose Analyze to profile this version on this computer.");
    } else if (running) {
        text = tr("Analyzing locally… %1 percent").arg(int(std::floor(std::clamp(run->progress(), 0.0, 1.0) * 100)));
    } else if (contract) {
        // Rows read as 0 when the contract has no descriptor or its row count is missing.
        const qint64 rows = contract->descriptor() ? contract->descriptor()->rowCount.value_or(0) : 0;
        text = tr("%1 rows · %2 columns · %3 %4")
                   .arg(QLocale().toString(rows))
                   .arg(contract->columnProfiles().size())
                   .arg(QString::fromStdString(contract->engine().name),
                        QString::fromStdString(contract->engine().version));
    } else if (run->status() == AnalysisRunStatus::completed) {
        text = tr("The stored profile could not be read. Choose Analyze to profile this version again.");
    } else {
        // Every status that reaches here other than cancelled is headed as failed; failureSentence
        // supplies the reason.
        const QString heading =
            run->status() == AnalysisRunStatus::cancelled ? tr("Profile cancelled.") : tr("Profile failed.");
        text = heading + u' ' + failureSentence(*run);
    }
    status_->setText(text);
    status_->setAccessibleName(text);
}

} // namespace quillbrae
