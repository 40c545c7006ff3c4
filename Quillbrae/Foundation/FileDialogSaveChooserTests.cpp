/*
 * Checks FileDialogSaveChooser against the real dialog. The tests confirm that each
 * SavePanelRequest field reaches the save dialog and that the one MIME type is the only filter.
 * They also confirm that a name typed without extension gains that type's suffix and that
 * cancelling gives nothing.
 */
#include "Foundation/FileDialogSaveChooser.h"

#include "VisibleFileDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::visibleFileDialog;

// What the name field holds, as the user sees it.
QString typedName(QFileDialog* dialog)
{
    // The toolkit names its name field fileNameEdit; when it is missing the helper returns an
    // empty string, so the test fails on the value rather than crashing.
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    return field ? field->text() : QString();
}

class FileDialogSaveChooserTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FileDialogSaveChooser chooser;
};

TEST_F(FileDialogSaveChooserTest, ShowsThePanelsWordsAndGivesTheChosenFile)
{
    auto choosing = chooser.chooseFile({.suggestedName = "chart.png",
                                        .prompt = "Save Chart",
                                        .message = "Choose a new file.",
                                        .contentType = "image/png",
                                        .accessibleName = "Save chart as PNG"});
    QFileDialog* dialog = visibleFileDialog();
    ASSERT_NE(dialog, nullptr) << "the panel is open while the caller waits";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Save Chart");
    EXPECT_EQ(dialog->windowTitle(), "Choose a new file.");
    EXPECT_EQ(dialog->accessibleName(), "Save chart as PNG");
    // The filter's wording comes from the MIME database's comment and glob pattern for image/png.
    EXPECT_EQ(dialog->nameFilters(), QStringList{"PNG image (*.png)"}) << "no other kind of file is offered";
    EXPECT_EQ(typedName(dialog), "chart.png");

    dialog->setDirectory(folder.path());
    // "figure" has no extension, so accepting appends the default suffix taken from image/png.
    dialog->selectFile(folder.filePath("figure"));
    static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its own override
    EXPECT_EQ(QCoro::waitFor(choosing), QUrl::fromLocalFile(folder.filePath("figure.png")))
        << "a name typed without extension gets the kind's own";
}

TEST_F(FileDialogSaveChooserTest, ACancelledPanelGivesNothing)
{
    auto choosing = chooser.chooseFile({.suggestedName = "chart.pdf",
                                        .prompt = "Save",
                                        .message = "Choose a new file.",
                                        .contentType = "application/pdf",
                                        .accessibleName = "Save chart as PDF"});
    QFileDialog* dialog = visibleFileDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // Rejecting finishes the dialog without Accepted, so the optional stays empty.
    EXPECT_EQ(QCoro::waitFor(choosing), std::nullopt);
}

} // namespace
} // namespace quillbrae
