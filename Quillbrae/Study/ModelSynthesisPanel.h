#pragma once

#include "Study/ModelSynthesisModel.h"

#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>

class QLabel;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace quillbrae {

class SynthesisHistoryModel;

// "Model synthesis": shows a ModelSynthesisModel. The question field, the provider in use, "Review
// and Run" with its progress and Cancel, the error line and the history of the project's runs with
// the chosen run's result, links to its excerpts, error and retry. The consent sheet is open while
// the model holds a preparation for review; the excerpt sheet while it has an excerpt chosen.
//
// Main thread only. The context, the settings and the workflow must outlive the panel; a run in
// flight when the panel is hidden or goes away is cancelled and still recorded.
class ModelSynthesisPanel final : public QGroupBox {
    Q_OBJECT

public:
    // The host's project, its shared settings, its study workflow and the window's store context.
    ModelSynthesisPanel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                        StudyWorkflowController& workflow, StoreContext& context, QWidget* parent = nullptr);
    ModelSynthesisPanel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                        StudyWorkflowController& workflow, StoreContext& context,
                        ModelSynthesisModel::Services services, QWidget* parent = nullptr);
    // Cancels the run in flight, which still ends its record.
    ~ModelSynthesisPanel() override;

    ModelSynthesisModel& model() const { return *model_; }

    // -- Widgets, for the host's layout and for tests --

    QPlainTextEdit& questionField() const { return *questionField_; }
    QLabel& providerLabel() const { return *providerLabel_; }
    QLabel& unavailableLabel() const { return *unavailableLabel_; }
    QPushButton& reviewButton() const { return *reviewButton_; }
    QPushButton& cancelButton() const { return *cancelButton_; }
    QProgressBar& progressIndicator() const { return *progress_; }
    QLabel& errorLabel() const { return *errorLabel_; }
    QToolButton& historyToggle() const { return *historyToggle_; }
    // The list of the project's runs and, below it, the run chosen in it: its result with the
    // links to its excerpts, its error and its retry.
    QWidget& historyContent() const { return *historyContent_; }
    QListView& historyList() const { return *historyList_; }
    SynthesisHistoryModel& historyModel() const { return *historyModel_; }
    QWidget& runDetail() const { return *historyDetail_; }
    // The open consent sheet and excerpt sheet; null while closed.
    QDialog* consentSheet() const { return consentSheet_; }
    QDialog* excerptSheet() const { return excerptSheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeQuestionField();
    QWidget* makeProviderRow();
    QWidget* makeActionRow();
    QWidget* makeErrorRow();
    QWidget* makeHistory();
    // The list of runs and the chosen run's detail, shown while the history is expanded.
    QWidget* makeHistoryContent();
    void connectModel();

    void showState();
    void showHistory();
    void showRunDetail();
    void addResult(const SynthesisRunEntity& run);
    void addRetry(const SynthesisRunEntity& run, const std::optional<QString>& reason);
    void showConsentSheet();
    void showExcerptSheet();

    ModelSynthesisModel* model_;

    QPlainTextEdit* questionField_;
    QLabel* providerLabel_;
    QLabel* providerSymbol_;
    QWidget* providerRow_;
    QLabel* unavailableLabel_;
    QWidget* actionRow_;
    QPushButton* reviewButton_;
    QPushButton* cancelButton_;
    QProgressBar* progress_;
    QWidget* errorRow_;
    QLabel* errorLabel_;
    QWidget* history_;
    QToolButton* historyToggle_;
    QWidget* historyContent_;
    SynthesisHistoryModel* historyModel_;
    QListView* historyList_;
    QWidget* historyDetail_;
    QVBoxLayout* historyDetailRows_;
    // The run whose detail shows: the newest at first, the one being made while a run starts, else
    // the one the user chose.
    std::optional<QUuid> selectedRunID_;
    QPointer<QDialog> consentSheet_;
    QPointer<QDialog> excerptSheet_;
};

} // namespace quillbrae
