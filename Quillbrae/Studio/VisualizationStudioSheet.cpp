/*
 * A window-modal dialog first shows a busy page, then loads its model. On the first show it queues
 * the model's openStudio so the progress text is painted before loading starts. When the model
 * reports a change and is ready, showOpened builds the editor and preview columns into a splitter,
 * once, and switches the page stack to it. Messages from the model go to one reused warning box;
 * closing that box dismisses the message in the model. The model's saved signal accepts the
 * dialog, and cancelling from the save actions rejects it.
 */
#include "Studio/VisualizationStudioSheet.h"

#include "Foundation/FileDialogSaveChooser.h"
#include "Studio/DesktopChartAppearance.h"
#include "Studio/StudioControls.h"
#include "Studio/VisualizationSaveActions.h"
#include "Studio/VisualizationStudioEditorColumn.h"
#include "Studio/VisualizationStudioPreviewColumn.h"

#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {

namespace {

// The minimum is also the baseline the splitter's spare room is measured from; the two column
// minimums (370 + 460 = 830) fit inside it.
constexpr QSize kMinimumContentSize(900, 680);
constexpr QSize kPreferredContentSize(1200, 860);
constexpr int kMinimumEditorWidth = 370;
constexpr int kMinimumPreviewWidth = 460;

// The first page of the stack: a busy bar and its label, centred vertically between two equal
// stretches. The bar takes the label's text as its accessible name so both announce the same
// thing.
QWidget* openingPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* progress = new StudioBusyBar(page);
    progress->setMaximumWidth(240);
    QLabel* text =
        studioLabel(VisualizationStudioSheet::tr("Opening visualization studio"), StudioTextStyle::body, page);
    text->setAlignment(Qt::AlignCenter);
    progress->setAccessibleName(text->text());
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

} // namespace

// The caller does not own the returned sheet: with WA_DeleteOnClose it deletes itself once closed,
// so hold it through a guarded pointer if it is used later.
VisualizationStudioSheet* VisualizationStudioSheet::open(QWidget* window, StoreContext& context,
                                                         VisualizationStudioInputs inputs)
{
    auto* sheet = new VisualizationStudioSheet(context, std::move(inputs), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // For example, a 1600×1000 window gives 1360×850 at 85%, then 1200×850 after the preferred
    // bound, and 900×680 leaves that unchanged.
    if (window) // most of a large window, but never less than the minimum
        sheet->resize(
            kMinimumContentSize.expandedTo((window->window()->size() * 0.85).boundedTo(kPreferredContentSize)));
    // QDialog::open is named explicitly because the static open hides it; it shows the dialog
    // without blocking in a nested event loop.
    sheet->QDialog::open();
    return sheet;
}

// The model is parented to the dialog and is deleted with it. The chooser is shared with the
// preview column, which asks it for export destinations.
VisualizationStudioSheet::VisualizationStudioSheet(StoreContext& context, VisualizationStudioInputs inputs,
                                                   QWidget* parent, std::shared_ptr<FileSaveChoosing> exportChooser,
                                                   DesktopChartAppearance* desktopAppearance)
    : QDialog(parent), model_(new VisualizationStudioModel(context, std::move(inputs), this)),
      exportChooser_(exportChooser ? std::move(exportChooser) : std::make_shared<FileDialogSaveChooser>(this)),
      pages_(new QStackedWidget(this))
{
    setWindowTitle(tr("Visualization studio"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinimumContentSize);
    setSizeGripEnabled(true);
    // The opening page is index 0 and is never removed; showOpened adds the splitter after it and
    // switches to it.
    pages_->addWidget(openingPage(pages_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    // A reference capture is used because the appearance object outlives this call, either as the
    // shared instance or as the caller's.
    DesktopChartAppearance& appearance = desktopAppearance ? *desktopAppearance : DesktopChartAppearance::shared();
    model_->setAppearance(appearance.appearance());
    // The connection's context is the model, so the lambda stops running once the model is
    // destroyed.
    connect(&appearance, &DesktopChartAppearance::changed, model_,
            [model = model_, &appearance] { model->setAppearance(appearance.appearance()); });

    // changed fires for every model edit, so showOpened must ignore every call after the first one
    // that finds the model ready.
    connect(model_, &VisualizationStudioModel::changed, this, &VisualizationStudioSheet::showOpened);
    connect(model_, &VisualizationStudioModel::messageChanged, this, &VisualizationStudioSheet::showMessage);
    connect(model_, &VisualizationStudioModel::saved, this, &QDialog::accept);
}

// A dialog can be shown more than once; opening_ makes only the first show start the load.
void VisualizationStudioSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opening_)
        return;
    opening_ = true;
    // After the progress text has been drawn.
    QTimer::singleShot(0, model_, &VisualizationStudioModel::openStudio);
}

void VisualizationStudioSheet::showOpened()
{
    // Runs once: splitter_ is set only at the end of a successful build, and until the model is
    // ready there is nothing to edit.
    if (splitter_ || !model_->isReady())
        return;
    // The columns are created without a parent; the scroll area, splitter and page stack take
    // ownership when they are added.
    editorColumn_ = new VisualizationStudioEditorColumn(*model_);
    connect(editorColumn_->saveActions(), &VisualizationSaveActions::cancelled, this,
            &VisualizationStudioSheet::cancelStudio);
    // The vertical scroll bar is always on, so the editor's width stays the same when its content
    // grows past the window height.
    editorPane_ = new QScrollArea;
    editorPane_->setWidget(editorColumn_);
    editorPane_->setWidgetResizable(true);
    editorPane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editorPane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editorPane_->setFrameShape(QFrame::NoFrame);
    editorPane_->setAccessibleName(tr("Visualization editor"));
    editorPane_->setMinimumWidth(kMinimumEditorWidth);

    previewColumn_ = new VisualizationStudioPreviewColumn(*model_, exportChooser_);
    auto* previewPane = new QWidget;
    auto* previewLayout = new QVBoxLayout(previewPane);
    previewLayout->addWidget(previewColumn_);
    previewPane->setMinimumWidth(kMinimumPreviewWidth);

    splitter_ = new QSplitter(Qt::Horizontal);
    // Non-collapsible panes keep each column at its minimum width when the handle is dragged.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(editorPane_);
    splitter_->addWidget(previewPane);
    // Room beyond the minimum goes to both columns, the larger share to the preview.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 2);
    // Spare width is split one third to the editor and two thirds to the preview, matching the 1:2
    // stretch factors. For example, at 1200 the room is 300, giving 470 and 660; at the minimum
    // width both columns get exactly their minimums.
    const int room = std::max(0, width() - kMinimumContentSize.width());
    splitter_->setSizes({kMinimumEditorWidth + room / 3, kMinimumPreviewWidth + room * 2 / 3});
    pages_->addWidget(splitter_);
    pages_->setCurrentWidget(splitter_);
}

void VisualizationStudioSheet::cancelStudio()
{
    reject();
}

// The model's message is an optional text. An empty one means the message was cleared, usually
// because finishing the alert called dismissMessage, which emits messageChanged again.
void VisualizationStudioSheet::showMessage()
{
    const auto& message = model_->message();
    if (!message)
        return; // the alert itself dismissed it
    // While an alert is already open, a later message replaces its text instead of stacking a
    // second box.
    if (!alert_) {
        alert_ = new QMessageBox(QMessageBox::Warning, tr("Visualization studio"), QString(), QMessageBox::Ok, this);
        alert_->setTextFormat(Qt::PlainText);
        alert_->setWindowModality(Qt::WindowModal);
        // The box deletes itself when closed, and the destroyed handler clears alert_ so the next
        // message builds a new one.
        alert_->setAttribute(Qt::WA_DeleteOnClose);
        // Any button or Escape finishes the box, and that clears the message in the model.
        connect(alert_, &QMessageBox::finished, model_, &VisualizationStudioModel::dismissMessage);
        connect(alert_, &QObject::destroyed, this, [this] { alert_ = nullptr; });
        alert_->setText(*message);
        alert_->open();
    } else {
        alert_->setText(*message);
    }
}

} // namespace quillbrae
