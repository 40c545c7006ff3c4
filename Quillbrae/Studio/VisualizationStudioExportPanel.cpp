/*
 * Builds the studio's export panel and keeps one VisualizationExportSettings that the format,
 * background and scale pickers and the two size fields edit. Each edit ends in showChoices, which
 * checks the matching buttons, shows only the controls the format uses and then calls
 * showExportState. showExportState reads the controller's run, progress and status, and also runs
 * on every changed signal from the controller. startExport is a coroutine: it reads the settings,
 * waits for the chooser's save panel, and then hands one request to the controller. Every failure
 * along the way is reported through the controller's markFailed or markCancelled rather than
 * thrown.
 */
#include "Studio/VisualizationStudioExportPanel.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationExportFileName.h"
#include "Charts/VisualizationExportLifecycleError.h"
#include "Studio/StudioControls.h"
#include "Studio/VisualizationAsyncExportController.h"
#include "Studio/VisualizationExportDestination.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <array>

namespace quillbrae {

namespace {

// Minimum height, in pixels, of the Export and Cancel Export buttons.
constexpr int kMinimumButtonHeight = 44;
// Fixed width, in pixels, of the width and height fields.
constexpr int kSizeFieldWidth = 100;
// The progress bar runs from 0 to this value, and showExportState scales the controller's progress
// fraction to it: 0.4237 × 1000 truncates to 423.
constexpr int kProgressSteps = 1000;
// The order of this array gives the format picker's ids: 0 svg, 1 png, 2 pdf, 3 html.
// connectChoices indexes the array by id, and showChoices finds the id again by position.
constexpr std::array kFormats{VisualizationExportFormat::svg, VisualizationExportFormat::png,
                              VisualizationExportFormat::pdf, VisualizationExportFormat::html};

// A row of exclusive choices, reached one by one with the arrow keys; each button's id is its
// position.
QWidget* choiceRow(const QStringList& labels, QButtonGroup*& group, QWidget* parent)
{
    // The button group is parented to the row, so it is deleted with the row; the caller gets the
    // group through the reference parameter.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(row);
    for (int position = 0; position < labels.size(); ++position) {
        auto* choice = new QRadioButton(withoutMnemonics(labels[position]), row);
        // Callers depend on each id being the label's position. Background ids are cast to
        // VisualizationExportBackground, and scale ids are one less than the scale.
        group->addButton(choice, position);
        layout->addWidget(choice);
    }
    layout->addStretch(1);
    return row;
}

// An id with no button, such as 4 when a format is not in kFormats, checks nothing. Checking a
// radio button in code does not emit idClicked, so showing settings never feeds back into the
// click handlers.
void check(QButtonGroup& group, int id)
{
    if (QAbstractButton* button = group.button(id); button && !button->isChecked())
        button->setChecked(true);
}

// Finished phases get their own symbol. Idle and the three running phases share the circular
// arrows, which the status notice also starts with.
StudioSymbol statusSymbol(VisualizationExportPhase phase)
{
    switch (phase) {
    case VisualizationExportPhase::succeeded:
        return StudioSymbol::checkmarkCircle;
    case VisualizationExportPhase::cancelled:
        return StudioSymbol::xmarkCircle;
    case VisualizationExportPhase::failed:
        return StudioSymbol::exclamationmarkTriangle;
    case VisualizationExportPhase::idle:
    case VisualizationExportPhase::rendering:
    case VisualizationExportPhase::encoding:
    case VisualizationExportPhase::writing:
        break;
    }
    return StudioSymbol::arrowTriangle2Circlepath;
}

} // namespace

// The controller is held in a QPointer, so once it is destroyed, showExportState, dismissFailure,
// startExport and cancelExport do nothing.
VisualizationStudioExportPanel::VisualizationStudioExportPanel(VisualizationAsyncExportController& controller,
                                                               std::shared_ptr<FileSaveChoosing> chooser,
                                                               QWidget* parent)
    : QWidget(parent), controller_(&controller), chooser_(std::move(chooser))
{
    // The sections are made in tab order: each widget joins the focus chain as it is created.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(formatSection());
    layout->addWidget(sizeSection());
    layout->addWidget(backgroundSection());
    layout->addWidget(scaleSection());
    layout->addWidget(pdfNoteSection());
    layout->addLayout(actionSection());
    addNoticeSection(*layout);

    // The connections are made only after every section exists, because they use the pickers,
    // fields and buttons those sections create.
    connectChoices();
    connectSizeFields();
    connect(exportButton_, &QPushButton::clicked, this, &VisualizationStudioExportPanel::startExport);
    connect(cancelButton_, &QPushButton::clicked, this, &VisualizationStudioExportPanel::cancelExport);
    connect(&controller, &VisualizationAsyncExportController::changed, this,
            &VisualizationStudioExportPanel::showExportState);

    // Fills the fields and pickers from the default settings. Through showChoices it also sets
    // which rows are visible and whether Export is enabled, before the panel is first shown.
    showSettings();
    showExportState();
}

QWidget* VisualizationStudioExportPanel::formatSection()
{
    // The labels follow kFormats, so each format's button id is its index in that array.
    QStringList formatLabels;
    for (const VisualizationExportFormat format : kFormats)
        formatLabels << exportKindLabel(format);
    return new StudioFieldRow(tr("Format"), choiceRow(formatLabels, formatPicker_, this), this);
}

QWidget* VisualizationStudioExportPanel::sizeSection()
{
    // Kept so that showChoices can hide the whole row when the format is SVG or HTML.
    sizeRow_ = new QWidget(this);
    widthField_ = new QLineEdit(sizeRow_);
    widthField_->setAccessibleName(tr("Width"));
    heightField_ = new QLineEdit(sizeRow_);
    heightField_->setAccessibleName(tr("Height"));
    auto* sizeLayout = new QHBoxLayout(sizeRow_);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    // With a field empty, the placeholder shows the same word as its accessible name.
    for (QLineEdit* field : {widthField_, heightField_}) {
        field->setFixedWidth(kSizeFieldWidth);
        field->setPlaceholderText(field->accessibleName());
    }
    sizeLayout->addWidget(studioLabel(tr("Width"), StudioTextStyle::body, sizeRow_));
    sizeLayout->addWidget(widthField_);
    sizeLayout->addWidget(studioLabel(QStringLiteral("\u00d7"), StudioTextStyle::body, sizeRow_));
    sizeLayout->addWidget(studioLabel(tr("Height"), StudioTextStyle::body, sizeRow_));
    sizeLayout->addWidget(heightField_);
    sizeLayout->addWidget(studioLabel(tr("points"), StudioTextStyle::body, sizeRow_));
    sizeLayout->addStretch(1);
    return sizeRow_;
}

QWidget* VisualizationStudioExportPanel::backgroundSection()
{
    // The order of the labels gives the ids that are cast to and from
    // VisualizationExportBackground, so White and Transparent sit at those enumerators' values.
    backgroundRow_ = new StudioFieldRow(tr("Background"),
                                        choiceRow({tr("White"), tr("Transparent")}, backgroundPicker_, this), this);
    // Kept so that showChoices can hide Transparent for PDF, where only White is offered.
    transparentChoice_ = backgroundPicker_->button(static_cast<int>(VisualizationExportBackground::transparent));
    return backgroundRow_;
}

QWidget* VisualizationStudioExportPanel::scaleSection()
{
    // Ids 0 to 3 stand for scales 1 to 4. The click handler adds 1, and showChoices subtracts 1.
    scaleRow_ = new StudioFieldRow(
        tr("Raster scale"), choiceRow({tr("1\u00d7"), tr("2\u00d7"), tr("3\u00d7"), tr("4\u00d7")}, scalePicker_, this),
        this);
    return scaleRow_;
}

QWidget* VisualizationStudioExportPanel::pdfNoteSection()
{
    // Shown only while the format is PDF.
    pdfNote_ = studioLabel(tr("PDF uses the selected point dimensions and a white page background. Raster scale and "
                              "transparency do not apply."),
                           StudioTextStyle::caption, this);
    useSecondaryColour(*pdfNote_);
    return pdfNote_;
}

QLayout* VisualizationStudioExportPanel::actionSection()
{
    exportButton_ = new QPushButton(this);
    exportButton_->setMinimumHeight(kMinimumButtonHeight);
    exportButton_->setAutoDefault(false);
    // A button's own shortcut would be replaced each time its title changes with the format.
    auto* exportShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), exportButton_);
    connect(exportShortcut, &QShortcut::activated, this, [this] {
        if (exportButton_->isVisible() && exportButton_->isEnabled())
            exportButton_->click();
    });
    cancelButton_ = new QPushButton(tr("Cancel Export"), this);
    cancelButton_->setMinimumHeight(kMinimumButtonHeight);
    // Cancel's title never changes, so the button can keep its own shortcut.
    cancelButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape));
    cancelButton_->setAutoDefault(false);
    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, kProgressSteps);
    progressBar_->setTextVisible(false);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(exportButton_);
    actionRow->addWidget(cancelButton_);
    actionRow->addWidget(progressBar_, 1);
    actionRow->addStretch(0);
    return actionRow;
}

void VisualizationStudioExportPanel::addNoticeSection(QVBoxLayout& layout)
{
    // The text is fixed. showChoices shows the warning whenever the settings yield no options.
    limitWarning_ = new StudioNotice(StudioSymbol::exclamationmarkTriangle, errorColour(), StudioTextStyle::body, this);
    limitWarning_->setText(tr("Width and height must be between 1 and 4096, PNG scale between 1 and 4, and final "
                              "output no larger than 4 megapixels."));
    // Starts with no colour and the running symbol; showExportState replaces the symbol with the
    // one for each phase.
    status_ = new StudioNotice(StudioSymbol::arrowTriangle2Circlepath, QColor(), StudioTextStyle::body, this);
    layout.addWidget(limitWarning_);
    layout.addWidget(status_);
}

void VisualizationStudioExportPanel::connectChoices()
{
    // Every handler ends in showChoices, so the checked buttons, the visible rows, the Export
    // title and its enabled state follow each choice.
    connect(formatPicker_, &QButtonGroup::idClicked, this, [this](int id) {
        settings_.setFormat(kFormats[static_cast<std::size_t>(id)]);
        showChoices();
    });
    connect(backgroundPicker_, &QButtonGroup::idClicked, this, [this](int id) {
        // For example, id 1, the second label, becomes the background enumerator whose value is 1.
        settings_.background = static_cast<VisualizationExportBackground>(id);
        showChoices();
    });
    connect(scalePicker_, &QButtonGroup::idClicked, this, [this](int id) {
        // Id 0 is scale 1, and id 3 is scale 4.
        settings_.scale = id + 1;
        showChoices();
    });
}

void VisualizationStudioExportPanel::connectSizeFields()
{
    // textEdited fires only on the user's typing, not on setText, so showSettings rewriting a
    // field does not run sizeEdited again.
    connect(widthField_, &QLineEdit::textEdited, this,
            [this] { sizeEdited(widthField_, &VisualizationExportSettings::width); });
    connect(heightField_, &QLineEdit::textEdited, this,
            [this] { sizeEdited(heightField_, &VisualizationExportSettings::height); });
    // A finished field shows its number as the locale writes it, whatever was typed.
    connect(widthField_, &QLineEdit::editingFinished, this, &VisualizationStudioExportPanel::showSettings);
    connect(heightField_, &QLineEdit::editingFinished, this, &VisualizationStudioExportPanel::showSettings);
}

// Only stores what Export will use and redraws nothing. startExport does nothing until a payload
// has been given.
void VisualizationStudioExportPanel::setExport(std::shared_ptr<const VisualizationRendererPayload> payload,
                                               std::string title, std::string provenance,
                                               const VisualizationRenderAppearance& appearance)
{
    payload_ = std::move(payload);
    title_ = std::move(title);
    provenance_ = std::move(provenance);
    appearance_ = appearance;
}

// Acts only when the controller still exists, is not running and has failed. The flag stays set
// until the next startExport clears it.
void VisualizationStudioExportPanel::dismissFailure()
{
    if (!controller_ || controller_->isRunning() || controller_->phase() != VisualizationExportPhase::failed)
        return;
    failureDismissed_ = true;
    showExportState();
}

// The member pointer lets one function serve both fields. In US English, "1,024" is read as 1024,
// while "12a" is no number. A number outside the limits is still stored, and showChoices then
// shows the warning.
void VisualizationStudioExportPanel::sizeEdited(QLineEdit* field, int VisualizationExportSettings::*side)
{
    bool isNumber = false;
    const int value = locale().toInt(field->text().trimmed(), &isNumber);
    // Text that is no whole number leaves the size as it was, until the field is left.
    if (!isNumber)
        return;
    settings_.*side = value;
    showChoices(); // the field keeps the text as typed while the user is at it
}

void VisualizationStudioExportPanel::showSettings()
{
    // Rewrites what was typed in the locale's form; in US English, 1024 shows as "1,024".
    widthField_->setText(locale().toString(settings_.width));
    heightField_->setText(locale().toString(settings_.height));
    showChoices();
}

void VisualizationStudioExportPanel::showChoices()
{
    // Only PNG is raster and takes scale and transparency; PNG and PDF both take a size and a
    // background.
    const VisualizationExportFormat format = settings_.format;
    const bool raster = format == VisualizationExportFormat::png;
    const bool sized = raster || format == VisualizationExportFormat::pdf;
    // The format's position in kFormats is its picker id.
    check(*formatPicker_, static_cast<int>(std::ranges::find(kFormats, format) - kFormats.begin()));
    check(*backgroundPicker_, static_cast<int>(settings_.background));
    check(*scalePicker_, settings_.scale - 1);
    sizeRow_->setVisible(sized);
    backgroundRow_->setVisible(sized);
    // For PDF the background row stays visible but offers only White; for SVG and HTML the whole
    // row is hidden.
    transparentChoice_->setVisible(raster);
    scaleRow_->setVisible(raster);
    pdfNote_->setVisible(format == VisualizationExportFormat::pdf);
    exportButton_->setText(withoutMnemonics(tr("Export %1").arg(exportKindLabel(format))));
    // The warning shows whenever options() is empty.
    limitWarning_->setVisible(!settings_.options());
    // Needed because Export's enabled state depends on the settings giving options.
    showExportState();
}

void VisualizationStudioExportPanel::showExportState()
{
    if (!controller_)
        return;
    const bool running = controller_->isRunning();
    // Export is enabled only when no export runs, no save panel is open and the settings are
    // within the limits.
    exportButton_->setEnabled(!running && !choosingDestination_ && settings_.options().has_value());
    cancelButton_->setVisible(running);
    progressBar_->setVisible(running);
    // For example, a progress of 0.5 fills the bar to 500 of 1000.
    progressBar_->setValue(static_cast<int>(controller_->progress() * kProgressSteps));
    // Screen readers read the bar by the controller's latest status text.
    progressBar_->setAccessibleName(controller_->lastStatus());

    const QString& text = controller_->lastStatus();
    // Hidden while there is no text, and after dismissFailure until the next export begins.
    status_->setVisible(!text.isEmpty() && !failureDismissed_);
    status_->setSymbol(statusSymbol(controller_->phase()));
    const QString spoken = tr("Export status: %1").arg(text);
    // The status is updated, and announced, only when its text or spoken form changes, so repeated
    // changed signals with the same status are not spoken again.
    if (status_->text() != text || status_->accessibleName() != spoken) {
        status_->setText(text, spoken);
        // Screen readers hear each new status as it comes.
        QAccessibleEvent event(status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Returns at once without a payload or controller, while an export runs, or while a save panel is
// already open, so two exports never overlap.
QCoro::Task<> VisualizationStudioExportPanel::startExport()
{
    if (!payload_ || !controller_ || controller_->isRunning() || choosingDestination_)
        co_return;
    failureDismissed_ = false; // whatever this export ends in is shown
    // The panel, and the studio with its controller, may close while the save panel is open; after
    // it, members are touched only through these.
    const QPointer<VisualizationStudioExportPanel> self(this);
    // Kept as a local so that it is still usable, or seen as null, after the panel has gone.
    const QPointer<VisualizationAsyncExportController> controller = controller_;
    // Safe to call more than once or after the panel is destroyed. A second call only sets the
    // flag to false again and redraws.
    const auto endChoosing = [self] {
        if (!self)
            return;
        self->choosingDestination_ = false;
        self->showExportState();
    };
    try {
        // Settings outside the limits, reachable when startExport is called directly, are reported
        // as a rendering failure.
        const std::optional<VisualizationExportOptions> options = settings_.options();
        if (!options)
            throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
        const VisualizationExportFormat format = settings_.format;
        const QString extension = QString::fromUtf8(rawValue(format));
        // The proposed name is built from the chart's title and its dataset's content hash.
        const std::string name =
            VisualizationExportService::defaultFileName(title_, payload_->specification().datasetContentHash, format);
        // The format and options are read before the save panel opens, so changes made while it is
        // open do not reach this export.
        VisualizationExportRequest request{
            .payload = *payload_,
            .format = format,
            .options = *options,
            .provenance = provenance_,
            .appearance = appearance_,
        };

        // While the flag is set, Export is disabled and further calls to startExport return at
        // once.
        choosingDestination_ = true;
        showExportState();
        // The local shared_ptr keeps the chooser alive across the co_await, even if the panel is
        // destroyed meanwhile.
        const std::shared_ptr<FileSaveChoosing> chooser = chooser_;
        auto choosing =
            VisualizationExportService::chooseExportDestination(*chooser, QString::fromStdString(name), extension);
        const std::optional<std::filesystem::path> destination = co_await choosing;
        endChoosing();
        // A dismissed save panel gives no path, and the controller records it as cancelled.
        if (!destination)
            throw VisualizationExportLifecycleError(VisualizationExportLifecycleError::Kind::cancelled);
        // The controller may have been destroyed while the save panel was open; then the export is
        // dropped.
        if (controller)
            controller->start(std::move(request), *destination);
    } catch (const VisualizationExportLifecycleError& failure) {
        // Resets the flag when the chooser itself throws. Cancelled lifecycle errors become
        // markCancelled, and every other lifecycle error becomes markFailed.
        endChoosing();
        if (controller && failure.kind() == VisualizationExportLifecycleError::Kind::cancelled)
            controller->markCancelled();
        else if (controller)
            controller->markFailed(failure);
    } catch (const std::exception& failure) {
        // Catches any other failure, including the rendering failure thrown for settings outside
        // the limits.
        endChoosing();
        if (controller)
            controller->markFailed(failure);
    }
}

void VisualizationStudioExportPanel::cancelExport()
{
    // Without a controller, there is nothing to cancel.
    if (controller_)
        controller_->cancel();
}

} // namespace quillbrae
