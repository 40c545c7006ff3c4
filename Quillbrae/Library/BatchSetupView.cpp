/*
 * Builds the New Batch page: source folders, the library folder and a scan section, stacked from
 * top to bottom. The widgets are built once. The show functions refill them from AppModel whenever
 * its matching change signal fires, and the constructor calls them once to fill the page at the
 * start. User actions (choosing, dropping or removing folders, changing the library, cancelling)
 * go straight to the model. Scan starts a coroutine that does not depend on the page and hands a
 * batch it produces to onScanned. The model's error message is shown as an alert, and dismissing
 * the alert clears the message.
 */
#include "Library/BatchSetupView.h"

#include "Foundation/AppModel.h"
#include "Foundation/SystemSymbol.h"
#include "Library/FailureAlert.h"
#include "Library/MiddleElidedLabel.h"
#include "Resolution/SheetStyle.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillbrae {
namespace {

constexpr int kPadding = 20;
constexpr int kSectionSpacing = 18;
constexpr int kRowSpacing = 8;
constexpr int kSymbolSize = 16;

// An icon and a label side by side, both in the secondary style.
QWidget* symbolRow(SystemSymbol symbol, QLabel* label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    auto* icon = new QLabel(row);
    icon->setPixmap(
        symbolPixmap(symbol, toneColor(Tone::secondary, row->palette()), kSymbolSize, row->devicePixelRatioF()));
    layout->addWidget(icon);
    applyTone(*label, Tone::secondary);
    layout->addWidget(label, 1);
    return row;
}

QFrame* section(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

} // namespace

BatchSetupView::BatchSetupView(AppModel& model, StoreContext& context,
                               std::function<void(std::shared_ptr<BatchEntity>)> onScanned, QWidget* parent)
    : QWidget(parent), model_(model), context_(context), onScanned_(std::move(onScanned))
{
    setWindowTitle(tr("New Batch"));
    setAccessibleName(tr("New Batch"));
    setAcceptDrops(true);

    // The sections must be built before the shortcuts and the show functions below, which use
    // scanFolders_, progress_ and the labels they create.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSectionSpacing);
    layout->addWidget(makeSourcesSection());
    layout->addWidget(makeLibrarySection());
    layout->addWidget(makeScanSection());
    layout->addStretch(1);

    // The page's default action: Return scans whenever Scan Folders can be pressed.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetWithChildrenShortcut makes Return work while focus is anywhere inside the page.
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, scanFolders_, &QPushButton::click);
    }

    // Each model signal refreshes only the part of the page that depends on it.
    connect(&model_, &AppModel::sourceURLsChanged, this, &BatchSetupView::showSources);
    connect(&model_, &AppModel::destinationURLChanged, this, &BatchSetupView::showLibrary);
    connect(&model_, &AppModel::isScanningChanged, this, &BatchSetupView::showScan);
    connect(&model_, &AppModel::scanStatusChanged, this, &BatchSetupView::showScan);
    connect(&model_, &AppModel::errorMessageChanged, this, &BatchSetupView::showAlert);
    showSources();
    showLibrary();
    showScan();
    // A failure of a scan that ended while the page was away shows now.
    showAlert();
}

QWidget* BatchSetupView::makeSourcesSection()
{
    auto* group = new QWidget(this);
    auto* outer = new QVBoxLayout(group);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plainLabel(tr("Source folders"), calloutFont(font()), Tone::secondary, group));

    auto* frame = section(group);
    auto* layout = new QVBoxLayout(frame);
    auto* choose = new QPushButton(tr("Choose Source Folders\u2026"), frame);
    choose->setObjectName(QStringLiteral("chooseSourceFolders"));
    choose->setAccessibleName(tr("Choose Source Folders"));
    choose->setAutoDefault(false);
    // The model outlives the page, and the panel's answer is its to take.
    connect(choose, &QPushButton::clicked, this, [this] { model_.chooseSourceFolders(); });
    layout->addWidget(choose, 0, Qt::AlignLeft);

    noFolders_ =
        plainLabel(tr("No folders selected \u2014 choose folders or drag them here"), font(), Tone::secondary, frame);
    noFolders_->setObjectName(QStringLiteral("noFolders"));
    layout->addWidget(noFolders_);
    // Holds one row per source folder; showSources empties and refills it.
    folderRows_ = new QVBoxLayout;
    layout->addLayout(folderRows_);
    outer->addWidget(frame);

    outer->addWidget(plainLabel(tr("Scanning is read-only. Files change only after you confirm Rename in Place; "
                                   "consolidation copies them."),
                                captionFont(font()), Tone::secondary, group));
    return group;
}

QWidget* BatchSetupView::makeLibrarySection()
{
    auto* group = new QWidget(this);
    auto* outer = new QVBoxLayout(group);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = section(group);
    auto* row = new QHBoxLayout(frame);
    libraryPath_ = new MiddleElidedLabel(QString(), frame);
    libraryPath_->setObjectName(QStringLiteral("libraryPath"));
    row->addWidget(symbolRow(SystemSymbol::folderBadgeGearshape, libraryPath_, frame), 1);
    auto* change = new QPushButton(tr("Change\u2026"), frame);
    change->setObjectName(QStringLiteral("changeLibrary"));
    change->setAccessibleName(tr("Change library folder"));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, [this] { model_.chooseLibraryFolder(); });
    row->addWidget(change);
    outer->addWidget(frame);

    libraryFooter_ = plainLabel(tr("Created the first time you consolidate \u2014 nothing is written until then."),
                                captionFont(font()), Tone::secondary, group);
    libraryFooter_->setObjectName(QStringLiteral("libraryFooter"));
    outer->addWidget(libraryFooter_);
    return group;
}

QWidget* BatchSetupView::makeScanSection()
{
    auto* frame = section(this);
    auto* layout = new QVBoxLayout(frame);
    // Enabled only by showScan, never here.
    scanFolders_ = new QPushButton(tr("Scan Folders"), frame);
    scanFolders_->setObjectName(QStringLiteral("scanFolders"));
    scanFolders_->setAccessibleName(tr("Scan Folders"));
    applyProminence(*scanFolders_);
    connect(scanFolders_, &QPushButton::clicked, this, &BatchSetupView::scan);
    layout->addWidget(scanFolders_, 0, Qt::AlignLeft);

    progress_ = new QWidget(frame);
    progress_->setObjectName(QStringLiteral("scanProgress"));
    auto* progressLayout = new QHBoxLayout(progress_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(progress_);
    // No end is known while a scan runs.
    bar->setRange(0, 0);
    bar->setMaximumWidth(160);
    progressText_ = plainLabel(QString(), font(), Tone::secondary, progress_);
    progressText_->setObjectName(QStringLiteral("scanStatus"));
    auto* cancel = new QPushButton(tr("Cancel"), progress_);
    cancel->setObjectName(QStringLiteral("cancelScan"));
    cancel->setAccessibleName(tr("Cancel Scan"));
    cancel->setToolTip(tr("Stop reading the folders; nothing of this scan is kept"));
    cancel->setAutoDefault(false);
    // Cancelling goes to the model directly, so it works whichever page started the scan.
    connect(cancel, &QPushButton::clicked, &model_, &AppModel::cancelScan);
    progressLayout->addWidget(bar);
    progressLayout->addWidget(progressText_, 1);
    progressLayout->addWidget(cancel);
    layout->addWidget(progress_);
    return frame;
}

void BatchSetupView::showSources()
{
    // takeAt returns null once the layout is empty, which ends the loop; each row widget is
    // deleted along with its layout item.
    while (QLayoutItem* item = folderRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<QUrl>& folders = model_.sourceURLs();
    // The placeholder shows only while the list is empty.
    noFolders_->setVisible(folders.isEmpty());
    for (const QUrl& folder : folders) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("sourceFolder"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* path = new MiddleElidedLabel(folder.toLocalFile(), row);
        path->setObjectName(QStringLiteral("sourceFolderPath"));
        layout->addWidget(symbolRow(SystemSymbol::folder, path, row), 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeFolder"));
        remove->setAutoRaise(true);
        remove->setIcon(symbolIcon(SystemSymbol::minusCircleFill, toneColor(Tone::secondary, palette())));
        remove->setToolTip(tr("Remove this folder"));
        remove->setAccessibleName(tr("Remove this folder"));
        remove->setAccessibleDescription(folder.toLocalFile());
        // Removing rebuilds the rows, this button with them, so it happens once the click is over.
        connect(
            remove, &QToolButton::clicked, this, [this, folder] { model_.removeSource(folder); }, Qt::QueuedConnection);
        layout->addWidget(remove);
        folderRows_->addWidget(row);
    }
    // Whether Scan Folders can be pressed depends on there being at least one source, so the scan
    // section is refreshed too.
    showScan();
}

void BatchSetupView::showLibrary()
{
    libraryPath_->setFullText(tr("Library: %1").arg(model_.libraryDisplayPath()));
    // The footer shows only while no library folder has been chosen.
    libraryFooter_->setVisible(!model_.destinationURL().has_value());
}

void BatchSetupView::showScan()
{
    // Pressable only with at least one source and no scan running; for example, two folders during
    // a scan give a disabled button.
    scanFolders_->setEnabled(!model_.sourceURLs().isEmpty() && !model_.isScanning());
    progress_->setVisible(model_.isScanning());
    // The model's status is shown as it comes.
    progressText_->setText(model_.scanStatus().value_or(tr("Scanning\u2026")));
}

void BatchSetupView::showAlert()
{
    // Nothing is shown while the model has no error message.
    if (!model_.errorMessage())
        return;
    // alert_ is passed to presentFailureAlert, and closing the alert clears the model's message.
    presentFailureAlert(alert_, *model_.errorMessage(), *this, [this] { model_.setErrorMessage(std::nullopt); });
}

namespace {

// Held by nobody: a scan goes on to its end when the page is gone, and still hands over its batch.
QCoro::Task<> runScan(AppModel& model, StoreContext& context,
                      std::function<void(std::shared_ptr<BatchEntity>)> onScanned)
{
    // A null batch is not handed over.
    std::shared_ptr<BatchEntity> batch = co_await model.startScan(context);
    if (batch)
        onScanned(std::move(batch));
}

} // namespace

void BatchSetupView::scan()
{
    // Return reaches here whether or not the button can be pressed; one scan at a time.
    if (!scanFolders_->isEnabled())
        return;
    // The returned task is dropped. The std::function is copied into the coroutine frame, so it
    // survives the page, but the model and context are held by reference and must outlive the
    // scan.
    runScan(model_, context_, onScanned_);
}

void BatchSetupView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry URLs are accepted, so other drags show as not allowed.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void BatchSetupView::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt checks acceptance again on each move, so the same test repeats here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void BatchSetupView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // Every URL in the drop goes to the model, which decides what to list.
    model_.addSources(event->mimeData()->urls());
    // Accepted also when every item was listed already or is gone.
    event->acceptProposedAction();
}

} // namespace quillbrae
