/*
 * Drives a shown WelcomeSheet with QTest key and mouse clicks and checks its pane, button texts,
 * highlighted row and what AppSettings holds afterwards. Each test gets a fresh temporary
 * directory whose INI file backs AppSettings, so stored() can reopen the file and see what a new
 * launch would read. Rows and buttons are found by object name, so these names must match the ones
 * the sheet sets.
 */
#include "MainWindow/WelcomeSheet.h"

#include "Foundation/AppSettings.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

class WelcomeSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sheet is on screen before each test, so isVisible() checks on Back mean something; a
        // child of a hidden window never reports visible.
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }

    QAbstractButton* row(const char* rawValue) { return sheet.findChild<QAbstractButton*>(rawValue); }
    QPushButton* primary() { return sheet.findChild<QPushButton*>("primaryButton"); }
    QPushButton* back() { return sheet.findChild<QPushButton*>("backButton"); }
    // What a later start of the app reads back.
    QVariant stored(const char* key)
    {
        // sync() flushes the fixture's QSettings to disk before a second QSettings on the same
        // file reads it.
        defaults.sync();
        return QSettings(defaults.fileName(), QSettings::IniFormat).value(key);
    }

    // Members are built in declaration order: the directory before the INI path, the QSettings
    // before AppSettings, and AppSettings before the sheet that keeps a reference to it.
    QTemporaryDir home;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    AppSettings settings{defaults};
    WelcomeSheet sheet{settings};
};

TEST_F(WelcomeSheetTest, ReturnWalksThroughBothPanesAndFinishesOnThisComputer)
{
    settings.setAllowOnlineLookups(true);
    EXPECT_EQ(sheet.pane(), 0);
    EXPECT_EQ(primary()->text(), "Continue");
    EXPECT_FALSE(back()->isVisible());

    // Return presses the default primary button: first to reach the question, then, with onDevice
    // still chosen, to finish.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.pane(), 1);
    EXPECT_EQ(primary()->text(), "Start Organizing");
    EXPECT_TRUE(back()->isVisible());
    EXPECT_FALSE(settings.hasCompletedWelcome()) << "nothing is written before the last step";

    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(settings.allowOnlineLookups()) << "the answer overwrites the earlier toggle";
    EXPECT_TRUE(settings.hasCompletedWelcome());
    EXPECT_EQ(stored("allowOnlineLookups"), false);
    EXPECT_EQ(stored("hasCompletedWelcome"), true);
}

TEST_F(WelcomeSheetTest, EachAnswerWritesWhetherOnlineLookupsAreAllowed)
{
    const struct {
        const char* answer;
        bool allowsOnline;
    } cases[] = {{"onDevice", false}, {"catalogs", true}, {"modelFallback", true}};
    // A provider is set before the loop, so each case can show that no answer changes it.
    settings.setDirectProviderRawValue("gemini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        settings.setHasCompletedWelcome(false);
        // Each case starts with the flags set against its expected result, so a passing check
        // proves that the sheet wrote the value.
        settings.setAllowOnlineLookups(!c.allowsOnline);
        QTest::mouseClick(primary(), Qt::LeftButton);
        QTest::mouseClick(row(c.answer), Qt::LeftButton);
        EXPECT_TRUE(row(c.answer)->isChecked());
        EXPECT_EQ(settings.hasCompletedWelcome(), false);
        QTest::mouseClick(primary(), Qt::LeftButton);
        EXPECT_EQ(settings.allowOnlineLookups(), c.allowsOnline);
        EXPECT_TRUE(settings.hasCompletedWelcome());
        EXPECT_EQ(settings.directProviderRawValue(), "gemini") << "the model fallback picks no provider";
        // Back returns to page 0, so the next case's first click lands on the question again; the
        // sheet still works after finishing.
        QTest::mouseClick(back(), Qt::LeftButton);
    }
}

TEST_F(WelcomeSheetTest, OneAnswerIsHighlightedAndStaysSoAcrossBack)
{
    QTest::mouseClick(primary(), Qt::LeftButton);
    EXPECT_TRUE(row("onDevice")->isChecked());
    QTest::mouseClick(row("modelFallback"), Qt::LeftButton);
    // The second click unchecks the row as a toggle, and choose() checks it again.
    QTest::mouseClick(row("modelFallback"), Qt::LeftButton);
    EXPECT_EQ(sheet.choice(), WelcomePrivacyChoice::modelFallback);
    EXPECT_TRUE(row("modelFallback")->isChecked()) << "a second click keeps the answer";
    EXPECT_FALSE(row("onDevice")->isChecked());
    EXPECT_FALSE(row("catalogs")->isChecked());

    QTest::mouseClick(back(), Qt::LeftButton);
    EXPECT_EQ(sheet.pane(), 0);
    QTest::mouseClick(primary(), Qt::LeftButton);
    EXPECT_TRUE(row("modelFallback")->isChecked());
    EXPECT_EQ(sheet.choice(), WelcomePrivacyChoice::modelFallback);
}

TEST_F(WelcomeSheetTest, NeitherEscapeNorClosingEndsIt)
{
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    // close() returns false because closeEvent ignores the event.
    EXPECT_FALSE(sheet.close());
    EXPECT_TRUE(sheet.isVisible());
    QTest::mouseClick(primary(), Qt::LeftButton);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.pane(), 1);
    EXPECT_FALSE(settings.hasCompletedWelcome());
}

} // namespace
} // namespace quillbrae
