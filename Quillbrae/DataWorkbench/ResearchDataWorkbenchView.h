#pragma once

#include "DataWorkbench/ResearchDataWorkbenchModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <map>
#include <memory>

class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace quillbrae {

class AcceptedVersionsModel;
class AppSettings;
class CandidateReviewCard;
class DatasetComparisonPanel;
class DatasetProfilePanel;
class DisclosureGroup;
class EvidenceSection;
class ResearchProject;
class StoreChangeNotifier;
class StoreContext;
class TabularImportProgressRow;
class SavedVisualizationsModel;
class StudyTextRow;
class TabularImportReviewGroup;
class VisualizationRenameDialog;
class VisualizationStudioSheet;
class WorkbenchListView;

// The data workbench of one research project, as its page shows it: a collapsible group "Study
// data" that gathers, in one column, the project's study text and evidence with the import of a
// table and its review, and below them the project's data. Every control is reached with the
// keyboard; failures are told in one alert titled "Study data".
//
// The view shows its model and keeps no state of its own. Taken off the page (hidden by its page,
// not by the window being minimised), it ends the import in flight.
class ResearchDataWorkbenchView final : public QWidget {
    Q_OBJECT

public:
    // The settings, the context and the notifier are the window's and must outlive the view and the
    // runs it starts. Without a `choose` among the services, files are chosen in an open panel over
    // this view.
    ResearchDataWorkbenchView(std::shared_ptr<ResearchProject> project, AppSettings& settings, StoreContext& context,
                              StoreChangeNotifier& changes, ResearchDataWorkbenchModel::Services services = {},
                              QWidget* parent = nullptr);

    ResearchDataWorkbenchModel& model() const { return *model_; }

    DisclosureGroup& group() const { return *group_; }
    // One row per accepted document of the project, with its study text.
    QList<StudyTextRow*> studyRows() const;
    // Why discovery cannot run yet; shown while the workflow has a reason.
    QWidget& discoveryNotice() const { return *discoveryNotice_; }
    QLabel& discoveryNoticeText() const { return *discoveryNoticeText_; }
    // The evidence block, present while a study document has current study text; null otherwise.
    EvidenceSection* evidenceSection() const { return evidenceSection_; }
    QPushButton& importButton() const { return *importButton_; }
    QPushButton& cancelImportButton() const { return *cancelImportButton_; }
    QPushButton& discoverButton() const { return *discoverButton_; }
    // Present while an import runs.
    TabularImportProgressRow& progressRow() const { return *progressRow_; }
    // Present while a preview is under review.
    TabularImportReviewGroup& reviewGroup() const { return *reviewGroup_; }
    // The message alert while it is shown; null otherwise.
    QMessageBox* alert() const { return alert_; }

    // One review card per current table or figure candidate of the project, by page; no heading.
    QWidget& candidatesSection() const { return *candidatesSection_; }
    QList<CandidateReviewCard*> candidateCards() const;

    // "Accepted datasets": its heading, the list of accepted versions, the profile of the version
    // chosen in it, and the comparison panel; present while the project has accepted versions.
    QWidget& acceptedSection() const { return *acceptedSection_; }
    WorkbenchListView& acceptedList() const { return *acceptedList_; }
    AcceptedVersionsModel& acceptedModel() const { return *acceptedModel_; }
    DatasetProfilePanel& profilePanel() const { return *profilePanel_; }
    DatasetComparisonPanel& comparisonPanel() const { return *comparisonPanel_; }
    // "Saved visualizations": present while the project has saved visualizations that can be shown.
    QWidget& savedSection() const { return *savedSection_; }
    WorkbenchListView& savedList() const { return *savedList_; }
    SavedVisualizationsModel& savedModel() const { return *savedModel_; }
    // The menu of a saved visualization's More button: Duplicate and Rename. The caller shows it;
    // it is deleted once closed.
    QMenu* moreMenu(int row);
    // The studio while it is open; null otherwise.
    VisualizationStudioSheet* studio() const;
    // The rename alert while it is open; null otherwise.
    VisualizationRenameDialog* renameDialog() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeContent();
    QWidget* makeDiscoveryNotice();
    void showStudyText();
    void showWorkflow();
    QWidget* makeActionRow();
    void showImport();
    void showPreview();
    void showMessage();
    QWidget* makeCandidatesSection();
    void showCandidates();
    QWidget* makeAcceptedSection();
    QWidget* makeSavedSection();
    QWidget* makeLoadingRow();
    void showLoading();
    void showAcceptedVersions();
    void showSavedVisualizations();
    void showStudio();
    void showRename();

    ResearchDataWorkbenchModel* model_;
    DisclosureGroup* group_;
    QVBoxLayout* studyRows_ = nullptr;
    std::map<QUuid, StudyTextRow*> rowsByDocument_;
    QWidget* discoveryNotice_ = nullptr;
    QLabel* discoveryNoticeText_ = nullptr;
    QVBoxLayout* evidenceHolder_ = nullptr;
    EvidenceSection* evidenceSection_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* cancelImportButton_ = nullptr;
    QPushButton* discoverButton_ = nullptr;
    TabularImportProgressRow* progressRow_ = nullptr;
    TabularImportReviewGroup* reviewGroup_ = nullptr;
    QMessageBox* alert_ = nullptr;
    QWidget* candidatesSection_ = nullptr;
    QVBoxLayout* candidateCards_ = nullptr;
    // The cards shown, by candidate; a card stays while its candidate is listed, with its fields.
    std::map<QUuid, CandidateReviewCard*> cardsByCandidate_;
    QWidget* loadingRow_ = nullptr;
    QWidget* acceptedSection_ = nullptr;
    AcceptedVersionsModel* acceptedModel_ = nullptr;
    WorkbenchListView* acceptedList_ = nullptr;
    DatasetProfilePanel* profilePanel_ = nullptr;
    DatasetComparisonPanel* comparisonPanel_ = nullptr;
    QWidget* savedSection_ = nullptr;
    SavedVisualizationsModel* savedModel_ = nullptr;
    WorkbenchListView* savedList_ = nullptr;
    QPointer<VisualizationStudioSheet> studio_;
    QPointer<VisualizationRenameDialog> renameDialog_;
};

} // namespace quillbrae
