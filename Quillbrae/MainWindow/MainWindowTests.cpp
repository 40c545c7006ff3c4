/*
 * Checks that the main window opens titled, at 1280 by 800, showing its content, and that it fires
 * appeared again on each hide and re-show. It then starts the built app as a separate process to
 * see that the app keeps running until it is terminated.
 */
#include "MainWindow/MainWindow.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(MainWindow, OpensTitledAtItsDefaultSizeAndSaysWhenItAppears)
{
    auto* content = new QWidget;
    MainWindow window(content);
    QSignalSpy appeared(&window, &MainWindow::appeared);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Quillbrae");
    EXPECT_EQ(window.size(), QSize(1280, 800));
    EXPECT_EQ(window.centralWidget(), content);
    EXPECT_EQ(appeared.count(), 1);

    window.hide();
    window.show();
    EXPECT_EQ(appeared.count(), 2);
}

TEST(MainWindow, TheAppStaysUpUntilItIsClosed)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing the XDG data and config homes into a temporary directory keeps the launched app
    // away from the user's own settings and stored data; the executable's path comes from an
    // environment variable.
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(qEnvironmentVariable("QUILLBRAE_APP_EXECUTABLE"), {});
    ASSERT_TRUE(app.waitForStarted());
    // A start-up failure would end the process well within this wait.
    EXPECT_FALSE(app.waitForFinished(2000));
    EXPECT_EQ(app.state(), QProcess::Running);

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(5000));
}

} // namespace
} // namespace quillbrae
