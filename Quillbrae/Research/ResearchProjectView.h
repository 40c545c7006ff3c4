#pragma once

#include "Research/ResearchAnalysisController.h"
#include "Research/ResearchResultModel.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace quillbrae {

class StoreChangeNotifier;
class StoreContext;

// What the page needs of the window: the store, and the two screens of other features it shows,
// which the app supplies so that this folder does not depend on them.
struct ResearchProjectViewServices {
    // The window's; both must outlive the page and the analyses it starts.
    StoreContext& context;
    StoreChangeNotifier& changes;
    // The project's data workbench, placed under the summary; without one the page has none.
    std::function<QWidget*(std::shared_ptr<ResearchProject> project, QWidget* parent)> makeDataWorkbench;
    // Opens the visualization studio on a version over `window` and gives the sheet, which deletes
    // itself when closed.
    std::function<QDialog*(QWidget* window, std::shared_ptr<ResearchProject> project,
                           std::shared_ptr<DatasetVersionEntity> version)>
        openVisualizationStudio;
    // How the page's analyses reach the service; by default the service of this install tree.
    ResearchAnalysisController::Executor execute;
};

// The page of one research project: its name, the summary of what it holds, its data, the table
// of its citation scope (narrowed by what the user picked in the analysis result), the progress of
// a running analysis and the latest analysis with the earlier ones. Every section is built again
// from the store after each change of the store or of the analysis; only the selection, the open
// studio, the alert and which groups are expanded are kept. Main thread only.
class ResearchProjectView final : public QWidget {
    Q_OBJECT

public:
    ResearchProjectView(std::shared_ptr<ResearchProject> project, ResearchProjectViewServices services,
                        QWidget* parent = nullptr);
    ~ResearchProjectView() override;

    ResearchAnalysisController& analysis() { return analysis_; }
    const std::optional<ResearchResultModel::Selection>& resultSelection() const { return resultSelection_; }
    void setResultSelection(std::optional<ResearchResultModel::Selection> selection);
    const std::shared_ptr<DatasetVersionEntity>& visualizationVersion() const { return visualizationVersion_; }

    QLineEdit& nameField() const { return *nameField_; }
    // "Analyze Citations" or, while an analysis runs, "Cancel".
    QPushButton& analyzeButton() const { return *analyzeButton_; }
    QToolButton& actionsButton() const { return *actionsButton_; }
    // The citation table, null while the scope is empty.
    QTableWidget* table() const { return table_; }
    // The alert while it is shown; null otherwise.
    QMessageBox* alert() const { return alert_; }

    // Builds every section again from the store; the page does so itself after each change.
    void rebuild();

    // The text of the filter bar for a selection.
    static QString selectionTitle(const ResearchResultModel::Selection& selection);
    // A fraction as the whole percentage (truncated) with " percent".
    static QString percentText(double fraction);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void commitProjectName();
    void runAnalysis();
    void addAllAcceptedCitations();
    void removeFromProject(const QUuid& documentID);
    void showError(const QString& message);
    void openStudio(std::shared_ptr<DatasetVersionEntity> version);
    void scheduleRebuild();
    std::vector<std::shared_ptr<DocumentEntity>> acceptedScope();

    QWidget* makeSummary();
    void addCitationSection(QVBoxLayout& column, const std::vector<std::shared_ptr<DocumentEntity>>& scope);
    QWidget* makeFilterBar();
    QTableWidget* makeTable(const std::vector<std::shared_ptr<DocumentEntity>>& documents);
    QWidget* makeLiveBar();
    QWidget* makeAnalysisSection();
    QWidget* makeLatestHeader(const AnalysisRunEntity& run);
    QWidget* makeResultBlock(const AnalysisRunEntity& run, const ResearchResultModel& result);
    QWidget* makeCompletenessRow(const ResearchResultModel& result);
    QWidget* makeDistributionBlock(const QString& field, const QStringList& values);
    QWidget* makeMetadataGrid(const AnalysisRunEntity& run, const ResearchResultModel& result);
    QWidget* makeDisclosure(const QString& title, QWidget* content, bool& expanded);

    std::shared_ptr<ResearchProject> project_;
    ResearchProjectViewServices services_;
    ResearchAnalysisController analysis_;
    std::optional<ResearchResultModel::Selection> resultSelection_;
    std::shared_ptr<DatasetVersionEntity> visualizationVersion_;
    bool previousExpanded_ = false;
    bool metadataExpanded_ = false;
    bool rebuildScheduled_ = false;

    QLineEdit* nameField_ = nullptr;
    QPushButton* analyzeButton_ = nullptr;
    QToolButton* actionsButton_ = nullptr;
    QWidget* workbench_ = nullptr;
    // The sections built again, above and below the workbench; the header and the workbench stay.
    QVBoxLayout* summaryHolder_ = nullptr;
    QVBoxLayout* sectionsHolder_ = nullptr;
    QTableWidget* table_ = nullptr;
    QMessageBox* alert_ = nullptr;
};

} // namespace quillbrae
