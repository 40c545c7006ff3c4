/*
 * Runs the drop shelf's status icon on a real X desktop. The test starts Xvfb, then wmdocker as
 * the status area, and finds and maps that area's window with xdotool. It starts the probe named
 * by QUILLBRAE_DROP_SHELF_TRAY_PROBE, finds the embedded icon with xwininfo and clicks its centre
 * three times. It expects "panel shown" and "panel hidden" to alternate with no extra line after
 * any click. DesktopProgram holds a long-running process and reads it line by line; clientOutput
 * runs short X clients to completion.
 */
#include "ExternalProgram.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace quillbrae {
namespace {

using testing::findProgram;

// A program of the desktop started for one test and ended with it.
class DesktopProgram {
public:
    // start returns before the program is running; started() waits for it.
    DesktopProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(program, arguments);
    }
    ~DesktopProgram()
    {
        // Kills a program still running and waits up to 5 seconds, so no server or probe outlives
        // its test.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    // Waits up to 10 seconds for the process to start.
    bool started() { return process_.waitForStarted(10000); }
    bool isRunning() const { return process_.state() == QProcess::Running; }

    // The next line on standard output, waiting at most `timeout`.
    std::optional<QString> nextLine(std::chrono::milliseconds timeout)
    {
        // Remaining time is recomputed on each pass, because waitForReadyRead can return with only
        // part of a line. With a 500 ms timeout and 200 ms spent on a partial line, the next wait
        // gets about 300 ms; at the deadline the result is nullopt.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!process_.canReadLine()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !process_.waitForReadyRead(int(left.count())))
                return std::nullopt;
        }
        // trimmed drops the line ending.
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
};

// Runs an X client to its end and gives its standard output; none when it failed.
std::optional<QString> clientOutput(const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Gives nullopt when the client runs past 10 seconds, crashes or exits non-zero; only standard
    // output is returned.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The windows embedded in the status area's window, as xwininfo lists them.
QStringList embeddedWindows(const QString& trayWindow, const QProcessEnvironment& display)
{
    // xwininfo lists each child on an indented line starting with its hex id and a space; the id
    // is the first capture. A failed client yields an empty string and so an empty list.
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    QStringList windows;
    for (const QString& line :
         clientOutput("xwininfo", {"-children", "-id", trayWindow}, display).value_or(QString()).split('\n'))
        if (const auto match = child.match(line); match.hasMatch())
            windows.append(match.captured(1));
    return windows;
}

// The centre of a window on the screen.
std::optional<QPoint> centreOf(const QString& window, const QProcessEnvironment& display)
{
    const QString info = clientOutput("xwininfo", {"-id", window}, display).value_or(QString());
    const auto number = [&](const char* label) {
        // Reads "Label: number" from xwininfo's output; the sign is allowed because a window can
        // sit partly off screen.
        const auto match = QRegularExpression(QString(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto width = number("Width");
    const auto height = number("Height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    // For example, a left edge of 100 and a width of 24 give x = 112.
    return QPoint(*x + *width / 2, *y + *height / 2);
}

TEST(DropShelfTray, OnADesktopWithAStatusAreaOneIconTogglesThePanelOncePerClick)
{
    // The test is skipped if any one of the four programs is missing.
    for (const char* program : {"Xvfb", "wmdocker", "xdotool", "xwininfo"})
        if (!findProgram(program))
            GTEST_SKIP() << "This test needs an X server with a status area: Xvfb, wmdocker, xdotool and xwininfo "
                            "(packages xvfb, wmdocker, xdotool and x11-utils, which scripts/install-deps installs). "
                         << program << " is not installed.";

    // The server picks a free display and writes its number on standard output.
    DesktopProgram server("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                          QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(server.started());
    const auto displayNumber = server.nextLine(std::chrono::seconds(20));
    ASSERT_TRUE(displayNumber) << "Xvfb did not start";
    QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
    // -displayfd 1 makes Xvfb write its display number to standard output, where nextLine reads
    // it; "1" becomes DISPLAY ":1".
    display.insert("DISPLAY", ":" + *displayNumber);
    display.insert("QT_QPA_PLATFORM", "xcb");

    DesktopProgram tray("wmdocker", {"-iconsize", "24"}, display);
    ASSERT_TRUE(tray.started());
    // --sync waits until a window named exactly "Docker" exists; if several match, the first is
    // taken.
    const auto found = clientOutput("xdotool", {"search", "--sync", "--name", "^Docker$"}, display);
    ASSERT_TRUE(found) << "the status area did not appear";
    const QString trayWindow = found->split('\n').first();
    // With no window manager, the status area's window is mapped only when asked.
    ASSERT_TRUE(clientOutput("xdotool", {"windowmap", trayWindow, "windowmove", trayWindow, "100", "100"}, display));

    // The probe's path comes from the environment; if that variable is empty, the start fails and
    // the assertion below stops the test.
    DesktopProgram probe(qEnvironmentVariable("QUILLBRAE_DROP_SHELF_TRAY_PROBE"), {}, display);
    ASSERT_TRUE(probe.started());
    // "installed" is the probe's report that three installs made only one status icon.
    ASSERT_EQ(probe.nextLine(std::chrono::seconds(20)), "installed");

    // Three installs made one icon ("installed" says so), so the status area has at most one to embed.
    QStringList icons;
    // Polls for up to 10 seconds because the icon is embedded asynchronously after the probe
    // reports.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(icons = embeddedWindows(trayWindow, display)).isEmpty(); }, 10000))
        << "the icon was not embedded";
    ASSERT_EQ(icons.size(), 1) << "three installs, one icon";
    const auto icon = centreOf(icons.first(), display);
    ASSERT_TRUE(icon);

    const auto click = [&] {
        ASSERT_TRUE(clientOutput(
            "xdotool", {"mousemove", QString::number(icon->x()), QString::number(icon->y()), "click", "1"}, display));
    };
    // quietFor is true when the probe writes no line within the span, which catches a second
    // toggle from a single click.
    const auto quietFor = [&](std::chrono::milliseconds span) { return !probe.nextLine(span); };

    click();
    EXPECT_EQ(probe.nextLine(std::chrono::seconds(10)), "panel shown");
    EXPECT_TRUE(quietFor(std::chrono::milliseconds(500))) << "the click toggled the panel more than once";

    click();
    EXPECT_EQ(probe.nextLine(std::chrono::seconds(10)), "panel hidden");
    EXPECT_TRUE(quietFor(std::chrono::milliseconds(500))) << "the click that closed the panel opened it again";

    click();
    EXPECT_EQ(probe.nextLine(std::chrono::seconds(10)), "panel shown");
    // The probe must still be running after three clicks.
    EXPECT_TRUE(probe.isRunning());
}

} // namespace
} // namespace quillbrae
