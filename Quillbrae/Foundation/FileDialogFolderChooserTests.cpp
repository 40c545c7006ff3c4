#include "Foundation/FileDialogFolderChooser.h"

#include "VisibleFileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

class FileDialogFolderChooserTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly)) << "no new folders from this panel";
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
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
    dialog->reject();
    EXPECT_TRUE(QCoro::waitFor(choosing).isEmpty());
}

} // namespace
} // namespace quillbrae
