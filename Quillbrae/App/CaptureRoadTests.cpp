/*
 * Walks the capture road end to end through real widgets. A fixture builds a temporary home and an
 * inbox of three files, starts the app with the status-item hook, and finds controls by object
 * name once they are visible. One test chooses the files through the file dialog, reviews the
 * proposed routes, picks a workspace for the unrouted file with the keyboard, confirms, and checks
 * that the inbox is unchanged. The other restarts the app to show that a closed drop shelf window
 * stays closed until the Drop Shelf action reopens it.
 */
#include "App/QuillbraeApp.h"

#include "Capture/CaptureRouteReviewView.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStatusDropView.h"
#include "Capture/FilesMediaWorkspaceView.h"
#include "MainWindow/MainWindow.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"

#include "CatalogFakes.h"
#include "FileDialogAnswering.h"
#include "LoopbackHTTPServer.h"
#include "PDFFixtureWriter.h"
#include "QStringPrinting.h"
#include "TemporaryDirectory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace quillbrae {
namespace {

using testing::answerNextFileDialog;

// The capture road as a user walks it, in the app as `main` builds it (the drop shelf put on the
// desktop each time a window appears), in a home of its own.
class CaptureRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the app's data folder into this test's temporary home, so everything the app
        // stores starts empty and is removed with the directory.
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        // Unset so that each start sees these variables absent, whatever the environment running
        // the tests holds.
        for (const char* name : {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE",
                                 "QUILLBRAE_DROP_SHELF_DESIGN_LAB", "QUILLBRAE_WORKBENCH_DESIGN_LAB",
                                 "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
        std::filesystem::create_directories(inbox);
        testing::writePDF({.pages = {{.textLines = {"Field notes"}}}}, inbox / "field-notes.pdf");
        testing::writeFile(inbox / "observations.csv", "site,count\nnorth,4\nsouth,7\n");
        testing::writeFile(inbox / "archive.readme", "kept as it was found");
        // These bytes are what the first test compares against after the routes are confirmed.
        for (const char* name : {"field-notes.pdf", "observations.csv", "archive.readme"})
            originals[name] = testing::readFile(inbox / name);
    }

    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // Starts the app as `main` does; the previous one, if any, has quit.
    MainWindow* start()
    {
        // The previous app is destroyed before the next one is built, so two never run at once.
        // The new one starts from whatever the old one left in home and defaults.
        app.reset();
        app.emplace(defaults, localAnalysis, scanPasses,
                    [this] { app->dropShelfStatusController().installStatusItem(); });
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
        EXPECT_TRUE(app->start());
        MainWindow* window = app->mainWindows().first();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    template <class Widget = QAbstractButton>
    static Widget* control(QWidget* within, const char* name)
    {
        Widget* found = nullptr;
        // Polls until the widget exists and is visible. found keeps the last lookup, so a widget
        // that exists but never shows is still returned, with a failure recorded.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            found = within->findChild<Widget*>(QString::fromLatin1(name));
            return found && found->isVisible();
        })) << name;
        return found;
    }

    // Declaration order matters. home precedes defaults, whose file lives in it. catalogs precedes
    // scanPasses, which points at it. app comes last, so it is destroyed before everything it
    // uses.
    QTemporaryDir home;
    testing::TemporaryDirectory files;
    const std::filesystem::path inbox = files / "inbox";
    std::map<std::string, std::string> originals;
    testing::LoopbackHTTPServer catalogs;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    ResolutionScanPasses scanPasses{testing::loopbackCatalogs(catalogs)};
    std::optional<QuillbraeApp> app;
};

TEST_F(CaptureRoadTest, FilesChosenInTheDialogAreCapturedRoutedAndConfirmedWithoutAByteChanged)
{
    MainWindow* window = start();
    QTest::mouseClick(control(window, "launch-filesMedia"), Qt::LeftButton);
    auto* workspace = window->findChild<FilesMediaWorkspaceView*>();
    ASSERT_NE(workspace, nullptr);

    // Choose Files…: Qt's own dialog, the three files typed into it.
    answerNextFileDialog({inbox / "field-notes.pdf", inbox / "observations.csv", inbox / "archive.readme"});
    QTest::mouseClick(control(workspace, "files-media-choose-files"), Qt::LeftButton);
    auto* count = control<QWidget>(workspace, "captured-count");
    ASSERT_NE(count, nullptr);
    // Capturing can finish after the click returns, so the count's accessible name is polled for
    // up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->accessibleName() == "3 captured"; }, 20000))
        << count->accessibleName().toStdString();

    // Review Routes…: the proposals, and a workspace chosen for the file that had none.
    QTest::mouseClick(control(workspace, "files-media-review-routes"), Qt::LeftButton);
    CaptureRouteReviewView* review = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        review = workspace->findChild<CaptureRouteReviewView*>();
        return review && review->isVisible();
    }));
    std::map<std::string, UUID> itemOf;
    for (const CaptureItem& item : review->batch().items())
        itemOf.emplace(item.originalName(), item.id());
    // Three entries also proves the three names are distinct, since emplace keeps only the first
    // of any duplicates.
    ASSERT_EQ(itemOf.size(), 3u);
    EXPECT_EQ(review->picker(itemOf.at("field-notes.pdf"))->currentText(), "Papers");
    EXPECT_EQ(review->picker(itemOf.at("observations.csv"))->currentText(), "Data");
    QComboBox* unresolved = review->picker(itemOf.at("archive.readme"));
    EXPECT_EQ(unresolved->currentText(), "Needs route");
    EXPECT_FALSE(review->confirmButton()->isEnabled());
    EXPECT_EQ(review->statusText(), "Choose a workspace for 1 unresolved item before confirming.");

    // Chosen with the keyboard, as a user would pick from the list.
    unresolved->setFocus();
    // Home selects the first entry and each Down moves one entry on, so the third entry in the
    // list is expected to be Media.
    QTest::keyClick(unresolved, Qt::Key_Home);
    QTest::keyClick(unresolved, Qt::Key_Down);
    QTest::keyClick(unresolved, Qt::Key_Down);
    ASSERT_EQ(unresolved->currentText(), "Media");
    EXPECT_TRUE(review->showsChangedMark(itemOf.at("archive.readme")));
    ASSERT_TRUE(review->confirmButton()->isEnabled());
    QTest::mouseClick(review->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(review->status(), CaptureRouteReviewView::Status::confirmed);
    EXPECT_EQ(review->statusText(), "Routes confirmed for this preview session. No files were handed off or changed.");

    // Each file is where it was, byte for byte: the routes hand nothing off.
    for (const auto& [name, bytes] : originals)
        EXPECT_EQ(testing::readFile(inbox / name), bytes) << name;
    // Counting the entries shows that nothing was added to the inbox beside the three files
    // written in SetUp.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inbox), std::filesystem::directory_iterator()), 3);
}

TEST_F(CaptureRoadTest, AClosedDropShelfWindowStaysClosedUntilFileDropShelfBringsItBack)
{
    start();
    DropShelfStatusDropView* dropWindow = app->dropShelfStatusController().dropView();
    ASSERT_NE(dropWindow, nullptr);
    EXPECT_TRUE(dropWindow->isVisible()) << "on the desktop at the first start";
    // Closed as the user would close it. The next start must keep it hidden.
    dropWindow->close();

    MainWindow* window = start();
    dropWindow = app->dropShelfStatusController().dropView();
    ASSERT_NE(dropWindow, nullptr);
    EXPECT_FALSE(dropWindow->isVisible()) << "the user closed it";

    QAction* dropShelf = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == "Drop Shelf")
            dropShelf = action;
    ASSERT_NE(dropShelf, nullptr);
    // Triggered directly, not through the menu, and the window is expected to show at once.
    dropShelf->trigger();
    EXPECT_TRUE(dropWindow->isVisible());

    // A third start checks that reopening through the action is also kept.
    start();
    EXPECT_TRUE(app->dropShelfStatusController().dropView()->isVisible()) << "brought back, it shows at starts again";
}

} // namespace
} // namespace quillbrae
