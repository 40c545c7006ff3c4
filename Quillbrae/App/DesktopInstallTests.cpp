/*
 * Tests the installed desktop integration: the desktop entry and AppStream metainfo pass their
 * external validators, the SVG icon loads in Qt's renderer at 128×128, and `cmake --install` into
 * a temporary prefix puts the launcher, helper programs, plugins and desktop data where expected.
 * The last test then runs the installed app with its acceptance switch. The locations come from
 * QUILLBRAE_DESKTOP_FILES, QUILLBRAE_CMAKE and QUILLBRAE_BUILD_DIR, which the test run must set.
 * desktop-file-validate and appstreamcli must be on the path.
 */
#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <QSvgRenderer>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillbrae {
namespace {

namespace fs = std::filesystem;

// Folder holding the desktop entry, metainfo and icon. When the variable is unset,
// qEnvironmentVariable gives an empty string, so the joined paths become bare file names resolved
// against the working directory.
fs::path desktopFiles()
{
    return qEnvironmentVariable("QUILLBRAE_DESKTOP_FILES").toStdString();
}

TEST(DesktopInstall, TheDesktopEntryAndTheMetainfoPassTheirValidators)
{
    // A missing tool stops the test here rather than showing up as a confusing output or status
    // mismatch below.
    ASSERT_TRUE(testing::findProgram("desktop-file-validate"));
    ASSERT_TRUE(testing::findProgram("appstreamcli"));
    // desktop-file-validate exits 0 on hints too; it writes nothing for an entry without any.
    EXPECT_EQ(testing::programOutput(
                  {"desktop-file-validate", (desktopFiles() / "app.quillbrae.Quillbrae.desktop").string()}),
              "");
    // --no-net keeps the metainfo check offline, so only the file itself decides the exit status
    // of 0.
    EXPECT_EQ(testing::runProgram({"appstreamcli", "validate", "--no-net",
                                   (desktopFiles() / "app.quillbrae.Quillbrae.metainfo.xml").string()}),
              0);
}

TEST(DesktopInstall, TheIconIsAnSVGTheToolkitDraws)
{
    QSvgRenderer icon(QString::fromStdString((desktopFiles() / "app.quillbrae.Quillbrae.svg").string()));
    // False when the file is missing or is not SVG the renderer can parse.
    ASSERT_TRUE(icon.isValid());
    // The default size comes from the SVG's own width and height or view box.
    EXPECT_EQ(icon.defaultSize(), QSize(128, 128));
}

TEST(DesktopInstall, InstallLaysOutTheAppWhoseServiceAnswersFromThere)
{
    const testing::TemporaryDirectory prefix;
    // Installs an already-built tree into the fresh prefix, so no earlier install can satisfy the
    // checks below.
    ASSERT_EQ(testing::runProgram({qEnvironmentVariable("QUILLBRAE_CMAKE").toStdString(), "--install",
                                   qEnvironmentVariable("QUILLBRAE_BUILD_DIR").toStdString(), "--prefix",
                                   prefix.path().string()}),
              0);
    for (const char* installed :
         {"bin/quillbrae", "libexec/quillbrae/QuillbraeLocalAnalysis",
          "libexec/quillbrae/QuillbraeDocumentLibraries.so", "libexec/quillbrae/QuillbraeHTTPTransport.so",
          "share/applications/app.quillbrae.Quillbrae.desktop",
          "share/icons/hicolor/scalable/apps/app.quillbrae.Quillbrae.svg",
          "share/metainfo/app.quillbrae.Quillbrae.metainfo.xml"}) {
        // Names the path in any failure message from this pass of the loop.
        SCOPED_TRACE(installed);
        EXPECT_TRUE(fs::is_regular_file(prefix / installed));
    }
    // is_regular_file says nothing about mode bits, so the launcher's owner-execute bit is checked
    // separately.
    EXPECT_TRUE((fs::status(prefix / "bin/quillbrae").permissions() & fs::perms::owner_exec) != fs::perms::none);

    // The service admits only the app of its own install tree: the installed app's check passing
    // shows the two found each other there.
    const testing::TemporaryDirectory home;
    // Points the installed app's per-user folders into the temporary home, so its store is not
    // created in the real user's folders.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    qputenv("QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "1");
    const std::string line = testing::programOutput({(prefix / "bin/quillbrae").string()});
    // Cleared at once, so nothing run later in this test process inherits the switch.
    qunsetenv("QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE");
    // Exact match, trailing newline included: any other output from the installed app fails the
    // test.
    EXPECT_EQ(line, "QUILLBRAE_ACCEPTANCE: Local analysis profile and comparison passed\n");
}

} // namespace
} // namespace quillbrae
