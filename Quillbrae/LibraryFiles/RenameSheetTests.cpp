/*
 * Drives RenameSheet through its widgets the way a user does. The batch is a RenameBatch fixture
 * whose files sit on disk, and settings are kept in an ini file in a temporary folder. The
 * coordinator works over real file operations, or over HookedFileOperations, whose callback lets a
 * test create a conflict or hold the pool thread mid-run. The helpers find widgets by the object
 * names the sheet sets and wait on the visibility of its two progress bars, which refresh ties to
 * the dry run and to a run under way. Each test checks the labels shown, the buttons, the signals
 * emitted and the files left on disk.
 */
#include "LibraryFiles/RenameSheet.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"

#include "QStringPrinting.h"
#include "RenameTesting.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>

namespace quillbrae {
namespace {

using testing::CitationFields;
using testing::FileTree;
using testing::HookedFileOperations;
using testing::RenameBatch;

using testing::deepLearning;
using testing::graphs;
using testing::speech;

class RenameSheetTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the settings read the ini file in settingsFolder,
    // and the coordinator uses the fixture's pending folder, so this order has to stay.
    RenameBatch fixture;
    testing::TemporaryDirectory settingsFolder;
    QSettings defaults{QString::fromStdString((settingsFolder / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    SystemFileOperations operations;
    RenameCoordinator coordinator{operations, fixture.pendingFolder()};

    // The sheet as the user sees it once it has counted.
    std::unique_ptr<RenameSheet> openSheet(RenameCoordinator& using_)
    {
        // Unlike present(), the test owns the sheet and chooses its coordinator.
        auto sheet = std::make_unique<RenameSheet>(fixture.batchPointer(), settings, fixture.context(), using_);
        sheet->show();
        // The unnamed lookup finds the counting bar, which is made before the run's bar; once it
        // hides, the dry run is held. A failed count keeps it visible, and the expectation fails
        // after the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->findChild<QProgressBar*>()->isVisible(); }));
        return sheet;
    }
    std::unique_ptr<RenameSheet> openSheet() { return openSheet(coordinator); }
};

// The texts of the labels shown, top to bottom.
QStringList shownTexts(const QWidget& sheet)
{
    QStringList texts;
    // Hidden and empty labels are skipped; isVisibleTo also answers before the sheet is shown.
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&sheet) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QPushButton* button(const QWidget& sheet, const char* name)
{
    return sheet.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Waits until the rename or undo just started has moved its files and counted again.
void waitForTheRun(const QWidget& sheet)
{
    const auto* progress = sheet.findChild<QProgressBar*>("runProgress");
    // The run's bar hides only when running_ is cleared, which happens after the recount; the wait
    // gives up after 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !progress->isVisibleTo(&sheet); }, 20000));
}

QString errorText(const QWidget& sheet)
{
    const QLabel* error = sheet.findChild<QLabel*>("error");
    // An empty string means no error line is shown, whatever text the hidden label still holds.
    return error->isVisibleTo(&sheet) ? error->text() : QString();
}

TEST_F(RenameSheetTest, OpensCountingAndThenShowsWhatARenameWouldDo)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "b.pdf", speech);
    fixture.addFile(0, "c.pdf", graphs);
    // Worked counts: of four files, draft.pdf is not accepted and this one already carries its
    // template name, which leaves 2 to rename and 1 already named.
    fixture.addFile(0, "Smith – Deep Learning (2021).pdf", deepLearning);
    fixture.addFile(0, "draft.pdf", graphs, false);
    fixture.context().save();
    // Not shown yet, so no count has started: the busy bar shows, Rename is disabled and Undo is
    // hidden.
    RenameSheet sheet(fixture.batchPointer(), settings, fixture.context(), coordinator);

    EXPECT_TRUE(shownTexts(sheet).contains("Rename Files in Place"));
    EXPECT_FALSE(button(sheet, "rename")->isEnabled());
    EXPECT_TRUE(sheet.findChild<QProgressBar*>()->isVisibleTo(&sheet));
    EXPECT_FALSE(button(sheet, "undo")->isVisibleTo(&sheet));

    sheet.show();
    // Rename is enabled only once the dry run is held with something to rename.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button(sheet, "rename")->isEnabled(); }));

    const QStringList texts = shownTexts(sheet);
    // The sample follows the first accepted document by path, where upper-case letters come first.
    for (const QString& expected :
         QStringList{"Rename 2 Files in Place", "2 to rename", "1 already named", "Naming: Author – Title (Year)",
                     "Smith – Deep Learning (2021).pdf", "1 file isn't accepted yet and is left untouched."})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(" | ").toStdString();
    EXPECT_EQ(button(sheet, "cancel")->text(), "Cancel");
    EXPECT_EQ(fixture.filesOf(0).size(), 4u) << "opening renames nothing";
}

TEST_F(RenameSheetTest, ABatchWithoutAcceptedDocumentsOffersNothingToRename)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", speech, false);
    fixture.addFile(0, "b.pdf", graphs, false);
    fixture.context().save();

    // With nothing accepted, the dry run has no sample, so the fixed citation is rendered with the
    // default template.
    const auto sheet = openSheet();

    const QStringList texts = shownTexts(*sheet);
    for (const QString& expected : QStringList{"Rename 0 Files in Place", "0 to rename", "0 already named",
                                               "Smith – Deep Learning for Speech (2021).pdf",
                                               "2 files aren't accepted yet and are left untouched."})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(" | ").toStdString();
    EXPECT_FALSE(button(*sheet, "rename")->isEnabled());
    EXPECT_FALSE(button(*sheet, "rename")->toolTip().isEmpty()) << "a disabled control says why";
}

TEST_F(RenameSheetTest, TheTemplateComesFromTheSettings)
{
    struct Case {
        const char* setting;
        const char* naming;
        const char* sample;
    };
    // The first raw value names no template and falls back to the default.
    const Case cases[] = {
        {"noSuchTemplate", "Naming: Author – Title (Year)", "Smith – Deep Learning (2021).pdf"},
        {"yearAuthorTitle", "Naming: Year - Author - Title", "2021 - Smith - Deep Learning.pdf"},
    };
    fixture.addRoot("papers");
    // Upper-case letters come before lower-case ones: the sample follows "Z.pdf", not the first
    // document of the batch.
    fixture.addFile(0, "a.pdf", speech);
    fixture.addFile(0, "Z.pdf", deepLearning);
    fixture.context().save();
    for (const Case& test : cases) {
        settings.setNamingTemplateRawValue(test.setting);
        // A new sheet is opened for each case, after the setting has changed.
        const auto sheet = openSheet();
        const QStringList texts = shownTexts(*sheet);
        EXPECT_TRUE(texts.contains(test.naming)) << test.setting << ": " << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(test.sample)) << test.setting << ": " << texts.join(" | ").toStdString();
    }
    // This sheet reads the last setting, so the rename below uses Year - Author - Title.
    const auto sheet = openSheet();
    QTest::mouseClick(button(*sheet, "rename"), Qt::LeftButton);
    waitForTheRun(*sheet);
    EXPECT_EQ(fixture.filesOf(0),
              (FileTree{{"2019 - Chen - Speech Models.pdf", "a.pdf"}, {"2021 - Smith - Deep Learning.pdf", "Z.pdf"}}));
}

TEST_F(RenameSheetTest, ARenameOfEverythingReportsOnceAndOffersTheUndo)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.context().save();
    const auto sheet = openSheet();
    QSignalSpy finished(sheet.get(), &RenameSheet::renameFinished);

    // The key goes to the sheet itself, whose default button is Rename.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    waitForTheRun(*sheet);

    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toLongLong(), 2);
    EXPECT_TRUE(shownTexts(*sheet).contains("Renamed 2 files."));
    EXPECT_EQ(errorText(*sheet), "");
    EXPECT_EQ(button(*sheet, "cancel")->text(), "Close");
    EXPECT_FALSE(button(*sheet, "rename")->isVisibleTo(sheet.get()));
    EXPECT_TRUE(button(*sheet, "undo")->isVisibleTo(sheet.get()));
    // The recount after the run finds every accepted file already named, so the title reads 0.
    EXPECT_TRUE(shownTexts(*sheet).contains("Rename 0 Files in Place")) << "the counts are refreshed";

    QSignalSpy undone(sheet.get(), &RenameSheet::undoFinished);
    QTest::mouseClick(button(*sheet, "undo"), Qt::LeftButton);
    waitForTheRun(*sheet);

    ASSERT_EQ(undone.count(), 1);
    EXPECT_EQ(undone.at(0).at(0).toLongLong(), 2);
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}, {"b.pdf", "b.pdf"}}));
    EXPECT_FALSE(button(*sheet, "undo")->isVisibleTo(sheet.get()));
    EXPECT_TRUE(button(*sheet, "rename")->isVisibleTo(sheet.get()));
    EXPECT_EQ(button(*sheet, "cancel")->text(), "Cancel");
    EXPECT_FALSE(shownTexts(*sheet).contains("Renamed 2 files."));
}

TEST_F(RenameSheetTest, ARenameWithAConflictShowsBothItsCountAndItsWarning)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.addFile(0, "c.pdf", graphs);
    fixture.context().save();
    int moves = 0;
    // On the hook's second call it creates a file at that name. Of three files two are renamed and
    // one is left, so the report carries a warning and renameFinished stays silent.
    HookedFileOperations secondArrives([&](int folder, const std::string& name) {
        if (++moves == 2)
            testing::createDestination(folder, name);
    });
    RenameCoordinator hooked(secondArrives, fixture.pendingFolder());
    const auto sheet = openSheet(hooked);
    QSignalSpy finished(sheet.get(), &RenameSheet::renameFinished);

    QTest::mouseClick(button(*sheet, "rename"), Qt::LeftButton);
    waitForTheRun(*sheet);

    EXPECT_TRUE(shownTexts(*sheet).contains("Renamed 2 files."));
    EXPECT_EQ(errorText(*sheet),
              "1 file was left unchanged because the proposed name already exists. Nothing was "
              "overwritten. The 2 successful renames can be undone.");
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(button(*sheet, "cancel")->text(), "Close");
}

TEST_F(RenameSheetTest, AnUndoBlockedByANewFileSaysSoAndKeepsTheUndo)
{
    const auto root = fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.context().save();
    const auto sheet = openSheet();
    QTest::mouseClick(button(*sheet, "rename"), Qt::LeftButton);
    waitForTheRun(*sheet);
    // A new a.pdf takes the old name of a renamed file, so that file cannot be restored while the
    // other one is.
    testing::writeFile(root / "a.pdf", "new");
    QSignalSpy undone(sheet.get(), &RenameSheet::undoFinished);

    QTest::mouseClick(button(*sheet, "undo"), Qt::LeftButton);
    waitForTheRun(*sheet);

    EXPECT_EQ(errorText(*sheet),
              "Quillbrae couldn't restore 1 file. The remaining undo record is still available "
              "after you remove the conflicting file.");
    EXPECT_EQ(undone.count(), 0);
    // The journal remains, so Undo stays; the rename count was reset, so Rename shows and Cancel
    // reads Cancel again.
    EXPECT_TRUE(button(*sheet, "undo")->isVisibleTo(sheet.get()));
    EXPECT_TRUE(button(*sheet, "rename")->isVisibleTo(sheet.get()));
    EXPECT_EQ(button(*sheet, "cancel")->text(), "Cancel");
}

TEST_F(RenameSheetTest, FailuresShowTheirMessageAndChangeNothingElse)
{
    struct Case {
        const char* name;
        std::function<void(RenameBatch&)> breakBatch;
        const char* button;
        QString message;
    };
    const Case cases[] = {
        {"unreachable folder", [](RenameBatch& f) { f.moveRootAway(0); }, "rename",
         "Quillbrae couldn't reach one of the original folders. Add the folder again, then retry."},
        {"unreadable undo record", [](RenameBatch& f) { f.batch().setRenameJournalData("[1,"); }, "undo",
         "Quillbrae couldn't read the record of the last rename, so it can't be undone. Your files keep their "
         "current names."},
    };
    for (const Case& test : cases) {
        // A fresh fixture and coordinator for each case keep one case's broken batch away from the
        // next.
        RenameBatch f;
        RenameCoordinator caseCoordinator(operations, f.pendingFolder());
        f.addRoot("papers");
        f.addFile(0, "a.pdf", deepLearning);
        test.breakBatch(f);
        f.context().save();
        RenameSheet sheet(f.batchPointer(), settings, f.context(), caseCoordinator);
        sheet.show();
        // Counting goes on without the folder, which only the rename itself needs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button(sheet, "rename")->isEnabled(); })) << test.name;
        QSignalSpy finished(&sheet, &RenameSheet::renameFinished);
        QSignalSpy undone(&sheet, &RenameSheet::undoFinished);

        QTest::mouseClick(button(sheet, test.button), Qt::LeftButton);
        waitForTheRun(sheet);

        EXPECT_EQ(errorText(sheet), test.message) << test.name;
        // A failure leaves the dry run counted before the run on screen.
        EXPECT_TRUE(shownTexts(sheet).contains("1 to rename")) << test.name << ": the counts stay";
        EXPECT_EQ(finished.count() + undone.count(), 0) << test.name;
        // In either case, Undo shows exactly when the batch holds journal data.
        EXPECT_EQ(button(sheet, "undo")->isVisibleTo(&sheet), !f.batch().renameJournalData().isEmpty()) << test.name;
    }
}

// While the files move on a pool thread the sheet keeps answering: it shows how far the run has
// come, and Cancel (Escape) stops the run after the file under way instead of closing the sheet.
TEST_F(RenameSheetTest, WhileFilesMoveTheSheetShowsProgressAndCancelStopsTheRun)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.addFile(0, "c.pdf", graphs);
    fixture.context().save();
    const FileTree before = fixture.filesOf(0);
    // Starts at 0, so the hook's acquire on the second move blocks the pool thread until the test
    // releases it; by then the first move is done, giving 1 of 3.
    std::counting_semaphore<> secondMoveMayGo(0);
    std::atomic<int> moves = 0;
    HookedFileOperations holding([&](int, const std::string&) {
        if (++moves == 2)
            secondMoveMayGo.acquire();
    });
    RenameCoordinator hooked(holding, fixture.pendingFolder());
    const auto sheet = openSheet(hooked);
    QSignalSpy finished(sheet.get(), &RenameSheet::renameFinished);
    // Whatever the test finds, the pool thread is let go first.
    const std::shared_ptr<void> letGo(nullptr, [&](void*) { secondMoveMayGo.release(); });

    QTest::mouseClick(button(*sheet, "rename"), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts(*sheet).contains("Renamed 1 of 3 files…"); }))
        << shownTexts(*sheet).join(" | ").toStdString();
    EXPECT_FALSE(button(*sheet, "rename")->isEnabled());
    EXPECT_FALSE(button(*sheet, "undo")->isEnabled());
    // Escape calls reject, which requests the stop while the second move is held.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible()) << "Escape stops the run instead of closing the sheet";
    EXPECT_TRUE(shownTexts(*sheet).contains("Stopping after the file under way…"));
    EXPECT_FALSE(button(*sheet, "cancel")->isEnabled());
    // The held move finishes and the run stops before the third file, so two files end renamed and
    // no signal is sent.
    secondMoveMayGo.release();
    waitForTheRun(*sheet);

    EXPECT_TRUE(shownTexts(*sheet).contains("Renamed 2 files.")) << shownTexts(*sheet).join(" | ").toStdString();
    EXPECT_EQ(errorText(*sheet), "");
    EXPECT_EQ(finished.count(), 0) << "a stopped run is not reported as done";
    EXPECT_EQ(button(*sheet, "cancel")->text(), "Close");
    int renamed = 0;
    for (const auto& [name, content] : fixture.filesOf(0))
        renamed += name != content;
    EXPECT_EQ(renamed, 2);

    // The two renames made before the stop are undone together.
    QTest::mouseClick(button(*sheet, "undo"), Qt::LeftButton);
    waitForTheRun(*sheet);
    EXPECT_EQ(fixture.filesOf(0), before);
}

// The entry point of the screens that show a batch: over their window, with the app's coordinator.
TEST_F(RenameSheetTest, PresentedOverAWindowItHoldsThatWindowAndGoesWhenClosed)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.context().save();
    QWidget window;
    window.show();

    const QPointer<RenameSheet> sheet =
        RenameSheet::present(fixture.batchPointer(), settings, fixture.context(), &window);

    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts(*sheet).contains("1 to rename"); }));
    // No run is under way, so Escape closes the sheet and WA_DeleteOnClose deletes it.
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}}));
}

TEST_F(RenameSheetTest, EscapeClosesTheSheet)
{
    fixture.addRoot("papers");
    fixture.context().save();
    const auto sheet = openSheet();
    QSignalSpy rejected(sheet.get(), &QDialog::rejected);

    // No run is under way, so reject closes the sheet and emits rejected once.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);

    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
} // namespace quillbrae
