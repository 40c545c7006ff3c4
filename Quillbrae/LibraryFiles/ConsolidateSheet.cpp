/*
 * A window-modal sheet that previews consolidating a batch into the library folder and offers to
 * consolidate or to review first. present builds the sheet. Its first show starts loadSummary, a
 * coroutine that resolves the destination folder, turns the documents into copy items a slice per
 * event-loop turn, and then plans the copies on another thread, counting copies, collapsed
 * duplicates and files already present. Each stage stores its result in the sheet's fields and
 * calls refresh, which rebuilds the labels, buttons and height from them. A choice closes the
 * sheet before its signal is emitted.
 */
#include "LibraryFiles/ConsolidateSheet.h"

#include "LibraryFiles/ConsolidationCoordinator.h"

#include "Foundation/AppModel.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/BookmarkStore.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/OffMainThread.h"
#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include "FileOperations/ConsolidationPlanner.h"
#include "Platform/Cancellation.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace quillbrae {
namespace {

// A fixed width, so refresh can shorten the path and compute the height against a known width.
constexpr int kWidth = 480;
constexpr int kPadding = 20;
constexpr int kSpacing = 14;
// How many documents are read in one turn of the event loop before it yields.
constexpr std::size_t kDocumentsPerTurn = 1000;

// A label of one line, cut short rather than wrapped.
QLabel* lineLabel(const QFont& font, Tone tone, QWidget* parent)
{
    QLabel* label = plainLabel(QString(), font, tone, parent);
    label->setWordWrap(false);
    return label;
}

// The text in at most two lines of `width`, shortened in the middle when it needs more. Paths
// rarely have blanks to wrap at, so the lines break wherever the first one is full.
QString twoLinesShortenedInTheMiddle(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Some room for the break not falling exactly at the end of the first line.
    const QString shortened = metrics.elidedText(text, Qt::ElideMiddle, 2 * width - metrics.averageCharWidth() * 2);
    qsizetype split = shortened.size();
    // Walks back from the end until the prefix fits; stopping at 1 keeps at least one character on
    // the first line.
    while (split > 1 && metrics.horizontalAdvance(shortened.left(split)) > width)
        --split;
    return shortened.left(split) + QLatin1Char('\n') + shortened.mid(split);
}

// Uses symlink_status rather than status, so a dangling symbolic link at the name still counts as
// something there.
bool somethingAt(const std::filesystem::path& path)
{
    std::error_code unexamined;
    // A name that cannot be examined counts as free; the run finds out for itself.
    return std::filesystem::exists(std::filesystem::symlink_status(path, unexamined));
}

std::filesystem::path localPath(const QString& path)
{
    // Converts with Qt's encoding for file names, the form that the filesystem calls take.
    return QFile::encodeName(path).toStdString();
}

} // namespace

ConsolidateSheet::ConsolidateSheet(std::shared_ptr<BatchEntity> batch, NamingTemplate namingTemplate,
                                   FolderScheme folderScheme, QSettings& defaults, QWidget* parent)
    : QDialog(parent), batch_(std::move(batch)), template_(namingTemplate), folderScheme_(std::move(folderScheme)),
      defaults_(defaults)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Consolidate to Library"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);

    QLabel* title = plainLabel(tr("Consolidate to Library"), sheetTitleFont(font()), Tone::primary, this);
    layout->addWidget(symbolBeside(SystemSymbol::folderBadgePlus, Tone::primary, title, this));
    layout->addWidget(buildDestinationBlock());
    addCounts(*layout);
    addNotes(*layout);
    addButtons(*layout);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Both consolidate buttons emit the same choice; refresh shows only one of them at a time.
    connect(consolidate_, &QPushButton::clicked, this, [this] { closeThen(&ConsolidateSheet::consolidateChosen); });
    connect(consolidateAccepted_, &QPushButton::clicked, this,
            [this] { closeThen(&ConsolidateSheet::consolidateChosen); });
    connect(reviewFirst_, &QPushButton::clicked, this, [this] { closeThen(&ConsolidateSheet::reviewFirstChosen); });

    setFixedWidth(kWidth);
    // The first refresh shows the planning bar and sets the height before anything is loaded.
    refresh();
}

QWidget* ConsolidateSheet::buildDestinationBlock()
{
    auto* destinationBlock = new QWidget(this);
    auto* destinationLayout = new QVBoxLayout(destinationBlock);
    destinationLayout->setContentsMargins(0, 0, 0, 0);
    destinationLayout->setSpacing(4);
    destination_ = lineLabel(font(), Tone::primary, destinationBlock);
    destination_->setObjectName(QStringLiteral("destination"));
    destination_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    destinationLayout->addWidget(destination_);
    folderNote_ = plainLabel(tr("This folder is created the first time you consolidate."), calloutFont(font()),
                             Tone::secondary, destinationBlock);
    destinationLayout->addWidget(folderNote_);
    return destinationBlock;
}

void ConsolidateSheet::addCounts(QVBoxLayout& layout)
{
    planning_ = new QProgressBar(this);
    // A range of 0 to 0 makes the bar show activity without a fraction done.
    planning_->setRange(0, 0);
    planning_->setTextVisible(false);
    planning_->setMaximumSize(120, 8);
    planning_->setAccessibleName(tr("Planning the copies"));
    layout.addWidget(planning_);
    counts_ = new QWidget(this);
    auto* countsLayout = new QHBoxLayout(counts_);
    countsLayout->setContentsMargins(0, 0, 0, 0);
    countsLayout->setSpacing(16);
    toCopy_ = lineLabel(font(), Tone::secondary, counts_);
    collapsed_ = lineLabel(font(), Tone::secondary, counts_);
    present_ = lineLabel(font(), Tone::secondary, counts_);
    countsLayout->addWidget(symbolBeside(SystemSymbol::docOnDoc, Tone::secondary, toCopy_, counts_));
    countsLayout->addWidget(symbolBeside(SystemSymbol::squareOnSquare, Tone::secondary, collapsed_, counts_));
    countsLayout->addWidget(symbolBeside(SystemSymbol::checkmarkCircle, Tone::secondary, present_, counts_));
    countsLayout->addStretch(1);
    layout.addWidget(counts_);
}

void ConsolidateSheet::addNotes(QVBoxLayout& layout)
{
    QLabel* note = plainLabel(tr("A small “.citation.json” record is saved beside each copy so other tools can "
                                 "read the citation."),
                              calloutFont(font()), Tone::secondary, this);
    layout.addWidget(symbolBeside(SystemSymbol::docText, Tone::secondary, note, this));

    warning_ = plainLabel(QString(), calloutFont(font()), Tone::primary, this);
    // Hidden by refresh unless at least one document still needs review.
    warningLine_ = symbolBeside(SystemSymbol::exclamationmarkTriangle, Tone::orange, warning_, this);
    layout.addWidget(warningLine_);
}

void ConsolidateSheet::addButtons(QVBoxLayout& layout)
{
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    applyTone(*divider, Tone::tertiary);
    layout.addWidget(divider);

    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    consolidate_ = new QPushButton(tr("Consolidate"), this);
    consolidate_->setObjectName(QStringLiteral("consolidate"));
    consolidateAccepted_ = new QPushButton(tr("Consolidate Accepted"), this);
    consolidateAccepted_->setObjectName(QStringLiteral("consolidateAccepted"));
    reviewFirst_ = new QPushButton(tr("Review First"), this);
    reviewFirst_->setObjectName(QStringLiteral("reviewFirst"));
    // Return presses the default button whichever has the focus; Space presses the focused one.
    for (QPushButton* button : {cancel_, consolidate_, consolidateAccepted_, reviewFirst_})
        button->setAutoDefault(false);
    // The two prominent buttons are not shown together: refresh shows Consolidate without a
    // warning and Review First with one.
    applyProminence(*consolidate_);
    applyProminence(*reviewFirst_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(consolidate_);
    buttons->addWidget(consolidateAccepted_);
    buttons->addWidget(reviewFirst_);
    layout.addLayout(buttons);
}

ConsolidateSheet* ConsolidateSheet::present(std::shared_ptr<BatchEntity> batch, const AppSettings& settings,
                                            QSettings& defaults, QWidget* parent)
{
    // A stored naming template that cannot be read falls back to the default template.
    const NamingTemplate namingTemplate = NamingTemplate::fromRawValue(settings.namingTemplateRawValue().toStdString())
                                              .value_or(NamingTemplate::defaultTemplate());
    auto* sheet =
        new ConsolidateSheet(std::move(batch), namingTemplate,
                             ConsolidationCoordinator::folderScheme(settings.folderSchemeRawValue()), defaults, parent);
    // The sheet is deleted once closed, which is why the coroutine checks its QPointer after every
    // suspension.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the sheet and returns at once, so present hands back the sheet while it is
    // still up.
    sheet->open();
    return sheet;
}

std::optional<QString> ConsolidateSheet::libraryFolderPath(const BatchEntity& batch, QSettings& defaults)
{
    const BookmarkStore bookmarks(defaults);
    // A batch with destination bookmark data tries that first; a batch without it goes straight to
    // the library folder last chosen.
    if (!batch.destinationBookmarkData().isEmpty()) {
        try {
            return bookmarks.resolveBookmarkData(batch.destinationBookmarkData()).toLocalFile();
        } catch (const BookmarkError&) {
            // A stale bookmark falls back to the last folder chosen, like one that cannot be read.
        } catch (const BookmarkRecordError&) {
        }
    }
    // Then the library folder from the bookmark store; none when neither resolves.
    if (const auto library = bookmarks.resolveLibraryFolder())
        return library->url.toLocalFile();
    return std::nullopt;
}

ConsolidateSheet::~ConsolidateSheet()
{
    // Reaches the stop token copied into a running plan, so planning ends at its next copy instead
    // of running on for a sheet that is gone.
    stopPlanning_.request_stop();
}

void ConsolidateSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent comes on every show; the summary loads only on the first.
    if (loaded_)
        return;
    loaded_ = true;
    loadSummary(this);
}

QCoro::Task<> ConsolidateSheet::loadSummary(QPointer<ConsolidateSheet> sheet)
{
    const std::optional<QString> library = libraryFolderPath(*sheet->batch_, sheet->defaults_);
    if (library) {
        sheet->destinationPath_ = *library;
    } else {
        // Without a known library folder, the sheet proposes "Quillbrae Library" in the user's
        // documents folder, or the literal "~/Documents" form when that folder is unknown. It
        // marks the folder as not existing, so the note about creating it shows.
        const auto documents = AppModel::userDocumentsDirectory();
        sheet->destinationPath_ = documents
            ? QDir(documents->toLocalFile()).filePath(QStringLiteral("Quillbrae Library"))
            : QStringLiteral("~/Documents/Quillbrae Library");
        sheet->destinationExists_ = false;
    }
    sheet->refresh();

    // The documents are read and copied a slice per turn of the event loop, after the sheet has
    // shown: with thousands of them, the copying alone would hold up the window.
    ConsolidatePlanSummary counted;
    std::vector<ConsolidationItem> items;
    // Yields once so the sheet paints with its destination before any document is read; the sheet
    // may have closed by then.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!sheet)
        co_return;
    const auto documents = sheet->batch_->documents();
    for (std::size_t begin = 0; begin < documents.size(); begin += kDocumentsPerTurn) {
        if (begin > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!sheet)
                co_return;
        }
        // The last slice stops at the end of the list: 2500 documents give slices of 1000, 1000
        // and 500.
        for (std::size_t index = begin; index < std::min(documents.size(), begin + kDocumentsPerTurn); ++index) {
            const DocumentEntity& document = *documents[index];
            // Accepted documents become copy items; others count as needing review unless excluded
            // from the library, and excluded ones are counted nowhere.
            if (document.isAccepted())
                items.push_back(ConsolidationCoordinator::consolidationItem(document));
            else if (!document.excludedFromLibrary())
                ++counted.needsReviewCount;
        }
    }
    struct Preview {
        bool destinationExists = false;
        ConsolidatePlanSummary summary;
    };
    // The planner runs off the main thread, so it owns everything it reads and never touches the
    // sheet, which may be deleted meanwhile.
    auto preview = [items = std::move(items), namingTemplate = sheet->template_, folderScheme = sheet->folderScheme_,
                    library, counted, stopToken = sheet->stopPlanning_.get_token()] {
        Preview result{.summary = counted};
        result.destinationExists = library && somethingAt(localPath(*library));
        // Copies count as already present only when the destination exists; for a missing folder,
        // each copy that is not a duplicate counts as to copy.
        const bool looksInLibrary = library && result.destinationExists;
        // Folder access is started only for an existing folder, and it is stopped below only if it
        // was started.
        const bool accessing = looksInLibrary && BookmarkRecord::startAccessing(*library);
        for (const PlannedCopy& copy : ConsolidationPlanner::plan(items, namingTemplate, folderScheme)) {
            // Between copies, the destructor's stop request ends the plan with the
            // CancellationError caught below.
            throwIfCancelled(stopToken);
            if (copy.duplicateOfID)
                ++result.summary.duplicatesCollapsed;
            else if (looksInLibrary && somethingAt(localPath(*library) / copy.destinationRelativePath()))
                ++result.summary.alreadyPresent;
            else
                ++result.summary.toCopy;
        }
        if (accessing)
            BookmarkRecord::stopAccessing(*library);
        return result;
    };
    std::optional<Preview> previewed;
    try {
        auto planning = offMainThread(std::move(preview));
        previewed = co_await planning;
    } catch (const CancellationError&) {
        // The sheet closed while planning.
        co_return;
    }
    if (!sheet)
        co_return;
    // The fallback destination keeps its "does not exist" mark; only a known library folder takes
    // the worker's finding.
    if (library)
        sheet->destinationExists_ = previewed->destinationExists;
    // Setting the summary makes refresh swap the progress bar for the counts and enable
    // Consolidate.
    sheet->summary_ = previewed->summary;
    sheet->refresh();
}

void ConsolidateSheet::closeThen(void (ConsolidateSheet::*chosen)())
{
    // The sheet is accepted before the signal, so it is already closed by the time the receiver
    // acts on the choice.
    accept();
    emit(this->*chosen)();
}

void ConsolidateSheet::refresh()
{
    const int textWidth = kWidth - 2 * kPadding;
    destination_->setText(twoLinesShortenedInTheMiddle(destinationPath_, destination_->fontMetrics(), textWidth));
    destination_->setToolTip(destinationPath_);
    destination_->setAccessibleName(tr("Library folder: %1").arg(destinationPath_));
    folderNote_->setVisible(!destinationExists_);

    planning_->setVisible(!summary_);
    counts_->setVisible(summary_.has_value());
    const bool warns = summary_ && summary_->needsReviewCount >= 1;
    if (summary_) {
        toCopy_->setText(tr("%1 to copy").arg(summary_->toCopy));
        // One duplicate gets its own wording; every other count goes through the %n plural.
        collapsed_->setText(summary_->duplicatesCollapsed == 1
                                ? tr("1 duplicate collapsed")
                                : tr("%n duplicates collapsed", nullptr, int(summary_->duplicatesCollapsed)));
        present_->setText(tr("%1 already present").arg(summary_->alreadyPresent));
        warning_->setText(summary_->needsReviewCount == 1
                              ? tr("1 document hasn't been accepted yet and will be skipped.")
                              : tr("%n documents haven't been accepted yet and will be skipped.", nullptr,
                                   int(summary_->needsReviewCount)));
    }
    warningLine_->setVisible(warns);

    // When documents await review, Consolidate gives way to Consolidate Accepted and Review First,
    // and Review First becomes the default for Return; otherwise Consolidate is the default.
    consolidate_->setVisible(!warns);
    // Disabled, with a tooltip saying why, until planning has produced a summary.
    consolidate_->setEnabled(summary_.has_value());
    consolidate_->setToolTip(summary_ ? QString() : tr("Planning the copies…"));
    consolidate_->setDefault(!warns);
    consolidateAccepted_->setVisible(warns);
    reviewFirst_->setVisible(warns);
    reviewFirst_->setDefault(warns);

    layout()->activate();
    // Rows shown or hidden above change the height, so the layout is activated and its height at
    // the fixed width becomes the sheet's fixed height.
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

} // namespace quillbrae
