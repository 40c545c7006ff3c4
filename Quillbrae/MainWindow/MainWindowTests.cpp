#include "MainWindow/MainWindow.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(MainWindow, OpensTitledAtItsDefaultSize)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Quillbrae");
    EXPECT_EQ(window.size(), QSize(1280, 800));
}

TEST(MainWindow, TheAppStaysUpUntilItIsClosed)
{
    QProcess app;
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
