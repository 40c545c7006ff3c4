/*
 * Builds the drop shelf panel as one scrolling column of header, drop card, status section and
 * action row, and keeps the last two in step with a DropShelfStore. Drags, the file dialog and the
 * paste button become store captures, or go to the host's onDrop. The store's phaseChanged,
 * batchChanged and operationIDChanged signals drive rebuildStatus and updateActions. The status
 * section is torn down and rebuilt whole on each change, and focus and preferredSizeChanged are
 * deferred to the event loop. The constructor must build the drop card before showDropTargeted
 * runs, because that method finds the card's labels by object name.
 */
#include "Capture/DropShelfPanelView.h"

#include "Capture/CaptureFileChoosing.h"
#include "Capture/CaptureMimeData.h"
#include "Capture/CaptureURL.h"
#include "Capture/DropShelfIcon.h"
#include "Capture/DropShelfStore.h"
#include "Capture/DropShelfSummary.h"
#include "Capture/RoutingLedgerView.h"
#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace quillbrae {
namespace {

// These are the two fixed widths that applyTextSize picks between. sizeHint clamps the content
// height between the two height bounds.
constexpr int kStandardWidth = 420;
constexpr int kAccessibilityWidth = 560;
constexpr int kMinimumHeight = 330;
constexpr int kMaximumHeight = 720;
// This is the row height handed to every RoutingLedgerView that captureSummary builds.
constexpr int kLedgerRowHeight = 78;

// Builds a plain-text, word-wrapping label. Its colour is set through the palette's WindowText
// role, so text that looks like markup is shown literally.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

// Passes the label's device pixel ratio to symbolPixmap and fixes the label at size by size
// logical pixels, so the layout never stretches the symbol.
QLabel* symbolLabel(SystemSymbol symbol, const QColor& colour, int size, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(symbol, colour, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A symbol and a text side by side, as one line.
QWidget* symbolAndText(SystemSymbol symbol, const QString& text, const QFont& font, const QColor& colour)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The symbol is one font line tall and aligned to the top, so it stays beside the first line
    // when the text wraps onto several.
    layout->addWidget(symbolLabel(symbol, colour, QFontMetrics(font).height()), 0, Qt::AlignTop);
    layout->addWidget(textLabel(text, font, colour), 1);
    return row;
}

// A range of 0 to 0 puts QProgressBar into its indeterminate busy mode. The accessible name stands
// in for the hidden text.
QProgressBar* busyIndicator(const QString& name)
{
    auto* indicator = new QProgressBar;
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(48, 8);
    indicator->setAccessibleName(name);
    return indicator;
}

// The object name is how tests find each button. autoDefault is off so the button never becomes a
// default button that Return would press.
QPushButton* button(const QString& text, const char* identifier)
{
    auto* pushButton = new QPushButton(text);
    pushButton->setObjectName(QLatin1String(identifier));
    pushButton->setAccessibleName(text);
    pushButton->setAutoDefault(false);
    return pushButton;
}

// The drop card: a dashed, rounded area that lights up in the data colour while a usable drag
// hovers over the panel.
class DropCard final : public QWidget {
public:
    explicit DropCard(QWidget* parent) : QWidget(parent) { }

    // Only stores the flag and schedules a repaint. paintEvent reads targeted_ for the border
    // width, border colour and fill.
    void setTargeted(bool targeted)
    {
        targeted_ = targeted;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A targeted card draws a 2-point border. The rectangle is inset by half the line width so
        // the stroke, centred on the edge, stays inside the widget: at width 2 the card spans 1 to
        // width−1.
        const double lineWidth = targeted_ ? 2 : 1;
        const QRectF card = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        // The targeted border uses the data colour. Otherwise the secondary foreground is used at
        // 35% opacity, so the idle card stays faint.
        QPen border(targeted_ ? WorkbenchPalette::data()
                              : withOpacity(foregroundColor(palette(), ForegroundStyle::secondary), 0.35),
                    lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Dashes of 6 and gaps of 5 points, in units of the line's width.
        border.setDashPattern({6 / lineWidth, 5 / lineWidth});
        painter.setPen(border);
        // The targeted fill is the data colour at 10% opacity. Otherwise it is the plain control
        // background.
        painter.setBrush(targeted_ ? withOpacity(WorkbenchPalette::data(), 0.1)
                                   : WorkbenchPalette::controlBackground());
        painter.drawRoundedRect(card, 10, 10);
    }

private:
    bool targeted_ = false;
};

} // namespace

DropShelfPanelView::DropShelfPanelView(DropShelfStore& store, HostCallbacks callbacks,
                                       std::shared_ptr<CaptureFileChoosing> fileChooser, QWidget* parent)
    : QWidget(parent), store_(store), callbacks_(std::move(callbacks)), fileChooser_(std::move(fileChooser))
{
    // The panel itself takes drops, not the card, so a drag anywhere over the panel counts as
    // targeting the card.
    setAcceptDrops(true);
    setAccessibleName(tr("Talvik Drop Shelf"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, WorkbenchPalette::windowBackground());
    setPalette(background);

    // Content scrolls only vertically. widgetResizable lets the page follow the viewport width, so
    // labels wrap instead of scrolling sideways.
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(makeHeader());
    column->addWidget(makeDropZone());
    // status_ is an empty container that rebuildStatus clears and refills. Its layout must stay a
    // QVBoxLayout, because rebuildStatus and fillStatus cast to one.
    status_ = new QWidget;
    status_->setObjectName(QStringLiteral("capture-status"));
    auto* statusLayout = new QVBoxLayout(status_);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(status_);
    column->addWidget(makeActions());
    // The trailing stretch keeps the sections at the top when the panel is taller than its
    // content.
    column->addStretch();
    scroll_->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    // The order matters. The width is fixed first; then the card, status and actions are brought
    // to the store's current state; only then are store signals connected. A panel made while a
    // batch is already held therefore shows it at once.
    applyTextSize();
    showDropTargeted();
    rebuildStatus();
    updateActions();
    // A phase change also clears the paste notice and recomputes the focus flag. A batch change
    // rebuilds the status and action visibility. A change of operation ID only decides which
    // actions show.
    connect(&store_, &DropShelfStore::phaseChanged, this, &DropShelfPanelView::phaseDidChange);
    connect(&store_, &DropShelfStore::batchChanged, this, [this] {
        rebuildStatus();
        updateActions();
    });
    connect(&store_, &DropShelfStore::operationIDChanged, this, &DropShelfPanelView::updateActions);
}

// The width is whatever applyTextSize fixed. The height is the page's hint, or its
// height-for-width at the current width if that is larger, clamped to 330..720. A page needing 900
// gets 720 and scrolls; one needing 200 gets 330.
QSize DropShelfPanelView::sizeHint() const
{
    QWidget* page = scroll_->widget();
    int contentHeight = page->sizeHint().height();
    if (page->hasHeightForWidth())
        contentHeight = std::max(contentHeight, page->heightForWidth(width()));
    return {width(), std::clamp(contentHeight, kMinimumHeight, kMaximumHeight)};
}

QWidget* DropShelfPanelView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new DropShelfIconTile(38));

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(tr("Talvik Drop Shelf"), textStyleFont(font(), TextStyle::headline),
                                foregroundColor(palette(), ForegroundStyle::primary)));
    titles->addWidget(textLabel(tr("Route a mixed batch before anything changes."),
                                textStyleFont(font(), TextStyle::caption),
                                foregroundColor(palette(), ForegroundStyle::secondary)));
    row->addLayout(titles, 1);

    // Gives the badge's caption text extra letter spacing.
    QFont badgeFont = textStyleFont(font(), TextStyle::caption2, QFont::Bold);
    badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    auto* badge = textLabel(tr("DEVELOPMENT"), badgeFont, WorkbenchPalette::inbox());
    badge->setWordWrap(false);
    const QColor inbox = WorkbenchPalette::inbox();
    // The badge is its text height plus 8 for the 4-point top and bottom padding. Halving that for
    // the corner radius makes the ends fully round; a 14-point line gives 22 and a radius of 11.
    const int badgeHeight = QFontMetrics(badgeFont).height() + 8;
    // The badge background is the inbox colour at 12% opacity, built from its red, green and blue
    // parts.
    badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, 0.12); border-radius: %4px; "
                                        "padding: 4px 7px; }")
                             .arg(inbox.red())
                             .arg(inbox.green())
                             .arg(inbox.blue())
                             .arg(badgeHeight / 2));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return header;
}

QWidget* DropShelfPanelView::makeDropZone()
{
    // The card is kept in dropCard_ because showDropTargeted later casts it back to DropCard and
    // finds its symbol and title by object name.
    auto* card = new DropCard(this);
    dropCard_ = card;
    card->setAccessibleName(tr("Drop files. Files stay together as one capture batch."));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 18, 12, 18);
    column->setSpacing(10);

    // The symbol pixmap and title text start empty. showDropTargeted fills them for the current
    // targeted state.
    auto* symbol = new QLabel;
    symbol->setObjectName(QStringLiteral("drop-symbol"));
    symbol->setAlignment(Qt::AlignCenter);
    auto* title = textLabel(QString(), textStyleFont(font(), TextStyle::headline),
                            foregroundColor(palette(), ForegroundStyle::primary));
    title->setObjectName(QStringLiteral("drop-title"));
    title->setAlignment(Qt::AlignCenter);
    auto* caption =
        textLabel(tr("Local files are fingerprinted. Links are recorded, not downloaded."),
                  textStyleFont(font(), TextStyle::caption), foregroundColor(palette(), ForegroundStyle::secondary));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    column->addWidget(title);
    column->addWidget(caption);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    chooseButton_ = button(tr("Choose Files…"), "drop-shelf-choose-files");
    // Qt key sequences name the Control key here, which is Command on macOS.
    chooseButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(chooseButton_, &QPushButton::clicked, this, &DropShelfPanelView::chooseFiles);
    buttons->addWidget(chooseButton_);
    auto* pasteButton = button(tr("Paste File or Link"), "drop-shelf-paste-link");
    pasteButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    connect(pasteButton, &QPushButton::clicked, this, &DropShelfPanelView::pasteFromPasteboard);
    buttons->addWidget(pasteButton);
    buttons->addStretch();
    column->addLayout(buttons);
    return card;
}

QWidget* DropShelfPanelView::makeActions()
{
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);

    clearButton_ = button(tr("Clear"), "drop-shelf-clear");
    // Clear goes straight to the store. The batch and phase signals that follow hide the status
    // and these actions.
    connect(clearButton_, &QPushButton::clicked, &store_, &DropShelfStore::clear);
    row->addWidget(clearButton_);
    row->addStretch();

    openWorkbenchButton_ = button(tr("Open in Workbench"), "drop-shelf-open-workbench");
    QPalette prominent = openWorkbenchButton_->palette();
    // Copies the highlight colours into the button roles so this reads as the main action.
    prominent.setColor(QPalette::Button, prominent.color(QPalette::Highlight));
    prominent.setColor(QPalette::ButtonText, prominent.color(QPalette::HighlightedText));
    openWorkbenchButton_->setPalette(prominent);
    // A host action that was not given leaves its button disabled. The click lambda still checks,
    // because the callback struct is only read, never changed, afterwards.
    openWorkbenchButton_->setEnabled(bool(callbacks_.onOpenWorkbench));
    connect(openWorkbenchButton_, &QPushButton::clicked, this, [this] {
        if (callbacks_.onOpenWorkbench)
            callbacks_.onOpenWorkbench();
    });
    row->addWidget(openWorkbenchButton_);

    openDesignLabButton_ = button(tr("Open Design Lab"), "drop-shelf-compare");
    openDesignLabButton_->setEnabled(bool(callbacks_.onOpenDesignLab));
    connect(openDesignLabButton_, &QPushButton::clicked, this, [this] {
        if (callbacks_.onOpenDesignLab)
            callbacks_.onOpenDesignLab();
    });
    row->addWidget(openDesignLabButton_);
    return actions;
}

// Builds a focusable header whose accessible name is the batch's spoken summary, with the routing
// ledger below it. It sets statusFocusTarget_ to that header, so a caller that wants another
// target must set it again afterwards, as the failed case in fillStatus does.
QWidget* DropShelfPanelView::captureSummary(const QString& title, const CaptureBatch& batch)
{
    auto* summary = new QWidget;
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("summary-header"));
    header->setFocusPolicy(Qt::TabFocus);
    header->setAccessibleName(DropShelfSummary(batch).accessibilitySummary());
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titleLabel = textLabel(title, textStyleFont(font(), TextStyle::headline),
                                 foregroundColor(palette(), ForegroundStyle::primary));
    titleLabel->setObjectName(QStringLiteral("summary-title"));
    row->addWidget(titleLabel, 1);
    const QFont noteFont = textStyleFont(font(), TextStyle::caption, QFont::Medium);
    auto* note = symbolAndText(SystemSymbol::checkmarkShield, tr("No files changed"), noteFont,
                               foregroundColor(palette(), ForegroundStyle::secondary));
    row->addWidget(note, 0, Qt::AlignVCenter);
    column->addWidget(header);
    statusFocusTarget_ = header;

    column->addWidget(new RoutingLedgerView(batch, kLedgerRowHeight));
    return summary;
}

bool DropShelfPanelView::handleDrop(const QList<QUrl>& urls)
{
    // URLs that are not capturable are left out and the order is kept. Only an empty result
    // refuses the drop, so a drop with at least one usable URL is accepted and the rest are
    // silently dropped.
    const QList<QUrl> kept = capturableURLs(urls);
    if (kept.isEmpty())
        return false;
    // A host with onDrop takes the drop entirely, and the store is not told.
    if (callbacks_.onDrop)
        callbacks_.onDrop(kept);
    else
        store_.capture(kept, CaptureIntake::drop);
    return true;
}

void DropShelfPanelView::setDropTargeted(bool targeted)
{
    // The host is told on every call, including a repeat of the same value. Callers such as
    // dragLeaveEvent check isDropTargeted_ first to avoid duplicates.
    isDropTargeted_ = targeted;
    showDropTargeted();
    if (callbacks_.onDropTargetedChange)
        callbacks_.onDropTargetedChange(targeted);
}

void DropShelfPanelView::showDropTargeted()
{
    const bool targeted = isDropTargeted_;
    static_cast<DropCard*>(dropCard_)->setTargeted(targeted);
    auto* symbol = dropCard_->findChild<QLabel*>(QStringLiteral("drop-symbol"));
    // The drop symbol is 2.2 font lines tall, truncated: a 16-pixel line gives int(35.2), which is
    // 35.
    const int symbolSize = int(QFontMetrics(font()).height() * 2.2);
    symbol->setPixmap(
        targeted
            ? symbolPixmap(SystemSymbol::arrowDownCircleFill, WorkbenchPalette::data(), symbolSize, devicePixelRatioF())
            : symbolPixmap(SystemSymbol::arrowDownDoc, foregroundColor(palette(), ForegroundStyle::secondary),
                           symbolSize, devicePixelRatioF()));
    dropCard_->findChild<QLabel*>(QStringLiteral("drop-title"))
        ->setText(targeted ? tr("Release to capture one batch") : tr("Drop files or folders here"));
}

void DropShelfPanelView::handleImport(const QList<QUrl>& urls)
{
    // No filtering is done here. The dialog's URLs go to the store as they are, marked as opened
    // rather than dropped.
    store_.capture(urls, CaptureIntake::open);
}

void DropShelfPanelView::pasteFromPasteboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Only a refusal because a capture is already running is handled here; every other outcome
    // shows through the store's phase. The flag adds a notice under the running capture until
    // phaseDidChange clears it.
    if (pasteIntoDropShelf(store_, data) == PasteResult::refusedWhileCapturing) {
        pasteRefusedDuringCapture_ = true;
        rebuildStatus();
    }
}

void DropShelfPanelView::chooseFiles()
{
    // The guard keeps a second dialog from opening while one is up. The choose button is also
    // disabled for that time by setChoosingFiles.
    if (isChoosingFiles_)
        return;
    // The task is not awaited. With a chooser that answers at once, as in the tests, the whole run
    // has finished when this returns.
    runFileChooser(QPointer(this), fileChooser_);
}

// This is static, and takes its arguments by value, so the coroutine frame holds a guarded pointer
// and a share of the chooser. If the panel is destroyed while the dialog is open, the QPointer
// turns null and the result is dropped.
QCoro::Task<> DropShelfPanelView::runFileChooser(QPointer<DropShelfPanelView> panel,
                                                 std::shared_ptr<CaptureFileChoosing> chooser)
{
    panel->setChoosingFiles(true);
    auto choosing = chooser->chooseFiles();
    const QList<QUrl> chosen = co_await choosing;
    // In that case setChoosingFiles(false) never runs, and the host is not told the dialog closed.
    if (!panel)
        co_return;
    panel->setChoosingFiles(false);
    // A cancelled dialog returns nothing, and nothing happens.
    if (!chosen.isEmpty())
        panel->handleImport(chosen);
}

void DropShelfPanelView::setChoosingFiles(bool choosing)
{
    isChoosingFiles_ = choosing;
    // The button is disabled along with the flag, so neither a click nor Ctrl+Shift+O starts
    // another run.
    chooseButton_->setEnabled(!choosing);
    if (callbacks_.onChoosingFilesChange)
        callbacks_.onChoosingFilesChange(choosing);
}

void DropShelfPanelView::phaseDidChange()
{
    // Any phase change drops the paste notice, since it only described the capture that was
    // running.
    pasteRefusedDuringCapture_ = false;
    const auto kind = store_.phase().kind();
    // Focus moves to the status only on arriving at failed or ready, so a finished or failed
    // capture is announced. Reading and stopping leave focus where it was.
    statusIsFocused_ = kind == DropShelfPhase::Kind::failed || kind == DropShelfPhase::Kind::ready;
    rebuildStatus();
}

void DropShelfPanelView::rebuildStatus()
{
    auto* section = static_cast<QVBoxLayout*>(status_->layout());
    // Every old status widget is deleted together with its layout item. statusFocusTarget_ is
    // cleared because it may point at one of them.
    while (QLayoutItem* item = section->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    statusFocusTarget_ = nullptr;
    // fillStatus sets statusFocusTarget_ again whenever it adds a part that should take focus.
    fillStatus(section);
    // An idle phase with no paste notice adds nothing, so the whole section hides and takes no
    // space.
    status_->setVisible(section->count() > 0);
    // The new widgets are shown and laid out in the event loop; focus and size follow them there.
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer(statusFocusTarget_)] {
            if (statusIsFocused_ && target)
                target->setFocus(Qt::OtherFocusReason);
            emit preferredSizeChanged();
        },
        Qt::QueuedConnection);
}

void DropShelfPanelView::fillStatus(QVBoxLayout* section)
{
    // Spacing is reset on each fill because the failed case widens it to 12.
    section->setSpacing(8);
    const DropShelfPhase& phase = store_.phase();
    const QColor primary = foregroundColor(palette(), ForegroundStyle::primary);
    const QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
    const QFont titleFont = textStyleFont(font(), TextStyle::callout, QFont::Medium);
    const QFont captionFont = textStyleFont(font(), TextStyle::caption);

    // Each phase builds its own widgets into the section, and idle returns before the paste notice
    // is even considered.
    switch (phase.kind()) {
    case DropShelfPhase::Kind::idle:
        return;
    case DropShelfPhase::Kind::reading: {
        auto* progress = new QWidget;
        auto* row = new QHBoxLayout(progress);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(busyIndicator(tr("Capture in progress")));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // One item gets its own text. Otherwise tr's plural form fills %n, so 3 gives "Capturing 3
        // items".
        auto* title = textLabel(phase.count() == 1 ? tr("Capturing 1 item")
                                                   : tr("Capturing %n items", nullptr, int(phase.count())),
                                titleFont, primary);
        title->setObjectName(QStringLiteral("reading-title"));
        texts->addWidget(title);
        texts->addWidget(
            textLabel(tr("Recording links and reading local metadata and SHA-256 hashes."), captionFont, secondary));
        row->addLayout(texts, 1);
        auto* cancel = button(tr("Cancel"), "drop-shelf-cancel");
        // Cancel calls the store's stop, which moves the phase to stopping. The next phase signal
        // then replaces this row.
        connect(cancel, &QPushButton::clicked, &store_, &DropShelfStore::stop);
        row->addWidget(cancel);
        section->addWidget(progress);
        // While reading, a batch the store still holds is the earlier capture, so the note says it
        // survives if this run stops.
        if (store_.batch()) {
            auto* note =
                symbolAndText(SystemSymbol::clockArrowCirclepath,
                              tr("Your previous capture stays available if this one stops."), captionFont, secondary);
            note->setObjectName(QStringLiteral("previous-capture-note"));
            section->addWidget(note);
        }
        break;
    }
    case DropShelfPhase::Kind::stopping: {
        auto* stopping = new QWidget;
        stopping->setObjectName(QStringLiteral("stopping"));
        const QString title = tr("Stopping capture");
        const QString detail = tr("Finishing the current read and releasing file access.");
        // The whole row carries one accessible name that joins the title and detail with ". ", so
        // it is read as a single sentence.
        stopping->setAccessibleName(title + QStringLiteral(". ") + detail);
        auto* row = new QHBoxLayout(stopping);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(busyIndicator(title));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(title, titleFont, primary));
        texts->addWidget(textLabel(detail, captionFont, secondary));
        row->addLayout(texts, 1);
        section->addWidget(stopping);
        break;
    }
    case DropShelfPhase::Kind::failed: {
        // Spacing widens to 12 so the failure stands apart from the preserved summary below it.
        section->setSpacing(12);
        auto* failure = symbolAndText(SystemSymbol::exclamationmarkTriangle, phase.message(),
                                      textStyleFont(font(), TextStyle::callout), WorkbenchPalette::inbox());
        failure->setObjectName(QStringLiteral("failure"));
        failure->setAccessibleName(tr("Capture stopped. %1").arg(phase.message()));
        failure->setFocusPolicy(Qt::TabFocus);
        section->addWidget(failure);
        statusFocusTarget_ = failure;
        // A batch held after a failure is the earlier capture, and it is shown under the failure
        // with its own title.
        if (store_.batch()) {
            section->addWidget(captureSummary(tr("Previous capture preserved"), *store_.batch()));
            // The failure comes first, whatever the summary would take.
            statusFocusTarget_ = failure;
        }
        break;
    }
    case DropShelfPhase::Kind::ready:
        // A ready phase without a batch adds nothing to the section.
        if (store_.batch()) {
            const auto count = store_.batch()->items().size();
            section->addWidget(captureSummary(
                count == 1 ? tr("1 item captured") : tr("%n items captured", nullptr, int(count)), *store_.batch()));
        }
        break;
    }

    // The notice follows whatever the phase showed. It is only set by a paste refused during a
    // capture, so it normally sits under the reading row.
    if (pasteRefusedDuringCapture_) {
        auto* notice = symbolAndText(SystemSymbol::exclamationmarkTriangle, pasteRefusedMessage(), captionFont,
                                     WorkbenchPalette::inbox());
        notice->setObjectName(QStringLiteral("paste-notice"));
        notice->setAccessibleName(pasteRefusedMessage());
        section->addWidget(notice);
    }
}

// Only Clear and Open in Workbench depend on the batch. The design lab button is never hidden
// here.
void DropShelfPanelView::updateActions()
{
    // A capture that may still land hides what acts on the batch, even while an older one is held.
    const bool batchActions = store_.batch() && !store_.operationID();
    clearButton_->setVisible(batchActions);
    openWorkbenchButton_->setVisible(batchActions);
}

void DropShelfPanelView::applyTextSize()
{
    // The width is fixed, not just hinted, so a host cannot resize it; the height stays free for
    // sizeHint.
    setFixedWidth(isAccessibilityTextSize(font()) ? kAccessibilityWidth : kStandardWidth);
}

void DropShelfPanelView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Font changes inherited from a parent also arrive here, so a larger parent font switches the
    // width.
    if (event->type() == QEvent::FontChange)
        applyTextSize();
}

void DropShelfPanelView::dragEnterEvent(QDragEnterEvent* event)
{
    // The offered URLs are kept for dragMoveEvent. A drag offering none, or one that does not
    // allow copying, is ignored and the card never lights.
    draggedURLs_ = offeredCaptureURLs(*event->mimeData());
    if (draggedURLs_.isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    // The drop is always taken as a copy, even when a move is also offered.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDropTargeted(true);
}

void DropShelfPanelView::dragMoveEvent(QDragMoveEvent* event)
{
    // This relies on dragEnterEvent having filled draggedURLs_. Each move then keeps accepting as
    // a copy.
    if (draggedURLs_.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropShelfPanelView::dragLeaveEvent(QDragLeaveEvent*)
{
    // Clearing the offer makes any later move event without a new enter be ignored.
    draggedURLs_.clear();
    if (isDropTargeted_)
        setDropTargeted(false);
}

void DropShelfPanelView::dropEvent(QDropEvent* event)
{
    // The offer is read again from the drop's own data rather than from draggedURLs_. Targeting
    // ends before handling, so the card goes dark even when the drop is then refused.
    const QList<QUrl> urls = offeredCaptureURLs(*event->mimeData());
    draggedURLs_.clear();
    if (isDropTargeted_)
        setDropTargeted(false);
    if (!handleDrop(urls)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace quillbrae
