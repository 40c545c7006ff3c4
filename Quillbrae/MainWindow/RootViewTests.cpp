/*
 * Drives a real RootView over a temporary store with Google Test. Each test fills the store
 * through the fixture's context and saves, builds and shows the view with makeView, then acts
 * through the sidebar tree, the project menu or the buttons. It reads back the view's selection,
 * its detail pane and a fresh context of the store. Changes saved after the view exists reach its
 * live lists only after settle's short wait. The view sits in an optional so a case can reset it
 * and build another, and the self-test switch is cleared around every test so no case leaks it to
 * the next.
 */
#include "MainWindow/RootView.h"

#include "Foundation/AppModel.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FileDialogFolderChooser.h"
#include "Foundation/ScanPasses.h"
#include "MainWindow/WelcomeSheet.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include "ScriptedLocalAnalysis.h"
#include "StoreSummaryScreens.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <QPointer>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace quillbrae {
namespace {

using Kind = SidebarSelection::Kind;

// The window's model is only handed on; no test here scans.
class UnusedScanPasses final : public ScanPasses {
public:
    QCoro::Task<int> titlePass(StoreContext&, std::shared_ptr<BatchEntity>) override { co_return 0; }
};

// Members are destroyed in reverse order of declaration, so the view, declared last, goes first
// while the store, settings, service and chooser it holds by reference are still alive.
class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first so the self-test runs only in a case that sets the switch itself.
        qunsetenv("QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE");
        // Marks the welcome done so no sheet covers the window; the welcome test turns this off
        // again before making its view.
        settings.setHasCompletedWelcome(true);
    }
    // Cleared again so a value set by the self-test case cannot reach later tests in the same
    // process.
    void TearDown() override { qunsetenv("QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE"); }

    // Emplacing into the optional destroys any earlier view before the new one is built.
    RootView& makeView()
    {
        // The settings factory makes a bare widget named SettingsView, so the Settings row's
        // screen can be recognized by its object name.
        auto screens = std::make_unique<StoreSummaryScreens>(context(), store.store().changeNotifier(), [] {
            auto* settingsView = new QWidget;
            settingsView->setObjectName("SettingsView");
            return settingsView;
        });
        // The view gets its own AppModel built from the test's settings file, folder chooser and
        // scan passes, and takes ownership of the model and the screens.
        view.emplace(settings, context(), store.store().changeNotifier(), analysis,
                     std::make_unique<AppModel>(defaults, chooser, passes), std::move(screens));
        // A fixed size and a wait for exposure give the sidebar rows and the banner real geometry
        // before the test goes on.
        view->resize(900, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&*view));
        return *view;
    }

    StoreContext& context() { return store.context(); }
    QTreeWidget* sidebar() { return view->findChild<QTreeWidget*>("sidebar"); }

    QTreeWidgetItem* section(const QString& title)
    {
        // Without MatchRecursive only top-level items match, so this finds section headings; it
        // gives null unless exactly one matches.
        const auto found = sidebar()->findItems(title, Qt::MatchExactly, 0);
        return found.size() == 1 ? found.first() : nullptr;
    }

    // Column 0 of each child in order; a row that only carries a widget, such as the New Project
    // button, reads as an empty string.
    static QStringList rowTexts(QTreeWidgetItem* section)
    {
        QStringList texts;
        for (int i = 0; i < section->childCount(); ++i)
            texts << section->child(i)->text(0);
        return texts;
    }

    QTreeWidgetItem* row(const QString& text)
    {
        // Searches every level and takes the first match, so of two rows with the same text the
        // upper one is returned.
        const auto found = sidebar()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The heading of the detail pane's page.
    QString detailHeading()
    {
        auto* heading = view->detail()->findChild<QLabel*>("summaryHeading");
        // A screen without a summaryHeading label falls back to its object name, which is how the
        // settings widget reads as SettingsView.
        return heading ? heading->text() : view->detail()->objectName();
    }
    // Needs the shown screen to have a summaryBody label.
    QString detailBody() { return view->detail()->findChild<QLabel*>("summaryBody")->text(); }

    std::shared_ptr<BatchEntity> addBatch(const QString& name, const QDateTime& createdAt)
    {
        auto batch = std::make_shared<BatchEntity>(name, QByteArray(), QByteArray());
        // The sidebar orders batches by creation time, so each test sets it explicitly.
        batch->setCreatedAt(createdAt);
        context().insert(batch);
        return batch;
    }

    std::shared_ptr<DocumentEntity> addDocument(const std::shared_ptr<BatchEntity>& batch, bool needsReview)
    {
        // Only the batch and the review flag matter to these tests; the other arguments are fixed
        // filler.
        auto document = std::make_shared<DocumentEntity>("paper.pdf", "com.adobe.pdf", "pdf", 10, QString(64, 'b'), 0);
        document->setBatch(batch);
        document->setNeedsReview(needsReview);
        context().insert(document);
        return document;
    }

    void acceptedDocumentIn(const std::shared_ptr<BatchEntity>& batch)
    {
        // The shared helper makes an accepted document, which is then moved into this batch so the
        // batch's summary counts one accepted.
        testing::acceptedDocument(context(), "Accepted")->setBatch(batch);
    }

    std::shared_ptr<ResearchProject> addProject(const QString& name, const QDateTime& createdAt)
    {
        auto project = std::make_shared<ResearchProject>(name);
        // Projects are listed by creation time, so tests set it and, where needed, an archive time
        // as well.
        project->setCreatedAt(createdAt);
        context().insert(project);
        return project;
    }

    // Lets the view's live lists read the store again after a save.
    static void settle() { QTest::qWait(20); }

    // Finds a message box the view parented to itself, by object name; null until one exists.
    QMessageBox* messageBox(const char* name) { return view->findChild<QMessageBox*>(name); }

    // Asks for the row's menu as the menu key does on the current row, and picks the action.
    void chooseFromProjectMenu(const QString& project, const QString& action)
    {
        QTreeWidgetItem* item = row(project);
        ASSERT_NE(item, nullptr);
        sidebar()->setCurrentItem(item);
        const QPoint position = sidebar()->visualItemRect(item).center();
        // A keyboard-reason context menu event at the row's center, sent to the viewport, imitates
        // the menu key; the view is expected to answer with a menu named projectMenu.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, position, sidebar()->viewport()->mapToGlobal(position));
        QApplication::sendEvent(sidebar()->viewport(), &request);
        auto* menu = view->findChild<QMenu*>("projectMenu");
        ASSERT_NE(menu, nullptr);
        // Triggers every action whose text matches exactly, including the ellipsis in Delete…,
        // then closes the menu whether or not one matched.
        for (QAction* entry : menu->actions()) {
            if (entry->text() == action)
                entry->trigger();
        }
        menu->close();
    }

    testing::TemporaryAppStore store;
    QTemporaryDir home;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    AppSettings settings{defaults};
    testing::ScriptedLocalAnalysis analysis;
    FileDialogFolderChooser chooser;
    UnusedScanPasses passes;
    std::optional<RootView> view;
};

TEST_F(RootViewTest, AnEmptyStoreShowsTheSectionsWithNothingInThemAndTheNewBatchScreen)
{
    makeView();
    EXPECT_EQ(rowTexts(section("Batches")), QStringList{"No batches yet"});
    // The placeholder must not be selectable, so choosing it cannot produce a selection.
    EXPECT_FALSE(row("No batches yet")->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(rowTexts(section("Library")),
              (QStringList{"Review Queue", "Citations", "Consolidated Library", "Exports"}));
    EXPECT_EQ(row("Review Queue")->text(1), "0");
    ASSERT_EQ(section("Research")->childCount(), 1);
    // The button is the row's item widget, so the row itself has no text.
    auto* newProject = qobject_cast<QPushButton*>(sidebar()->itemWidget(section("Research")->child(0), 0));
    ASSERT_NE(newProject, nullptr);
    EXPECT_EQ(newProject->text(), "New Project");
    EXPECT_NE(row("Settings"), nullptr);
    EXPECT_EQ(row("Settings")->parent(), nullptr);
    EXPECT_FALSE(view->selection().has_value());
    // With no selection at all, the detail pane still shows the New Batch screen.
    EXPECT_EQ(detailHeading(), "New Batch");
}

TEST_F(RootViewTest, BatchesAreListedNewestFirstAndActiveProjectsOldestFirst)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Batches at day offsets 1, 0 and 2 must come out newest first; projects at +60 s, 0 s, +120 s
    // come out oldest first, and the one at +30 s is archived and so left out.
    addBatch("Middle", start.addDays(1));
    addBatch("Oldest", start);
    addBatch("Newest", start.addDays(2));
    addProject("Second", start.addSecs(60));
    addProject("First", start);
    addProject("Shelved", start.addSecs(30))->setArchivedAt(start.addDays(3));
    addProject("Third", start.addSecs(120));
    context().save();
    makeView();
    EXPECT_EQ(rowTexts(section("Batches")), (QStringList{"Newest", "Middle", "Oldest"}));
    // The trailing empty entry is the New Project button's row.
    EXPECT_EQ(rowTexts(section("Research")), (QStringList{"First", "Second", "Third", ""}));

    // A batch saved after the view exists appears only after settle, and at the top since day 5 is
    // the newest.
    addBatch("Latest", start.addDays(5));
    context().save();
    settle();
    EXPECT_EQ(rowTexts(section("Batches")), (QStringList{"Latest", "Newest", "Middle", "Oldest"}));
}

TEST_F(RootViewTest, TheReviewBadgeCountsDocumentsToReviewAcrossAllBatches)
{
    const auto first = addBatch("First", QDateTime::currentDateTimeUtc());
    const auto second = addBatch("Second", QDateTime::currentDateTimeUtc());
    // Three of the four documents need review, spread over both batches, so the badge reads 3;
    // clearing one flag and saving brings it to 2.
    addDocument(first, true);
    addDocument(first, false);
    addDocument(second, true);
    const auto third = addDocument(second, true);
    context().save();
    makeView();
    EXPECT_EQ(row("Review Queue")->text(1), "3");

    third->setNeedsReview(false);
    context().save();
    settle();
    EXPECT_EQ(row("Review Queue")->text(1), "2");
}

TEST_F(RootViewTest, EachRowShowsItsOwnScreenAndTheToolbarGoesBackToANewBatch)
{
    const auto batch = addBatch("Spring reading", QDateTime::currentDateTimeUtc());
    addDocument(batch, true);
    addDocument(batch, false);
    acceptedDocumentIn(batch);
    context().save();
    makeView();

    const struct {
        const char* row;
        Kind kind;
        const char* heading;
    } cases[] = {
        {"Review Queue", Kind::reviewQueue, "Review Queue"},
        {"Citations", Kind::citations, "Citations"},
        {"Consolidated Library", Kind::consolidatedLibrary, "Consolidated Library"},
        {"Exports", Kind::exports, "Exports"},
        {"Settings", Kind::settings, "SettingsView"},
        {"Spring reading", Kind::batch, "Spring reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Making a row current is enough to change the selection; no click is needed.
        sidebar()->setCurrentItem(row(c.row));
        ASSERT_TRUE(view->selection().has_value());
        EXPECT_EQ(view->selection()->kind, c.kind);
        EXPECT_EQ(detailHeading(), c.heading);
    }
    // The loop ends on the batch row, so the selection must name that batch.
    EXPECT_TRUE(view->selection()->names(batch));
    // The batch holds one document needing review, one neither flagged nor accepted, and the
    // accepted one from the helper: three in all.
    EXPECT_TRUE(detailBody().contains("3 documents: 1 accepted, 1 need review, 1 not yet accepted, 0 dismissed."))
        << detailBody().toStdString();

    // The toolbar button selects New Batch and also clears the tree's current item.
    QTest::mouseClick(view->findChild<QToolButton*>("newBatchButton"), Qt::LeftButton);
    EXPECT_EQ(view->selection(), SidebarSelection::of(Kind::newBatch));
    EXPECT_EQ(detailHeading(), "New Batch");
    EXPECT_EQ(sidebar()->currentItem(), nullptr);
}

TEST_F(RootViewTest, SettingsAndTheLibraryPagesAreMadeOnceAndShownAgain)
{
    const auto batch = addBatch("Batch", QDateTime::currentDateTimeUtc());
    context().save();
    makeView();
    sidebar()->setCurrentItem(row("Batch"));
    // The QPointer turns null once the first batch screen is deleted; settle gives any deferred
    // deletion time to run.
    const QPointer<QWidget> firstBatchScreen = view->detail();
    std::map<QString, QWidget*> made;
    // Records each library page and the settings screen as first made, for comparison after they
    // are hidden.
    for (const QString name : {"Review Queue", "Citations", "Consolidated Library", "Exports", "Settings"}) {
        sidebar()->setCurrentItem(row(name));
        made[name] = view->detail();
    }
    sidebar()->setCurrentItem(row("Batch"));
    settle();
    EXPECT_TRUE(firstBatchScreen.isNull()) << "a batch's screen is made for each showing";
    // Each kept screen comes back as the very same widget and is then the only one of the five
    // visible.
    for (const auto& [name, screen] : made) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(screen->isVisible());
        sidebar()->setCurrentItem(row(name));
        EXPECT_EQ(view->detail(), screen);
        EXPECT_TRUE(screen->isVisible());
        for (const auto& [other, otherScreen] : made)
            EXPECT_EQ(otherScreen->isVisible(), other == name) << other.toStdString();
    }
}

TEST_F(RootViewTest, TheLibraryPagesCountWhatTheStoreHoldsAndFollowItsSaves)
{
    const auto batch = addBatch("Batch", QDateTime::currentDateTimeUtc());
    addDocument(batch, true);
    context().save();
    makeView();
    sidebar()->setCurrentItem(row("Review Queue"));
    // The review queue page rereads the store on save: one flagged document, then two after
    // another is saved.
    EXPECT_EQ(detailBody(), "1 document needs review.");
    addDocument(batch, true);
    context().save();
    settle();
    EXPECT_EQ(detailBody(), "2 documents need review.");
}

TEST_F(RootViewTest, TwoNewProjectsAreBothUntitledAndTheSecondIsSelected)
{
    makeView();
    // Two clicks make two projects with the same name; ids tell their rows apart.
    auto* newProject = view->findChild<QPushButton*>("newProjectButton");
    QTest::mouseClick(newProject, Qt::LeftButton);
    settle();
    const auto firstSelection = view->selection();
    QTest::mouseClick(view->findChild<QPushButton*>("newProjectButton"), Qt::LeftButton);
    settle();

    // A fresh context reads what the view actually wrote to the store.
    const auto projects = store.freshContext()->fetchAll<ResearchProject>();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]->name(), "Untitled Project");
    EXPECT_EQ(projects[1]->name(), "Untitled Project");
    // The first click selected the first project, the second click the second, whose row, second
    // in Research, becomes current.
    EXPECT_EQ(firstSelection, SidebarSelection::projectRow(projects[0]->id()));
    EXPECT_EQ(view->selection(), SidebarSelection::projectRow(projects[1]->id()));
    EXPECT_EQ(rowTexts(section("Research")), (QStringList{"Untitled Project", "Untitled Project", ""}));
    EXPECT_EQ(sidebar()->currentItem(), section("Research")->child(1));
    EXPECT_EQ(detailHeading(), "Untitled Project");
    EXPECT_TRUE(detailBody().contains("0 citations")) << detailBody().toStdString();
}

TEST_F(RootViewTest, ArchivingTheSelectedProjectHidesItsRowButKeepsItsPage)
{
    const auto project = addProject("Sleep study", QDateTime::currentDateTimeUtc());
    context().save();
    makeView();
    // Selecting the project first makes the archive act on the shown page.
    sidebar()->setCurrentItem(row("Sleep study"));
    chooseFromProjectMenu("Sleep study", "Archive");
    settle();
    EXPECT_EQ(row("Sleep study"), nullptr);
    // The selection holds the project by id, so archiving hides the row while the page stays.
    EXPECT_EQ(view->selection(), SidebarSelection::projectRow(project->id()));
    EXPECT_EQ(detailHeading(), "Sleep study");
    EXPECT_TRUE(store.freshContext()->fetchAll<ResearchProject>().front()->archivedAt().has_value());
}

TEST_F(RootViewTest, DeletingAProjectAsksFirstAndThenLeavesTheSelectionAsItWas)
{
    const auto project = addProject("Old survey", QDateTime::currentDateTimeUtc());
    // The doomed project has a dataset with one version; the kept project has a dataset that must
    // survive the delete.
    const auto dataset = std::make_shared<DatasetEntity>(project, "Survey table", DatasetOrigin::imported);
    context().insert(std::make_shared<DatasetVersionEntity>(dataset, 1, "scope"));
    const auto kept = addProject("Kept", QDateTime::currentDateTimeUtc());
    context().insert(std::make_shared<DatasetEntity>(kept, "Kept table", DatasetOrigin::imported));
    context().save();
    makeView();
    sidebar()->setCurrentItem(row("Old survey"));

    chooseFromProjectMenu("Old survey", "Delete…");
    QMessageBox* confirmation = messageBox("deleteProjectConfirmation");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), "Delete “Old survey”?");
    // The confirmation names the project and lists what goes with it, here one dataset with one
    // version.
    EXPECT_TRUE(confirmation->informativeText().contains("Deleted with it: 1 dataset with 1 version."))
        << confirmation->informativeText().toStdString();
    // Escape cancels the box, and both projects must still be stored.
    QTest::keyClick(confirmation, Qt::Key_Escape);
    settle();
    EXPECT_EQ(store.freshContext()->fetchAll<ResearchProject>().size(), 2u) << "cancelled: nothing deleted";

    chooseFromProjectMenu("Old survey", "Delete…");
    confirmation = messageBox("deleteProjectConfirmation");
    ASSERT_NE(confirmation, nullptr);
    QTest::mouseClick(confirmation->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
    settle();
    const auto reader = store.freshContext();
    ASSERT_EQ(reader->fetchAll<ResearchProject>().size(), 1u);
    EXPECT_EQ(reader->fetchAll<ResearchProject>().front()->name(), "Kept");
    // Only the kept project's dataset remains, and the deleted project's version is gone as well.
    ASSERT_EQ(reader->fetchAll<DatasetEntity>().size(), 1u) << "the project's dataset goes with it";
    EXPECT_EQ(reader->fetchAll<DatasetEntity>().front()->name(), "Kept table");
    EXPECT_TRUE(reader->fetchAll<DatasetVersionEntity>().empty());
    EXPECT_EQ(row("Old survey"), nullptr);
    // The selection still names the deleted id, but with no project to show, the pane falls back
    // to New Batch.
    EXPECT_EQ(view->selection(), SidebarSelection::projectRow(project->id()));
    EXPECT_EQ(detailHeading(), "New Batch");
}

TEST_F(RootViewTest, ADeletedBatchLeavesTheSelectionAndShowsTheNewBatchScreen)
{
    const auto batch = addBatch("Gone soon", QDateTime::currentDateTimeUtc());
    context().save();
    makeView();
    sidebar()->setCurrentItem(row("Gone soon"));
    EXPECT_EQ(detailHeading(), "Gone soon");
    context().remove(batch);
    context().save();
    settle();
    // The batch is held weakly, so the selection still equals batchRow for the removed batch while
    // the pane shows New Batch and Batches shows its placeholder again.
    EXPECT_EQ(view->selection(), SidebarSelection::batchRow(batch));
    EXPECT_EQ(detailHeading(), "New Batch");
    EXPECT_EQ(rowTexts(section("Batches")), QStringList{"No batches yet"});
}

TEST_F(RootViewTest, AFailedSaveIsShownAndNothingIsSelected)
{
    const auto project = addProject("Kept", QDateTime::currentDateTimeUtc());
    context().save();
    makeView();
    // From here every save fails, so each action must report its loss in a box named saveFailure.
    store.refuseWrites(true);

    QTest::mouseClick(view->findChild<QPushButton*>("newProjectButton"), Qt::LeftButton);
    QMessageBox* failure = messageBox("saveFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "The new project was not saved.");
    EXPECT_FALSE(failure->informativeText().isEmpty());
    // A project whose save failed is not selected.
    EXPECT_FALSE(view->selection().has_value());
    failure->close();
    settle();

    chooseFromProjectMenu("Kept", "Archive");
    failure = messageBox("saveFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "“Kept” was not archived.");
    failure->close();
    settle();
    // With writes allowed again, the store shows neither the archive nor a second project, and the
    // Kept row is still listed.
    store.refuseWrites(false);
    EXPECT_FALSE(store.freshContext()->fetchAll<ResearchProject>().front()->archivedAt().has_value());
    EXPECT_EQ(store.freshContext()->fetchAll<ResearchProject>().size(), 1u);
    EXPECT_NE(row("Kept"), nullptr);
}

TEST_F(RootViewTest, TheSelfTestRunsOnlyForTheExactSwitchAndShowsItsOutcome)
{
    const struct {
        const char* name;
        std::optional<QByteArray> switchValue;
        std::function<void(testing::ScriptedLocalAnalysis&)> script;
        std::vector<std::string> calls;
        QString banner;
    } cases[] = {
        {"unset", std::nullopt, {}, {}, {}},
        {"empty", "", {}, {}, {}},
        {"zero", "0", {}, {}, {}},
        {"true", "true", {}, {}, {}},
        {"passes", "1", {}, {"profile", "compare"}, "Local analysis profile and comparison passed"},
        {"wrong kinds",
         "1",
         [](auto& s) { s.swapKinds = true; },
         {"profile", "compare"},
         "Local analysis contract mismatch"},
        {"profile fails",
         "1",
         [](auto& s) { s.failingCall = "profile"; },
         {"profile"},
         "Local analysis failed: Local analysis timed out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scripted service per case, so neither the calls nor the script of one case carry
        // into the next.
        analysis = {};
        if (c.script)
            c.script(analysis);
        if (c.switchValue)
            qputenv("QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE", *c.switchValue);
        else
            qunsetenv("QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE");
        makeView();
        auto* banner = view->findChild<QLabel*>("local-analysis-acceptance");
        ASSERT_NE(banner, nullptr);
        // The check starts as the view is shown, runs on the thread pool and tells its end through
        // the main thread's queue: once both are empty, a check that started has ended.
        testing::drainRuns();
        EXPECT_EQ(analysis.calls, c.calls);
        EXPECT_EQ(view->localAnalysisAcceptance(), c.banner);
        EXPECT_EQ(banner->isVisible(), !c.banner.isEmpty());
        if (banner->isVisible()) {
            EXPECT_EQ(banner->text(), c.banner);
            // A shown banner sits 8 pixels below the top and is centered across the view to within
            // a pixel.
            EXPECT_EQ(banner->y(), 8);
            EXPECT_NEAR(banner->geometry().center().x(), view->width() / 2, 1);
        }
        // Destroying the view lets the next case's show event start the check afresh under its own
        // switch value.
        view.reset();
    }
}

TEST_F(RootViewTest, TheWelcomeSheetStaysUntilTheWelcomeIsDone)
{
    // With the welcome not done, the sheet is window-modal and ignores Escape; only completing the
    // welcome in settings hides it and then deletes it.
    settings.setHasCompletedWelcome(false);
    makeView();
    auto* sheet = view->findChild<WelcomeSheet*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());

    QPointer<WelcomeSheet> watched(sheet);
    settings.setHasCompletedWelcome(true);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&watched] { return watched.isNull(); }));

    // Showing the view again after completion must present no new sheet.
    view->hide();
    view->show();
    EXPECT_EQ(view->findChild<WelcomeSheet*>(), nullptr) << "a completed welcome is not shown again";
}

} // namespace
} // namespace quillbrae
