/*
 * Drives the real file dialog through FileDialogFileChooser. Each test starts choosing, finds the
 * open dialog with visibleFileDialog, and checks how it was set up. It then accepts or rejects the
 * dialog and waits for the task's result. The temporary folder holds one CSV file and one folder
 * whose name also matches *.csv, so a test can tell whether a folder of an allowed-looking name
 * can be picked.
 */
#include "Foundation/FileDialogFileChooser.h"

#include "VisibleFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::visibleFileDialog;

class FileDialogFileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder named like a CSV file, so the name filter alone would not keep it from being
        // chosen.
        ASSERT_TRUE(QDir(folder.path()).mkdir("tables.csv"));
        QFile file(folder.filePath("trial.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a\n1\n");
    }

    // Accepts as a user's click does, with the dialog's own checks of the chosen path.
    static void acceptChoosing(QFileDialog* dialog, const QString& path)
    {
        dialog->setDirectory(QFileInfo(path).absolutePath());
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    }

    QTemporaryDir folder;
    FileDialogFileChooser chooser;
    const FilePanelRequest tables{.allowedMIMETypes = {"text/csv", "application/json"}};
};

TEST_F(FileDialogFileChooserTest, OffersOneExistingFileOfTheAllowedTypesAndGivesIt)
{
    auto choosing = chooser.chooseFile(tables);
    QFileDialog* dialog = visibleFileDialog();
    ASSERT_NE(dialog, nullptr) << "the panel is open while the caller waits";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    ASSERT_EQ(dialog->nameFilters().size(), 1) << "both types are listed together";
    const QString filter = dialog->nameFilters().front();
    EXPECT_TRUE(filter.endsWith("(*.csv *.json)")) << filter.toStdString();

    acceptChoosing(dialog, folder.filePath("trial.csv"));
    // waitFor runs the event loop until the task ends, which lets the dialog's finished signal
    // reach the coroutine.
    EXPECT_EQ(QCoro::waitFor(choosing), QUrl::fromLocalFile(folder.filePath("trial.csv")));
}

TEST_F(FileDialogFileChooserTest, AFolderCannotBeChosenAndCancellingGivesNothing)
{
    auto choosing = chooser.chooseFile(tables);
    QFileDialog* dialog = visibleFileDialog();
    ASSERT_NE(dialog, nullptr);
    acceptChoosing(dialog, folder.filePath("tables.csv"));
    // The dialog stays open, so the task has not finished and the reject below is what ends it.
    EXPECT_TRUE(dialog->isVisible()) << "accepting a folder opens it instead of choosing it";

    dialog->reject();
    EXPECT_EQ(QCoro::waitFor(choosing), std::nullopt);
}

TEST_F(FileDialogFileChooserTest, APanelWithoutTypesListsEveryFile)
{
    auto choosing = chooser.chooseFile({});
    QFileDialog* dialog = visibleFileDialog();
    ASSERT_NE(dialog, nullptr);
    // The chooser sets no filter for an empty request, so the dialog's own translated default is
    // what remains.
    EXPECT_EQ(dialog->nameFilters(), QStringList{QFileDialog::tr("All Files (*)")});
    dialog->reject();
    // Waited on only so that the task ends before the fixture goes away; its result is not
    // checked.
    QCoro::waitFor(choosing);
}

} // namespace
} // namespace quillbrae
