#pragma once

#include "MainWindow/SidebarSelection.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace quillbrae {

class AppModel;
class AppSettings;
class BatchEntity;
class ClassicDetailScreens;
class DocumentEntity;
class LocalAnalysisCalls;
class ObjectStoreError;
class ResearchProject;
class StoreChangeNotifier;
class StoreContext;
class WelcomeSheet;
template <class T>
class LiveStoreQuery;
template <class T, class V>
class LiveStoreCount;

// The classic main window's content: a sidebar of batches, the four library rows, the active
// research projects and Settings, beside a detail pane that shows the screen of the selected row.
// It presents the welcome sheet until the welcome is done, and, when
// "QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE" is "1", checks the local-analysis service each time it is
// shown and says the outcome in a banner at its top. Each instance has its own selection and its
// own application model. Main thread only.
class RootView final : public QWidget {
    Q_OBJECT

public:
    // `settings`, `context`, `changes` and `localAnalysis` must outlive the view; it owns `appModel`
    // and `screens`.
    RootView(AppSettings& settings, StoreContext& context, StoreChangeNotifier& changes,
             LocalAnalysisCalls& localAnalysis, std::unique_ptr<AppModel> appModel,
             std::unique_ptr<ClassicDetailScreens> screens, QWidget* parent = nullptr);
    ~RootView() override;

    const std::optional<SidebarSelection>& selection() const { return selection_; }
    void setSelection(std::optional<SidebarSelection> selection);

    // Makes an "Untitled Project", saves it and opens its page.
    void createProject();
    void archiveProject(const QUuid& id);
    // Asks first; the project owns nothing, so nothing else is deleted with it.
    void confirmDeleteProject(const QUuid& id);

    // The self-test's outcome; empty until a run has ended.
    const QString& localAnalysisAcceptance() const { return localAnalysisAcceptance_; }
    QWidget* detail() const { return detail_; }

signals:
    void selectionChanged();
    // A self-test run ended and its outcome is shown.
    void localAnalysisAcceptanceChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The window's sections; the banner floats over the top of the split and is placed on resize.
    QWidget* sidebarSection();
    QLayout* sidebarHeader(QWidget& sidebarPane);
    QTreeWidget* sidebarTree(QWidget& sidebarPane);
    QWidget* detailSection();
    QWidget* splitSection(QWidget* sidebarPane, QWidget* detailPane);
    void bannerSection();

    void rebuildSidebar();
    void updateReviewBadge();
    void selectCurrentRow();
    void rowChosen(QTreeWidgetItem* item);
    void showProjectMenu(const QPoint& position);
    void showDetail();
    void presentWelcome();
    void placeBanner();
    // Saves the context; on failure tells the user what was not saved.
    bool save(const QString& what);
    void showSaveFailure(const QString& what, const ObjectStoreError& failure);
    std::shared_ptr<ResearchProject> project(const QUuid& id) const;
    static bool keepsScreen(SidebarSelection::Kind kind);
    QWidget* makeScreen(SidebarSelection::Kind kind, const std::shared_ptr<BatchEntity>& batch,
                        const std::shared_ptr<ResearchProject>& shownProject);
    QCoro::Task<> runLocalAnalysisAcceptance();

    AppSettings& settings_;
    StoreContext& context_;
    LocalAnalysisCalls& localAnalysis_;
    std::unique_ptr<AppModel> appModel_;
    std::unique_ptr<ClassicDetailScreens> screens_;
    std::unique_ptr<LiveStoreQuery<BatchEntity>> batches_;
    // The documents waiting for review, for the review queue's badge.
    std::unique_ptr<LiveStoreCount<DocumentEntity, bool>> reviewCount_;
    std::unique_ptr<LiveStoreQuery<ResearchProject>> projects_;

    std::optional<SidebarSelection> selection_;
    // The object whose screen the detail pane shows, with the row kind: the pane is made again
    // only when this changes.
    std::optional<std::pair<SidebarSelection::Kind, std::shared_ptr<const void>>> shownTarget_;
    // The batch a scan has just handed over, whose screen starts its catalog lookups.
    std::shared_ptr<BatchEntity> justScanned_;
    QString localAnalysisAcceptance_;

    QTreeWidget* sidebar_;
    std::vector<std::pair<QTreeWidgetItem*, SidebarSelection>> rows_;
    QTreeWidgetItem* reviewQueueRow_ = nullptr;
    QVBoxLayout* detailLayout_;
    QWidget* detail_ = nullptr;
    // The screens kept while another shows, by row kind; the detail pane owns them.
    std::map<SidebarSelection::Kind, QWidget*> keptScreens_;
    QLabel* banner_;
    QPointer<WelcomeSheet> welcome_;
};

} // namespace quillbrae
