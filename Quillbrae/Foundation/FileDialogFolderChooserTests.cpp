/*
 * Exercises FileDialogFolderChooser against the real dialog. The first test covers a plain folder
 * panel: its prompt, title, message label, folder-only mode, read-only option and multiple
 * selection. The second covers a cancelled panel. The third covers a naming panel that opens at a
 * start folder, offers a name, and makes or reuses that folder. Each test starts the coroutine,
 * finds the visible dialog, inspects or drives it, then waits for the chosen URLs.
 */
#include "Foundation/FileDialogFolderChooser.h"

#include "VisibleFileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

class FileDialogFolderChooserTest : public ::testing::Test {
protected:
    // Every test gets a fresh temporary folder with one subfolder, Papers, which the first test
    // chooses.
    void SetUp() override { ASSERT_TRUE(QDir(folder.path()).mkdir("Papers")); }

    QTemporaryDir folder;
    FileDialogFolderChooser chooser;
};

TEST_F(FileDialogFolderChooserTest, ShowsThePanelsWordsAndGivesTheChosenFolder)
{
    auto choosing = chooser.chooseFolders({.allowsMultipleSelection = true,
                                           .canCreateDirectories = false,
                                           .prompt = "Add Folders",
                                           .message = "Choose folders to scan."});
    QFileDialog* dialog = testing::visibleFileDialog();
    ASSERT_NE(dialog, nullptr) << "the panel is open while the caller waits";
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Add Folders");
    EXPECT_EQ(dialog->windowTitle(), "Choose folders to scan.");
    // The label is found by its object name panelMessage, so the chooser must keep giving it that
    // name.
    EXPECT_EQ(dialog->findChild<QLabel*>("panelMessage")->text(), "Choose folders to scan.");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    // canCreateDirectories false turns the ReadOnly option on, which keeps the dialog from making
    // new folders.
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly)) << "no new folders from this panel";
    // Only views named listView are checked; if the dialog had none, the loop would assert
    // nothing.
    for (const auto* view : dialog->findChildren<QAbstractItemView*>("listView"))
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);

    dialog->setDirectory(folder.path());
    dialog->selectFile(folder.filePath("Papers"));
    static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its own override
    EXPECT_EQ(QCoro::waitFor(choosing), QList<QUrl>{QUrl::fromLocalFile(folder.filePath("Papers"))});
}

TEST_F(FileDialogFolderChooserTest, ACancelledPanelGivesNothing)
{
    auto choosing = chooser.chooseFolders({.allowsMultipleSelection = false,
                                           .canCreateDirectories = true,
                                           .prompt = "Use Folder",
                                           .message = "Choose where Quillbrae copies organized documents."});
    QFileDialog* dialog = testing::visibleFileDialog();
    ASSERT_NE(dialog, nullptr);
    // canCreateDirectories true leaves ReadOnly off.
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
    dialog->reject();
    // A rejected dialog finishes with a result other than Accepted, so the chooser returns an
    // empty list rather than the selection.
    EXPECT_TRUE(QCoro::waitFor(choosing).isEmpty());
}

// The panel that names the library folder opens where it is asked to, offers the name, shows its
// message where the user reads it, and makes a folder of a name that is not there yet; an existing
// folder of that name is taken as it is.
TEST_F(FileDialogFolderChooserTest, APanelThatNamesAFolderOffersTheNameAndMakesTheFolder)
{
    // Runs once with the library folder missing and once with it already there, covering both ways
    // the naming dialog's accept goes; each pass has its own temporary folder.
    for (const bool exists : {false, true}) {
        QTemporaryDir documents;
        if (exists) {
            ASSERT_TRUE(QDir(documents.path()).mkdir("Quillbrae Library"));
        }
        auto choosing = chooser.chooseFolders({.allowsMultipleSelection = false,
                                               .canCreateDirectories = true,
                                               .prompt = "Use This Folder",
                                               .message = "Quillbrae copies organized documents here.",
                                               .startFolder = documents.path(),
                                               .suggestedName = "Quillbrae Library"});
        QFileDialog* dialog = testing::visibleFileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(documents.path()).absolutePath());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "Quillbrae Library") << exists;
        auto* message = dialog->findChild<QLabel*>("panelMessage");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), "Quillbrae copies organized documents here.");
        // isVisible shows that the label was placed in the shown dialog's layout, not merely
        // created as a child.
        EXPECT_TRUE(message->isVisible());

        auto* use = dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
        ASSERT_TRUE(use->isEnabled()) << "the offered name can be confirmed at once, new or not";
        // The button keeps the request's prompt instead of the toolkit's "Open", including when
        // the name is an existing folder.
        EXPECT_EQ(use->text(), "Use This Folder");
        // A real click goes through the naming dialog's accept, which makes the folder when it is
        // missing before the dialog closes.
        use->click();
        const QString library = QDir(documents.path()).filePath("Quillbrae Library");
        EXPECT_EQ(QCoro::waitFor(choosing), QList<QUrl>{QUrl::fromLocalFile(library)}) << exists;
        // Holds in both passes: made by the dialog when missing, left as it was when it existed.
        EXPECT_TRUE(QFileInfo(library).isDir()) << exists;
    }
}

} // namespace
} // namespace quillbrae
