/*
 * Tests the export-destination helpers: contentType against a table of extensions, and
 * chooseExportDestination through a chooser that shows a real file dialog. The fixture starts the
 * choice, finds the visible dialog, checks its labels and single name filter, selects a name in a
 * temporary folder, accepts the dialog, and then waits for the task's result. The dismissal test
 * rejects the dialog instead and expects no path.
 */
#include "Studio/VisualizationExportDestination.h"

#include "Foundation/FileDialogSaveChooser.h"

#include "VisibleFileDialog.h"

#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::visibleFileDialog;

TEST(VisualizationExportDestination, OffersOneKindOfFilePerExtension)
{
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"PDF", "application/pdf"},
        {"Html", "text/html"},
        {"htm", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    // Streaming the extension after the check names the failing row, including the empty one.
    for (const auto& c : cases)
        EXPECT_EQ(VisualizationExportService::contentType(c.extension), c.type) << c.extension;
}

class VisualizationExportDestinationTest : public ::testing::Test {
protected:
    // Opens the panel for an HTML export, checks what it shows and accepts the name typed into it.
    std::optional<std::filesystem::path> chosenFor(const QString& typedName)
    {
        // The test expects the dialog to be showing as soon as the task has started, before
        // anything awaits the task.
        auto choosing = VisualizationExportService::chooseExportDestination(chooser, "cafe-ole-3fa9b2c1.html", "html");
        QFileDialog* dialog = visibleFileDialog();
        if (!dialog) {
            ADD_FAILURE() << "no save panel";
            return std::nullopt;
        }
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Export Visualization");
        // The request's message is expected to appear as the dialog's window title.
        EXPECT_EQ(dialog->windowTitle(), "Choose a new file. Quillbrae will not replace an existing export.");
        EXPECT_EQ(dialog->accessibleName(), "Export visualization as HTML");
        EXPECT_EQ(dialog->nameFilters().size(), 1);
        // A single filter containing "*.html" shows that only the HTML kind of file is offered.
        EXPECT_TRUE(dialog->nameFilters().constFirst().contains("*.html"))
            << dialog->nameFilters().join(";").toStdString();
        dialog->setDirectory(folder.path());
        dialog->selectFile(folder.filePath(typedName));
        static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its own override
        // waitFor runs an event loop until the task finishes, so the dialog's result reaches the
        // coroutine and its path is returned.
        return QCoro::waitFor(choosing);
    }

    // Builds the expected path in the same temporary folder as the typed name, so the two paths
    // compare equal.
    std::filesystem::path inFolder(const char* name) const { return folder.filePath(name).toStdString(); }

    QTemporaryDir folder;
    FileDialogSaveChooser chooser;
};

TEST_F(VisualizationExportDestinationTest, GivesTheChosenFileWithTheFormatsExtension)
{
    EXPECT_EQ(chosenFor("cafe-ole-3fa9b2c1.html"), inFolder("cafe-ole-3fa9b2c1.html"));
    EXPECT_EQ(chosenFor("chart.txt"), inFolder("chart.html")) << "another extension is replaced";
    // An upper-case extension is replaced by the lower-case one.
    EXPECT_EQ(chosenFor("chart.HTML"), inFolder("chart.html"));
    EXPECT_EQ(chosenFor("chart.tar.gz"), inFolder("chart.tar.html")) << "only the last extension";
}

TEST_F(VisualizationExportDestinationTest, GivesNothingWhenThePanelIsDismissed)
{
    auto choosing = VisualizationExportService::chooseExportDestination(chooser, "chart-3fa9b2c1.pdf", "pdf");
    QFileDialog* dialog = visibleFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->accessibleName(), "Export visualization as PDF");
    // Rejecting the dialog stands for the user dismissing the panel.
    dialog->reject();
    EXPECT_EQ(QCoro::waitFor(choosing), std::nullopt);
}

} // namespace
} // namespace quillbrae
