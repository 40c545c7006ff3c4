/*
 * Tests a DataVisualizeWorkspaceView shown full size in an active window over a temporary store,
 * checking its sidebar rows, its overview and its project page against the navigation model's data
 * destination. Tests add projects first and only then call placeView, so the view's first fill
 * already sees them. Later changes saved to the store reach the view through the store's change
 * notifier, which is why each change is followed by settle(). rows() is the main way to check
 * selection, and storedProjects() reads back through a fresh context to see only what was really
 * written.
 */
#include "DataWorkbench/DataVisualizeWorkspaceView.h"

#include "DataWorkbench/DataVisualizeOverview.h"
#include "Foundation/AppSettings.h"
#include "Research/ResearchProjectView.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/ProjectDocumentMembership.h"
#include "ResearchEntities/ResearchProjectDeletion.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "Store/StoreContext.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include "TemporaryAppStore.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Destination = DataVisualizeWorkspaceDestination;

// The workspace in a window of its own, on a temporary store.
class DataVisualizeWorkspaceViewTest : public ::testing::Test {
protected:
    // The window has to be active before any test sends it keys, as the Ctrl+Shift+N shortcut test
    // does; a failed assert here ends the test before its body runs.
    void SetUp() override
    {
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    StoreContext& context() { return store.context(); }

    void placeView()
    {
        // The window is the view's parent and so owns it; `view` is a QPointer so that it reads
        // null rather than dangling if the view goes first.
        view = new DataVisualizeWorkspaceView(settings, navigation, context(), store.store().changeNotifier(), &window);
        view->resize(window.size());
        view->show();
        // One round of events lets the view lay out and fill its sidebar before the first check.
        QCoreApplication::processEvents();
    }

    // A saved project created the given minutes after a fixed start.
    std::shared_ptr<ResearchProject> addProject(const QString& name, int minute, bool archived = false)
    {
        auto project = std::make_shared<ResearchProject>(name);
        // The creation time orders the rows: minute 2 gives start plus 120 seconds, so that
        // project sorts after one made at minute 1.
        project->setCreatedAt(start.addSecs(60 * minute));
        if (archived)
            project->setArchivedAt(start);
        context().insert(project);
        // Saved before returning, so a view placed afterwards finds the project in the store.
        context().save();
        return project;
    }

    // The titles of the selectable rows, in order, with "*" before the selected one.
    QStringList rows() const
    {
        QStringList titles;
        for (int index = 0; index < view->sidebar().count(); ++index) {
            const QListWidgetItem* item = view->sidebar().item(index);
            // Section headers such as "Data & Visualize" and "Projects" are not selectable, so
            // they are left out of the list.
            if (item->flags() & Qt::ItemIsSelectable)
                titles.append((item->isSelected() ? "*" : "") + item->text());
        }
        return titles;
    }

    // Lets the store's change reach the project list.
    static void settle()
    {
        // A fixed number of rounds, not a wait on a condition, so a test that expects nothing to
        // change still moves on.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    void clickRow(QListWidgetItem* row)
    {
        // In a void helper a failed ASSERT only returns from the helper; the calling test keeps
        // running.
        ASSERT_NE(row, nullptr);
        QListWidget& list = view->sidebar();
        // The click lands at the row's centre in viewport coordinates, so the row must be scrolled
        // into view.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(row).center());
    }

    std::size_t storedProjects()
    {
        // Each call replaces `reader` with a new context, so the count covers saved projects only
        // and never the fixture context's unsaved changes.
        reader = store.freshContext();
        return reader->fetchAll<ResearchProject>().size();
    }

    // Member order matters: `defaults` puts its INI file in the store's folder, so `store` must be
    // built first. Destruction runs in reverse, so the window, and with it the view, goes before
    // the store.
    testing::TemporaryAppStore store;
    QSettings defaults{QString::fromStdString((store.folder() / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    WorkbenchNavigationModel navigation;
    // A day in the past, so minute offsets from it never reach the present.
    QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    QWidget window;
    QPointer<DataVisualizeWorkspaceView> view;
    std::unique_ptr<StoreContext> reader;
};

TEST_F(DataVisualizeWorkspaceViewTest, AnEmptyStoreShowsTheOverviewAndItsRoad)
{
    placeView();
    EXPECT_EQ(rows(), QStringList({"*Overview"}));
    // Row 0 is the "Data & Visualize" header, row 1 is Overview and row 2 is the "Projects"
    // header.
    EXPECT_EQ(view->sidebar().item(0)->text(), "Data & Visualize");
    EXPECT_FALSE(view->sidebar().item(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(view->sidebar().item(2)->text(), "Projects");
    EXPECT_TRUE(view->sidebarNewProjectButton().isVisible());
    EXPECT_EQ(view->sidebarNewProjectButton().text(), "New Data Project");

    DataVisualizeOverview& overview = view->overview();
    EXPECT_TRUE(overview.isVisible());
    EXPECT_EQ(view->projectPage(), nullptr);
    EXPECT_EQ(overview.titleLabel().text(), "Data & Visualize");
    EXPECT_EQ(overview.countLabel().text(), "No projects yet");
    // This is the shortcut that ANewProjectIsAddedLastSelectedAndOpened sends to the window.
    EXPECT_EQ(overview.newProjectButton().shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    QStringList cards;
    for (QWidget* card : overview.stageCards())
        cards.append(card->accessibleName());
    EXPECT_EQ(cards,
              QStringList({"Review. Preview up to 50 rows and 12 columns before accepting an import.",
                           "Analyze. Profile and compare accepted CSV or row-oriented JSON locally.",
                           "Visualize. Build bar, line, scatter, heatmap, treemap, and network views.",
                           "Export. Save SVG, PNG, PDF, or self-contained HTML with provenance."}));
    for (QWidget* card : overview.stageCards()) {
        // These minimum sizes hold for the 1200 by 800 window set up in SetUp.
        EXPECT_GE(card->height(), 150);
        EXPECT_GE(card->width(), 220);
    }
    EXPECT_EQ(overview.boundaryBox().title(), "Current boundary");
}

TEST_F(DataVisualizeWorkspaceViewTest, TheCountNamesTheActiveProjects)
{
    EXPECT_EQ(DataVisualizeOverview::countText(0), "No projects yet");
    EXPECT_EQ(DataVisualizeOverview::countText(1), "1 active project");
    EXPECT_EQ(DataVisualizeOverview::countText(2), "2 active projects");
    // No thousands separator: 1200 is written as digits only.
    EXPECT_EQ(DataVisualizeOverview::countText(1200), "1200 active projects");

    addProject("Sleep", 2);
    addProject("", 1);
    // The projects are made at minutes 2, 1 and 0. The archived one gets no row and does not
    // count, and the unnamed one (minute 1) sorts before Sleep (minute 2).
    addProject("Old", 0, /*archived=*/true);
    placeView();
    EXPECT_EQ(rows(), QStringList({"*Overview", "", "Sleep"})) << "oldest first, an empty name as it is";
    EXPECT_EQ(view->overview().countLabel().text(), "2 active projects");
}

TEST_F(DataVisualizeWorkspaceViewTest, ARowClickedSetsTheDestinationAndTheDetailFollows)
{
    const auto sleep = addProject("Sleep", 0);
    const auto diet = addProject("Diet", 1);
    placeView();
    // The spy counts destination changes; the two clicks below should make exactly 2.
    QSignalSpy changes(&navigation, &WorkbenchNavigationModel::dataDestinationChanged);

    clickRow(view->projectRow(diet->id()));
    EXPECT_EQ(navigation.dataDestination(), Destination::project(diet->id()));
    EXPECT_EQ(rows(), QStringList({"Overview", "Sleep", "*Diet"}));
    ASSERT_NE(view->projectPage(), nullptr);
    EXPECT_EQ(view->projectPage()->nameField().text(), "Diet");
    EXPECT_FALSE(view->overview().isVisible());

    clickRow(view->overviewRow());
    EXPECT_EQ(navigation.dataDestination(), Destination::overview());
    EXPECT_EQ(view->projectPage(), nullptr);
    EXPECT_TRUE(view->overview().isVisible());
    EXPECT_EQ(changes.count(), 2);
    // Clicking a row moves the data destination but leaves the selected workspace unset, unlike
    // creating a project.
    EXPECT_EQ(navigation.selectedWorkspace(), std::nullopt) << "selecting does not choose the workspace";

    // The destination set elsewhere (the shell, on its way back to this workspace) is shown.
    navigation.setDataDestination(Destination::project(sleep->id()));
    // No settle is needed: setting the destination on the model updates the view before the call
    // returns.
    EXPECT_EQ(rows(), QStringList({"Overview", "*Sleep", "Diet"}));
    EXPECT_EQ(view->projectPage()->nameField().text(), "Sleep");
}

TEST_F(DataVisualizeWorkspaceViewTest, ANewProjectIsAddedLastSelectedAndOpened)
{
    addProject("Sleep", 0);
    placeView();
    // The key goes to the window, not to the view, so the shortcut must take effect from there.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->projectPage() != nullptr; }, 2000));
    ASSERT_EQ(navigation.dataDestination().kind(), Destination::Kind::project);
    // Creating a project also selects this workspace, which clicking a row does not.
    EXPECT_EQ(navigation.selectedWorkspace(), WorkbenchWorkspace::dataVisualize);
    EXPECT_EQ(rows(), QStringList({"Overview", "Sleep", "*Untitled Data Project"}));
    EXPECT_EQ(view->projectPage()->nameField().text(), "Untitled Data Project");

    view->sidebarNewProjectButton().click();
    settle();
    // A second project with the same default name gets a row of its own, and the newer one is
    // selected; the store then holds Sleep plus the two new projects.
    EXPECT_EQ(rows(), QStringList({"Overview", "Sleep", "Untitled Data Project", "*Untitled Data Project"}));
    EXPECT_EQ(storedProjects(), 3u);
}

TEST_F(DataVisualizeWorkspaceViewTest, ArchivingOrDeletingTheShownProjectReturnsToTheOverview)
{
    const auto sleep = addProject("Sleep", 0);
    const auto diet = addProject("Diet", 1);
    // Taken before any change so the check below can show that archiving leaves updatedAt alone.
    const QDateTime updated = diet->updatedAt();
    placeView();
    clickRow(view->projectRow(diet->id()));

    // Another project: the destination stays.
    view->archive(sleep);
    settle();
    EXPECT_EQ(navigation.dataDestination(), Destination::project(diet->id()));
    // The archived project drops out, while the shown project stays selected with its page open.
    EXPECT_EQ(rows(), QStringList({"Overview", "*Diet"}));
    EXPECT_NE(view->projectPage(), nullptr);

    view->archive(diet);
    settle();
    EXPECT_TRUE(diet->archivedAt().has_value());
    EXPECT_EQ(diet->updatedAt(), updated);
    // Archiving the shown project sends the destination back to the overview and leaves no active
    // projects.
    EXPECT_EQ(navigation.dataDestination(), Destination::overview());
    EXPECT_EQ(rows(), QStringList({"*Overview"}));
    EXPECT_EQ(view->projectPage(), nullptr);
    EXPECT_EQ(view->overview().countLabel().text(), "No projects yet");
}

TEST_F(DataVisualizeWorkspaceViewTest, ADestinationWhoseProjectIsNotActiveShowsTheOverviewWithNoRowSelected)
{
    const auto sleep = addProject("Sleep", 0);
    placeView();
    navigation.setDataDestination(Destination::project(sleep->id()));
    // Archived by another view.
    sleep->setArchivedAt(QDateTime::currentDateTimeUtc());
    context().save();
    settle();
    // Overview has no "*": the view shows the overview without selecting it, since the destination
    // still names a project.
    EXPECT_EQ(rows(), QStringList({"Overview"}));
    EXPECT_TRUE(view->overview().isVisible());
    EXPECT_EQ(navigation.dataDestination(), Destination::project(sleep->id())) << "the destination is left as it is";

    // An id no project has is handled the same as an archived project.
    navigation.setDataDestination(Destination::project(QUuid::createUuid()));
    EXPECT_EQ(rows(), QStringList({"Overview"}));
    EXPECT_TRUE(view->overview().isVisible());
}

TEST_F(DataVisualizeWorkspaceViewTest, DeleteAsksFirstAndTakesWhatTheProjectHolds)
{
    const auto sleep = addProject("Sleep", 0);
    const auto other = addProject("Other", 1);
    const auto dataset = std::make_shared<DatasetEntity>(sleep, "Sleep table", DatasetOrigin::imported);
    const auto version = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
    const auto run = std::make_shared<AnalysisRunEntity>(version, "scope");
    const auto visualization = std::make_shared<VisualizationSpecEntity>(sleep, "Chart", QByteArray("{}"));
    const auto membership = std::make_shared<ProjectDocumentMembership>(sleep->id(), QUuid::createUuid());
    const auto otherDataset = std::make_shared<DatasetEntity>(other, "Other table", DatasetOrigin::imported);
    const auto otherVersion = std::make_shared<DatasetVersionEntity>(otherDataset, 1, "scope");
    // Sleep holds a dataset, its version, a run, a visualization and a membership, and Other holds
    // a dataset and version; the holdings check confirms all five of Sleep's kinds are stored
    // before the view is placed.
    for (const std::shared_ptr<PersistentObject>& object :
         std::initializer_list<std::shared_ptr<PersistentObject>>{run, visualization, membership, otherVersion})
        context().insert(object);
    context().save();
    EXPECT_EQ(researchProjectHoldings(*sleep, context()),
              (ResearchProjectHoldings{
                  .datasets = 1, .versions = 1, .analysisRuns = 1, .visualizations = 1, .memberships = 1}));
    placeView();
    clickRow(view->projectRow(sleep->id()));

    // The menu is owned by the test and is destroyed when the test ends.
    std::unique_ptr<QMenu> menu(view->makeProjectMenu(sleep));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Archive");
    EXPECT_EQ(menu->actions()[1]->text(), "Delete…");
    menu->actions()[1]->trigger();
    // Triggering Delete does not delete anything; it only opens the confirmation, which the view
    // exposes for the test.
    QMessageBox* confirmation = view->deleteConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), "Delete “Sleep”?");
    EXPECT_TRUE(
        confirmation->informativeText().contains("1 dataset with 1 version, 1 analysis and 1 saved visualization"))
        << confirmation->informativeText().toStdString();

    // Cancel keeps everything.
    confirmation->button(QMessageBox::Cancel)->click();
    settle();
    // Both projects are still stored after the cancel, and the destination still names Sleep.
    EXPECT_EQ(storedProjects(), 2u);
    EXPECT_EQ(navigation.dataDestination(), Destination::project(sleep->id()));

    menu->actions()[1]->trigger();
    for (QAbstractButton* button : view->deleteConfirmation()->buttons()) {
        // The confirming button is found by its text and clicked.
        if (button->text() == "Delete")
            button->click();
    }
    settle();
    EXPECT_EQ(navigation.dataDestination(), Destination::overview());
    EXPECT_EQ(rows(), QStringList({"*Overview", "Other"}));
    reader = store.freshContext();
    EXPECT_EQ(reader->fetchAll<ResearchProject>().size(), 1u);
    // Only Sleep's holdings go: Other's dataset and version stay, while the run, visualization and
    // membership, all Sleep's, are gone.
    EXPECT_EQ(reader->fetchAll<DatasetEntity>().size(), 1u) << "the other project's dataset stays";
    EXPECT_EQ(reader->fetchAll<DatasetVersionEntity>().size(), 1u);
    EXPECT_TRUE(reader->fetchAll<AnalysisRunEntity>().empty());
    EXPECT_TRUE(reader->fetchAll<VisualizationSpecEntity>().empty());
    EXPECT_TRUE(reader->fetchAll<ProjectDocumentMembership>().empty());
}

TEST_F(DataVisualizeWorkspaceViewTest, AFailedSaveIsRolledBackAndToldInTheAlert)
{
    const auto sleep = addProject("Sleep", 0);
    placeView();
    clickRow(view->projectRow(sleep->id()));
    // From here on every save to the store fails.
    store.refuseWrites(true);

    view->overview().newProjectButton().click();
    settle();
    QMessageBox* alert = view->errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Couldn’t update the data project");
    EXPECT_EQ(alert->text(), "Quillbrae couldn't save its data store.");
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text(), "OK");
    EXPECT_EQ(view->persistenceError(), "Quillbrae couldn't save its data store.");
    EXPECT_EQ(rows(), QStringList({"Overview", "*Sleep"}));
    EXPECT_EQ(navigation.dataDestination(), Destination::project(sleep->id()));
    // The failed creation leaves nothing pending in the context, so no unsaved project lingers for
    // a later save to write.
    EXPECT_FALSE(context().hasChanges());
    // Dismissing the alert clears the stored error message.
    alert->buttons()[0]->click();
    EXPECT_EQ(view->persistenceError(), std::nullopt);

    view->archive(sleep);
    settle();
    EXPECT_FALSE(sleep->archivedAt().has_value()) << "rolled back";
    EXPECT_EQ(rows(), QStringList({"Overview", "*Sleep"}));
    ASSERT_NE(view->errorAlert(), nullptr);
    // Escape dismisses the alert just as OK does.
    QTest::keyClick(view->errorAlert(), Qt::Key_Escape);
    EXPECT_EQ(view->persistenceError(), std::nullopt);

    // Called directly, with no confirmation; the refused save leaves the row, the destination and
    // the stored project as they were.
    view->deleteProject(sleep);
    settle();
    EXPECT_EQ(rows(), QStringList({"Overview", "*Sleep"}));
    EXPECT_EQ(navigation.dataDestination(), Destination::project(sleep->id()));
    store.refuseWrites(false);
    EXPECT_EQ(storedProjects(), 1u);
}

} // namespace
} // namespace quillbrae
