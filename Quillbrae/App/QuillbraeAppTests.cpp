#include "App/QuillbraeApp.h"

#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStore.h"
#include "Capture/WorkbenchNavigationModel.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/SettingsWindow.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Store/StoreContext.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Every test starts the app in a home of its own, with no switch set.
class QuillbraeAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        for (const char* name :
             {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_DROP_SHELF_DESIGN_LAB",
              "QUILLBRAE_WORKBENCH_DESIGN_LAB", "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
    }

    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("QUILLBRAE_TALVIK_WORKBENCH");
        qunsetenv("QUILLBRAE_TALVIK_DROP_SHELF");
    }

    static QString contentName(const MainWindow* window) { return window->centralWidget()->objectName(); }

    QTemporaryDir home;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    int dropShelfInstalls = 0;
    QuillbraeApp app{defaults, localAnalysis, [this] { ++dropShelfInstalls; }};
};

TEST_F(QuillbraeAppTest, OpensTheStoreAndTheWorkbenchShellAtItsDefaultSize)
{
    ASSERT_TRUE(app.start());
    EXPECT_NE(app.context(), nullptr);
    EXPECT_TRUE(QFile::exists(home.filePath("data/Quillbrae/Quillbrae.sqlite")));
    ASSERT_EQ(app.mainWindows().size(), 1);
    MainWindow* window = app.mainWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(contentName(window), "WorkbenchShellView");
    EXPECT_EQ(dropShelfInstalls, 1);
}

TEST_F(QuillbraeAppTest, EachNewWindowReadsTheSwitchesAgainAndInstallsTheShelfAgain)
{
    ASSERT_TRUE(app.start());
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    MainWindow* classic = app.openMainWindow();
    EXPECT_EQ(contentName(classic), "RootView");
    EXPECT_EQ(dropShelfInstalls, 2) << "the installer itself adds no second item";

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    qputenv("QUILLBRAE_WORKBENCH_DESIGN_LAB", "1");
    MainWindow* lab = app.openMainWindow();
    EXPECT_EQ(contentName(lab), "WorkbenchShellDesignLabView");
    EXPECT_EQ(dropShelfInstalls, 2);
    qunsetenv("QUILLBRAE_WORKBENCH_DESIGN_LAB");
}

TEST_F(QuillbraeAppTest, TheSettingsWindowIsOneWindowOfAtLeast520By480)
{
    ASSERT_TRUE(app.start());
    SettingsWindow* settings = app.openSettingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(settings->minimumSize(), QSize(520, 480));
    EXPECT_GE(settings->width(), 520);
    EXPECT_GE(settings->height(), 480);
    EXPECT_EQ(app.openSettingsWindow(), settings);
}

TEST_F(QuillbraeAppTest, AStoreThatCannotBeOpenedStopsTheStartWithAMessageAndStaysAsItWas)
{
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/Quillbrae")));
    const QString path = home.filePath("data/Quillbrae/Quillbrae.sqlite");
    const QByteArray notAStore = "these are the user's bytes, not a database";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notAStore);
    }

    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    EXPECT_FALSE(app.start());
    EXPECT_TRUE(shown.contains("is not a Quillbrae data store")) << shown.toStdString();
    EXPECT_TRUE(app.mainWindows().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notAStore);
}

TEST_F(QuillbraeAppTest, TheCaptureObjectsAreCreatedOnceAndHandedToTheDropShelf)
{
    EXPECT_FALSE(app.dropShelfStore().batch());
    EXPECT_EQ(app.dropShelfStore().phase(), DropShelfPhase::idle());
    EXPECT_FALSE(app.workbenchNavigation().selectedWorkspace());
    EXPECT_EQ(app.workbenchNavigation().papersDestination(), PapersWorkspaceDestination::newBatch());
    EXPECT_EQ(app.dropShelfStatusController().store(), nullptr);

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    app.installDropShelf();
    EXPECT_EQ(app.dropShelfStatusController().store(), nullptr);

    qunsetenv("QUILLBRAE_TALVIK_DROP_SHELF");
    app.installDropShelf();
    EXPECT_EQ(app.dropShelfStatusController().store(), &app.dropShelfStore());
    EXPECT_EQ(app.dropShelfStatusController().navigation(), &app.workbenchNavigation());
    EXPECT_EQ(dropShelfInstalls, 1);
}

} // namespace
} // namespace quillbrae
