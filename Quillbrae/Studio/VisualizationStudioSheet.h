#pragma once

#include "Studio/VisualizationStudioModel.h"

#include <QDialog>

#include <memory>

class QMessageBox;
class QScrollArea;
class QSplitter;
class QStackedWidget;

namespace quillbrae {

class DesktopChartAppearance;
class FileSaveChoosing;
class StoreContext;
class VisualizationStudioEditorColumn;
class VisualizationStudioPreviewColumn;

// The visualization studio, a window-modal sheet over the window it is opened from. It shows
// "Opening visualization studio" while the version's rows load, then splits into the editor column
// on the left and the preview column on the right. Its one alert, "Visualization studio", reports
// every failure to open, rebind or save. Saving closes it (accepted); Cancel, Escape or closing
// the window leave without storing anything (rejected). Main thread only.
class VisualizationStudioSheet final : public QDialog {
    Q_OBJECT

public:
    // The studio's opening: shows the sheet over `window` for the version (with the versions it may
    // rebind to, and the saved visualization to edit, if any) and starts loading. The sheet
    // deletes itself when closed; the store context must outlive it, and it saves the context when
    // the user saves. The project page passes the version alone as `availableVersions`; the data
    // workbench passes VisualizationPersistence::availableVersions for the version.
    static VisualizationStudioSheet* open(QWidget* window, StoreContext& context, VisualizationStudioInputs inputs);

    // Exports ask `exportChooser` for their destination; by default a save dialog over the sheet.
    // Charts are drawn as `desktopAppearance` says, by default as the desktop of the session asks.
    VisualizationStudioSheet(StoreContext& context, VisualizationStudioInputs inputs, QWidget* parent = nullptr,
                             std::shared_ptr<FileSaveChoosing> exportChooser = nullptr,
                             DesktopChartAppearance* desktopAppearance = nullptr);

    VisualizationStudioModel& model() { return *model_; }
    // Present once the studio has opened.
    VisualizationStudioEditorColumn* editorColumn() const { return editorColumn_; }
    VisualizationStudioPreviewColumn* previewColumn() const { return previewColumn_; }
    QSplitter* splitter() const { return splitter_; }
    // Present while the alert is shown.
    QMessageBox* alert() const { return alert_; }

    // Leaves without storing anything and without asking.
    void cancelStudio();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showOpened();
    void showMessage();

    VisualizationStudioModel* model_;
    std::shared_ptr<FileSaveChoosing> exportChooser_;
    QStackedWidget* pages_;
    QSplitter* splitter_ = nullptr;
    QScrollArea* editorPane_ = nullptr;
    VisualizationStudioEditorColumn* editorColumn_ = nullptr;
    VisualizationStudioPreviewColumn* previewColumn_ = nullptr;
    QMessageBox* alert_ = nullptr;
    bool opening_ = false;
};

} // namespace quillbrae
