#pragma once

#include "Charts/VisualizationRenderAppearance.h"
#include "Charts/VisualizationRendererPayload.h"
#include "Studio/VisualizationExportSettings.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <string>

class QButtonGroup;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quillbrae {

class FileSaveChoosing;
class StudioFieldRow;
class StudioNotice;
class VisualizationAsyncExportController;

// The studio's export options under its preview: the format, for PNG and PDF the size in points and
// the background, for PNG the raster scale; an Export button (Ctrl+E) that asks for a new file and
// hands one export to the studio's export controller, a Cancel Export button (Ctrl+Esc) and a
// progress bar while it runs, and the controller's last status. Sizes outside the limits are
// refused with a red warning and a disabled Export button. The panel exports exactly the payload
// it was last given, which is the one the preview was drawn from. Main thread only.
class VisualizationStudioExportPanel final : public QWidget {
    Q_OBJECT

public:
    // The controller must outlive the panel or be destroyed with it; the destination is asked of
    // `chooser`.
    VisualizationStudioExportPanel(VisualizationAsyncExportController& controller,
                                   std::shared_ptr<FileSaveChoosing> chooser, QWidget* parent = nullptr);

    // What Export exports: the payload, its chart's title for the proposed file name, the
    // provenance line of the version its rows come from and the appearance to draw it with.
    void setExport(std::shared_ptr<const VisualizationRendererPayload> payload, std::string title,
                   std::string provenance, const VisualizationRenderAppearance& appearance);

    const VisualizationExportSettings& settings() const { return settings_; }

    // Hides the status of a failed export, which the chart now shown has outlived. Any other status,
    // and a running export, stay.
    void dismissFailure();

    // The Export button's action: asks for a destination under the default file name and starts the
    // export. Every failure, a dismissed save panel too, ends in the controller's status.
    QCoro::Task<> startExport();
    // The Cancel Export button's action.
    void cancelExport();

    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QButtonGroup* formatPicker() const { return formatPicker_; }
    QButtonGroup* backgroundPicker() const { return backgroundPicker_; }
    QButtonGroup* scalePicker() const { return scalePicker_; }
    QLineEdit* widthField() const { return widthField_; }
    QLineEdit* heightField() const { return heightField_; }
    StudioNotice* limitWarning() const { return limitWarning_; }
    StudioNotice* status() const { return status_; }
    QLabel* pdfNote() const { return pdfNote_; }

private:
    // The sections from top to bottom, each made into the panel's members.
    QWidget* formatSection();
    QWidget* sizeSection();
    QWidget* backgroundSection();
    QWidget* scaleSection();
    QWidget* pdfNoteSection();
    QLayout* actionSection();
    // The limit warning and the export status, last under the actions.
    void addNoticeSection(QVBoxLayout& layout);
    void connectChoices();
    void connectSizeFields();

    // Shows the settings in the controls, the sizes as the locale writes numbers.
    void showSettings();
    // Shows every setting but the sizes being typed, and which controls apply.
    void showChoices();
    // Shows the controller's run, progress and status.
    void showExportState();
    void sizeEdited(QLineEdit* field, int VisualizationExportSettings::*side);

    QPointer<VisualizationAsyncExportController> controller_;
    std::shared_ptr<FileSaveChoosing> chooser_;
    std::shared_ptr<const VisualizationRendererPayload> payload_;
    std::string title_;
    std::string provenance_;
    VisualizationRenderAppearance appearance_;
    VisualizationExportSettings settings_;
    bool choosingDestination_ = false;
    bool failureDismissed_ = false;

    QButtonGroup* formatPicker_;
    QButtonGroup* backgroundPicker_;
    QButtonGroup* scalePicker_;
    QWidget* sizeRow_;
    QLineEdit* widthField_;
    QLineEdit* heightField_;
    StudioFieldRow* backgroundRow_;
    QWidget* transparentChoice_;
    StudioFieldRow* scaleRow_;
    QLabel* pdfNote_;
    QPushButton* exportButton_;
    QPushButton* cancelButton_;
    QProgressBar* progressBar_;
    StudioNotice* limitWarning_;
    StudioNotice* status_;
};

} // namespace quillbrae
