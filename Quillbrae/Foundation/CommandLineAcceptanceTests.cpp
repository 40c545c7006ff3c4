/*
 * Tests CommandLineAcceptance in two ways: against a scripted service whose answers and failures
 * are set per case, and by starting the app binary itself with the acceptance switch. The scripted
 * tests check the order and payloads of the calls, the printed line, the exit status and how many
 * calls were made before a failure stopped the check. The binary tests check the single output
 * line and the exit code, both normally and in a child where Landlock is refused, and that any
 * switch value other than "1" starts nothing.
 */
#include "Foundation/CommandLineAcceptance.h"

#include "Foundation/LocalAnalysisCalls.h"

#include "AppProcess.h"
#include "LandlockRefusal.h"
#include "ScriptedLocalAnalysis.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace quillbrae {
namespace {

using testing::ScriptedLocalAnalysis;

TEST(CommandLineAcceptance, SendsTheTwoDatasetsInOrder)
{
    ScriptedLocalAnalysis service;
    const auto check = CommandLineAcceptance::run(service);
    EXPECT_EQ(check.outcome(), CommandLineAcceptance::Outcome::passed);
    // The full run makes all four calls, in the order check makes them.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"profile", "compare", "verifyNoNetwork", "verifyLifecycle"}));
    ASSERT_EQ(service.labels.size(), 2u);
    // The labels pair each part's name with the exact dataset bytes it carried, so no terminating
    // NUL may appear in them.
    EXPECT_EQ(service.labels[0], (std::vector<std::string>{R"(dataset.json=[{"value":1},{"value":3}])"}));
    EXPECT_EQ(service.labels[1],
              (std::vector<std::string>{R"(Before=[{"value":1},{"value":3}])", R"(After=[{"value":2},{"value":6}])"}));
    EXPECT_EQ(sizeof(CommandLineAcceptance::datasetA) - 1, 25u);
    EXPECT_EQ(sizeof(CommandLineAcceptance::datasetB) - 1, 25u);
}

TEST(CommandLineAcceptance, ReportsOneLineWhoseStatusComesFromTheOutcome)
{
    struct Row {
        const char* name;
        void (*script)(ScriptedLocalAnalysis&);
        const char* line;
        int status;
        std::size_t callsMade;
    };
    // callsMade shows where the check stopped: 4 when every call returned, 1 when profile threw,
    // and 3 when the network probe threw after profile and compare.
    const Row rows[] = {
        {"every check holds", [](ScriptedLocalAnalysis&) {},
         "QUILLBRAE_ACCEPTANCE: Local analysis profile and comparison passed\n", 0, 4},
        {"a lifecycle check fails", [](ScriptedLocalAnalysis& s) { s.lifecycle.cancelCleaned = false; },
         "QUILLBRAE_ACCEPTANCE: Local analysis contract mismatch\n", 1, 4},
        {"the kernel has no Landlock", [](ScriptedLocalAnalysis& s) { s.lifecycle.fileAccessRemoved = false; },
         "QUILLBRAE_ACCEPTANCE: Local analysis contract mismatch: this kernel has no Landlock, so the service's "
         "files are closed by its system-call filter alone\n",
         1, 4},
        {"the network is reachable", [](ScriptedLocalAnalysis& s) { s.networkRefused = false; },
         "QUILLBRAE_ACCEPTANCE: Local analysis contract mismatch\n", 1, 4},
        {"the kinds are swapped", [](ScriptedLocalAnalysis& s) { s.swapKinds = true; },
         "QUILLBRAE_ACCEPTANCE: Local analysis contract mismatch\n", 1, 4},
        {"the profile call fails", [](ScriptedLocalAnalysis& s) { s.failingCall = "profile"; },
         "QUILLBRAE_ACCEPTANCE: Local analysis failed: Local analysis timed out.\n", 1, 1},
        {"the network probe fails", [](ScriptedLocalAnalysis& s) { s.failingCall = "verifyNoNetwork"; },
         "QUILLBRAE_ACCEPTANCE: Local analysis failed: Local analysis is unavailable.\n", 1, 3},
    };
    for (const auto& row : rows) {
        ScriptedLocalAnalysis service;
        row.script(service);
        const auto check = CommandLineAcceptance::run(service);
        EXPECT_EQ(check.line().toStdString(), row.line) << row.name;
        EXPECT_EQ(check.exitStatus(), row.status) << row.name;
        EXPECT_EQ(service.calls.size(), row.callsMade) << row.name;
    }
}

// The app binary, run with its switch, checks the real service through the real client, prints
// exactly one acceptance line and ends with status 0; set any other way, the switch starts nothing
// and the app stays up.
class AppBinaryTest : public ::testing::Test {
protected:
    void start(const QString& switchValue) { ASSERT_TRUE(testing::startApp(app, home.path(), switchValue)); }

    QTemporaryDir home;
    QProcess app;
};

TEST_F(AppBinaryTest, TheAcceptanceSwitchPrintsOneLineAndEndsTheApp)
{
    start("1");
    // The check blocks while the real service runs, so up to 30 seconds are allowed before the
    // test gives up.
    ASSERT_TRUE(app.waitForFinished(30000));
    const QByteArray output = app.readAllStandardOutput();
    EXPECT_EQ(output.toStdString(), "QUILLBRAE_ACCEPTANCE: Local analysis profile and comparison passed\n");
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // Standard error must stay empty; the acceptance line goes to standard output only.
    EXPECT_TRUE(app.readAllStandardError().isEmpty());
}

// On a kernel without Landlock the service still runs, but with a weaker sandbox than the check
// asks for: the check fails and its line says what is missing.
TEST_F(AppBinaryTest, WithoutLandlockTheLineNamesWhatIsMissing)
{
    // Runs in the child before the app starts. Exit status 126 marks that refusing Landlock itself
    // failed, so it cannot be mistaken for the check's status 1.
    app.setChildProcessModifier([] {
        if (!testing::refuseLandlock())
            ::_exit(126);
    });
    start("1");
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.readAllStandardOutput().toStdString(),
              "QUILLBRAE_ACCEPTANCE: Local analysis contract mismatch: this kernel has no Landlock, so the service's "
              "files are closed by its system-call filter alone\n");
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
}

TEST_F(AppBinaryTest, AnyOtherSwitchTextStartsNoCheck)
{
    // Neither "true" nor " 1" (with a leading space) equals "1", so the app must still be running
    // after 1.5 seconds and must have printed nothing.
    for (const char* value : {"true", " 1"}) {
        start(value);
        EXPECT_FALSE(app.waitForFinished(1500)) << value;
        EXPECT_TRUE(app.readAllStandardOutput().isEmpty()) << value;
        // Ends the still-running app so the next value starts a fresh process on the same
        // QProcess.
        app.terminate();
        EXPECT_TRUE(app.waitForFinished(5000));
    }
}

} // namespace
} // namespace quillbrae
