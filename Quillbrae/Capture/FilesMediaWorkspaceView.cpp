/*
 * Builds the Files & Media workspace: a sidebar of destination rows next to a stacked detail whose
 * first page is the scrollable overview (header, drop zone, capture status, media boundary). Files
 * and links reach the shared drop-shelf store in three ways: dropped on the overview, returned by
 * the file-dialog coroutine, or pasted from the clipboard. The store's batchChanged and
 * phaseChanged signals rebuild the sidebar rows, the status section and the detail. The navigation
 * model holds the destination, and showDestination reads it to check the matching row and to swap
 * the second stacked page between a route review and an unavailable notice. The review model is
 * reloaded only when the batch id differs from the one last seen, or when the program itself shows
 * the view.
 */
#include "Capture/FilesMediaWorkspaceView.h"

#include "Capture/CaptureFileChoosing.h"
#include "Capture/CaptureLabels.h"
#include "Capture/CaptureMimeData.h"
#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/CaptureRouteReviewView.h"
#include "Capture/CaptureURL.h"
#include "Capture/DropShelfStore.h"
#include "Capture/RoutingLedgerView.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>

namespace quillbrae {
namespace {

// Row height handed to each RoutingLedgerView built in the ready summary.
constexpr int kLedgerRowHeight = 78;
// The sidebar starts at this width and may shrink to 40 less. A row's size hint is 24 less, which
// matches the sidebar's 12-pixel left and right margins.
constexpr int kSidebarWidth = 230;
// Width cap for the overview's page column, passed to boundedPageColumn.
constexpr int kMaximumOverviewWidth = 1040;
constexpr int kMaximumIntroductionWidth = 760;

// One destination of the sidebar: a symbol and a title across the whole row, with an optional
// count badge. Pressing it navigates; it is checked (for screen readers, selected) while its
// destination is the workspace's.
class SidebarRow final : public QAbstractButton {
public:
    // The title doubles as the accessible name. The row is checkable so its state can be reported
    // as selected, yet nextCheckState below keeps a press from toggling it. Tab-only focus means a
    // mouse press does not take focus.
    SidebarRow(const QString& title, SystemSymbol symbol, QWidget* parent = nullptr)
        : QAbstractButton(parent), symbol_(symbol)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // An empty optional hides the badge. The badge is painted in paintEvent rather than being a
    // child widget, so a change needs a repaint.
    void setBadge(std::optional<int> count)
    {
        badge_ = count;
        update();
    }
    const std::optional<int>& badge() const { return badge_; }

    // One text line plus 14 pixels. For example, a 16-pixel line height with kSidebarWidth 230
    // gives a 206 by 30 hint.
    QSize sizeHint() const override { return {kSidebarWidth - 24, QFontMetrics(font()).height() + 14}; }

protected:
    // Pressing navigates; whether the row is checked follows the navigation model only.
    void nextCheckState() override { }

    // The symbol is a square one line height on a side, at x 8 and centred vertically. The text
    // starts at 16 plus that height. A badge pulls the text's right edge to 6 pixels before it.
    // Example: width 206, line height 16, badge "12" with advance 14 gives a 28-wide badge at x
    // 170 and a text right edge at 164.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour =
            foregroundColor(palette(), isChecked() ? ForegroundStyle::primary : ForegroundStyle::secondary);
        // Only a checked row gets the 14% highlight wash, drawn before the symbol and text so it
        // sits behind them.
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(palette().color(QPalette::Highlight), 0.14));
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const int height = QFontMetrics(font()).height();
        const QRectF symbolBox(8, (this->height() - height) / 2.0, height, height);
        paintSymbol(painter, symbol_, symbolBox, colour);
        QRect textBox = rect().adjusted(16 + height, 0, -8, 0);
        if (badge_) {
            const QString count = QString::number(*badge_);
            const int badgeWidth = QFontMetrics(font()).horizontalAdvance(count) + 14;
            const QRectF badgeBox(width() - 8 - badgeWidth, (this->height() - height) / 2.0, badgeWidth, height);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(palette().color(QPalette::WindowText), 0.1));
            // A corner radius of half the height gives the badge fully rounded ends.
            painter.drawRoundedRect(badgeBox, height / 2.0, height / 2.0);
            painter.setPen(foregroundColor(palette(), ForegroundStyle::secondary));
            painter.drawText(badgeBox, Qt::AlignCenter, count);
            textBox.setRight(int(badgeBox.left()) - 6);
        }
        painter.setPen(colour);
        // The title is elided against the final text box, so a badge shortens it rather than
        // overlapping it.
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    SystemSymbol symbol_;
    std::optional<int> badge_;
};

// The dashed, rounded area in the media colour that invites a drop.
class DropZone final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The half-pixel inset places the 1-pixel stroke on pixel centres so the border is not clipped
    // at the widget's edges. The fill and the dashed border share the same shape and 14-pixel
    // radius, and the dash pattern is 7 on, 5 off in pen-width units.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(WorkbenchPalette::media(), 0.06));
        painter.drawRoundedRect(shape, 14, 14);
        QPen border(withOpacity(WorkbenchPalette::media(), 0.42), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        border.setDashPattern({7, 5});
        border.setMiterLimit(10);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, 14, 14);
    }
};

// One item gets its own fixed string; any other count goes through the %n plural form, so 3
// becomes "Capturing 3 items" and 0 becomes "Capturing 0 items".
QString itemCount(int count)
{
    return count == 1 ? QCoreApplication::translate("FilesMediaWorkspaceView", "Capturing 1 item")
                      : QCoreApplication::translate("FilesMediaWorkspaceView", "Capturing %n items", nullptr, count);
}

} // namespace

// The overview: a scroll area that takes drops of files and links anywhere over it, without a
// highlight. (A scroll area hands drag events to its viewport, so the drops are taken around it.)
class FilesMediaWorkspaceView::Overview final : public QWidget {
public:
    // The scroll area fills this widget with no margins, so a drag anywhere over the page reaches
    // the handlers below.
    explicit Overview(FilesMediaWorkspaceView& view) : view_(view)
    {
        setAcceptDrops(true);
        scroll_ = new QScrollArea(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll_);
    }

    QScrollArea* scroll() const { return scroll_; }

protected:
    // Caches the URLs the drag offers. The drag is refused when none are offered or when the
    // source does not permit copying. Forcing the copy action leaves the dragged originals with
    // their source.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        dragged_ = offeredCaptureURLs(*event->mimeData());
        if (dragged_.isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    // Relies on the cache filled on enter; an empty cache means the enter was refused, so every
    // move is refused too.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (dragged_.isEmpty()) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    // Clearing the cache means a later move without a fresh enter is refused.
    void dragLeaveEvent(QDragLeaveEvent*) override { dragged_.clear(); }
    // The drop re-reads the mime data instead of trusting the cache, and handleDrop does the
    // filtering. When nothing is capturable the drop is ignored, so the source sees no copy.
    void dropEvent(QDropEvent* event) override
    {
        dragged_.clear();
        if (!view_.handleDrop(offeredCaptureURLs(*event->mimeData()))) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    FilesMediaWorkspaceView& view_;
    QScrollArea* scroll_;
    // URLs offered by the drag in progress; empty when there is no drag or it was refused.
    QList<QUrl> dragged_;
};

// Order matters here. makeOverview creates status_, which rebuildStatus fills. rebuildSidebarRows
// creates overviewRow_, which updateSidebarSelection dereferences from showDestination. The
// overview goes into the stack first and stays there, and the stretch factors let the detail take
// resizes while the sidebar keeps its width.
FilesMediaWorkspaceView::FilesMediaWorkspaceView(DropShelfStore& store, WorkbenchNavigationModel& navigation,
                                                 CaptureRouteReviewModel& review,
                                                 std::shared_ptr<CaptureFileChoosing> fileChooser, QWidget* parent)
    : QWidget(parent), store_(store), navigation_(navigation), review_(review), fileChooser_(std::move(fileChooser))
{
    setObjectName(QStringLiteral("FilesMediaWorkspaceView"));
    setWindowTitle(tr("Files & Media"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(makeSidebar());
    detail_ = new QStackedWidget;
    overview_ = makeOverview();
    detail_->addWidget(overview_);
    split->addWidget(detail_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(split);

    // Seeding the last-seen id before connecting means the first batchDidChange reloads the review
    // only if the batch actually differs. The constructor itself leaves loading to showEvent.
    shownBatchID_ = store_.batch() ? std::optional(store_.batch()->id()) : std::nullopt;
    rebuildSidebarRows();
    rebuildStatus();
    showDestination();
    connect(&store_, &DropShelfStore::batchChanged, this, &FilesMediaWorkspaceView::batchDidChange);
    // Any phase change clears the paste notice, so it lasts only through the phase in which the
    // paste was refused.
    connect(&store_, &DropShelfStore::phaseChanged, this, [this] {
        pasteRefusedDuringCapture_ = false;
        rebuildStatus();
    });
    connect(&navigation_, &WorkbenchNavigationModel::filesMediaDestinationChanged, this,
            &FilesMediaWorkspaceView::showDestination);
}

// Autofill with the sidebar's own Window colour paints the control background behind the rows.
// destinationRows_ starts empty and is filled by rebuildSidebarRows; the availability labels below
// never change.
QWidget* FilesMediaWorkspaceView::makeSidebar()
{
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setMinimumWidth(kSidebarWidth - 40);
    sidebar->resize(kSidebarWidth, sidebar->height());
    sidebar->setAutoFillBackground(true);
    QPalette background = sidebar->palette();
    background.setColor(QPalette::Window, WorkbenchPalette::controlBackground());
    sidebar->setPalette(background);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(4);

    const QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
    const QFont sectionFont = textStyleFont(font(), TextStyle::caption, QFont::DemiBold);
    column->addWidget(captureTextLabel(tr("Files & Media"), sectionFont, secondary));
    auto* rows = new QWidget;
    destinationRows_ = new QVBoxLayout(rows);
    destinationRows_->setContentsMargins(0, 0, 0, 0);
    destinationRows_->setSpacing(2);
    column->addWidget(rows);
    column->addSpacing(14);

    column->addWidget(captureTextLabel(tr("Availability"), sectionFont, secondary));
    auto* available = captureSymbolLabel(SystemSymbol::checkmarkCircle, tr("Capture & route review"), font(),
                                         foregroundColor(palette(), ForegroundStyle::primary));
    available->setContentsMargins(8, 4, 8, 4);
    column->addWidget(available);
    auto* planned = captureSymbolLabel(SystemSymbol::clock, tr("Media output planned"), font(), secondary);
    planned->setContentsMargins(8, 4, 8, 4);
    column->addWidget(planned);
    column->addStretch();
    return sidebar;
}

// The overview row is created once and kept. The current-capture row is deleted and rebuilt on
// every call, so its badge, accessible description and captured batch id always match the store.
// For example, a batch of 3 items shows badge 3 with the description "3 items".
void FilesMediaWorkspaceView::rebuildSidebarRows()
{
    // Deleting a null pointer does nothing, and deleting the widget also takes it out of the
    // layout.
    delete currentCaptureRow_;
    currentCaptureRow_ = nullptr;
    if (!overviewRow_) {
        overviewRow_ = new SidebarRow(tr("Overview"), SystemSymbol::rectangleGrid2x2);
        overviewRow_->setObjectName(QStringLiteral("overview-row"));
        connect(overviewRow_, &QAbstractButton::clicked, this,
                [this] { navigation_.setFilesMediaDestination(FilesMediaWorkspaceDestination::overview()); });
        destinationRows_->addWidget(overviewRow_);
    }
    if (const auto& batch = store_.batch()) {
        auto* row = new SidebarRow(tr("Current capture"), SystemSymbol::trayFull);
        row->setObjectName(QStringLiteral("current-capture-row"));
        row->setBadge(int(batch->items().size()));
        row->setAccessibleDescription(tr("%n items", nullptr, int(batch->items().size())));
        const UUID id = batch->id();
        // The id is captured by value, so the row navigates to the batch it was built for.
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            navigation_.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(id));
        });
        destinationRows_->addWidget(row);
        currentCaptureRow_ = row;
    }
    updateSidebarSelection();
}

// The current-capture row is checked only for a review of the store's current batch. A review
// destination for any other id leaves both rows unchecked.
void FilesMediaWorkspaceView::updateSidebarSelection()
{
    const FilesMediaWorkspaceDestination& destination = navigation_.filesMediaDestination();
    overviewRow_->setChecked(destination == FilesMediaWorkspaceDestination::overview());
    if (currentCaptureRow_)
        currentCaptureRow_->setChecked(destination
                                       == FilesMediaWorkspaceDestination::captureReview(store_.batch()->id()));
}

// Uses the same matching as updateSidebarSelection, so a review of an older batch id yields null.
QAbstractButton* FilesMediaWorkspaceView::sidebarRow(const FilesMediaWorkspaceDestination& destination) const
{
    if (destination == FilesMediaWorkspaceDestination::overview())
        return overviewRow_;
    if (currentCaptureRow_ && destination == FilesMediaWorkspaceDestination::captureReview(store_.batch()->id()))
        return currentCaptureRow_;
    return nullptr;
}

// status_ gets an empty vertical layout here, and rebuildStatus depends on that layout being a
// QVBoxLayout when it casts it.
QWidget* FilesMediaWorkspaceView::makeOverview()
{
    auto* overview = new Overview(*this);
    overview->setObjectName(QStringLiteral("overview"));
    overview->setWindowTitle(tr("Files & Media"));
    QVBoxLayout* column = boundedPageColumn(overview->scroll(), 32, kMaximumOverviewWidth, 24);
    column->addWidget(makeHeader());
    column->addWidget(makeDropZone());
    status_ = new QWidget;
    status_->setObjectName(QStringLiteral("capture-status"));
    auto* statusLayout = new QVBoxLayout(status_);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(8);
    column->addWidget(status_);
    column->addWidget(makeMediaBoundary());
    column->addStretch();
    return overview;
}

QWidget* FilesMediaWorkspaceView::makeHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(captureTextLabel(tr("Files & Media"),
                                       textStyleFont(font(), TextStyle::largeTitle, QFont::DemiBold),
                                       foregroundColor(palette(), ForegroundStyle::primary)));
    auto* introduction = captureTextLabel(
        tr("Capture mixed files, inspect their fingerprints and source state, then correct the "
           "proposed workspace before anything changes."),
        textStyleFont(font(), TextStyle::title3), foregroundColor(palette(), ForegroundStyle::secondary));
    introduction->setMaximumWidth(kMaximumIntroductionWidth);
    column->addWidget(introduction);
    return header;
}

// The zone is only a visual invitation; drops are taken by the enclosing Overview. The symbol is
// 2.3 line heights: a 16-pixel line gives int(36.8), so 36 pixels, rendered at the label's device
// pixel ratio.
QWidget* FilesMediaWorkspaceView::makeDropZone()
{
    auto* zone = new DropZone;
    zone->setObjectName(QStringLiteral("drop-zone"));
    zone->setAccessibleName(tr("Capture files. No files will be changed."));
    auto* column = new QVBoxLayout(zone);
    column->setContentsMargins(16, 28, 16, 28);
    column->setSpacing(12);
    auto* symbol = new QLabel;
    const int symbolSize = int(QFontMetrics(font()).height() * 2.3);
    symbol->setPixmap(
        symbolPixmap(SystemSymbol::arrowDownDoc, WorkbenchPalette::media(), symbolSize, symbol->devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    auto* title = captureTextLabel(tr("Drop files here"), textStyleFont(font(), TextStyle::title2, QFont::DemiBold),
                                   foregroundColor(palette(), ForegroundStyle::primary));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* caption = captureTextLabel(tr("Individual files are fingerprinted. Links are recorded without being "
                                        "downloaded. Folder recursion is not enabled yet."),
                                     textStyleFont(font(), TextStyle::callout),
                                     foregroundColor(palette(), ForegroundStyle::secondary));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    chooseButton_ = new QPushButton(tr("Choose Files…"));
    chooseButton_->setObjectName(QStringLiteral("files-media-choose-files"));
    // With auto-default off, Enter does not press these buttons. They answer Ctrl+Shift+O and
    // Ctrl+Shift+V.
    chooseButton_->setAutoDefault(false);
    chooseButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(chooseButton_, &QPushButton::clicked, this, &FilesMediaWorkspaceView::chooseFiles);
    buttons->addWidget(chooseButton_);
    auto* paste = new QPushButton(tr("Paste File or Link"));
    paste->setObjectName(QStringLiteral("files-media-paste"));
    paste->setAutoDefault(false);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    connect(paste, &QPushButton::clicked, this, &FilesMediaWorkspaceView::pasteFromPasteboard);
    buttons->addWidget(paste);
    buttons->addStretch();
    column->addLayout(buttons);
    return zone;
}

// Static text only; nothing here depends on the store.
QWidget* FilesMediaWorkspaceView::makeMediaBoundary()
{
    auto* box = new QGroupBox(tr("Media boundary"));
    box->setObjectName(QStringLiteral("media-boundary"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    const QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
    column->addWidget(
        captureSymbolLabel(SystemSymbol::checkmarkCircle,
                           tr("Available now: local metadata, SHA-256 fingerprints, grouping, and route review"),
                           font(), foregroundColor(palette(), ForegroundStyle::primary)));
    column->addWidget(captureSymbolLabel(
        SystemSymbol::clock,
        tr("Next: image review, accepted descriptions and filenames, non-destructive output, journal, and undo"),
        font(), secondary));
    column->addWidget(captureTextLabel(tr("Audio and video need their own reviewed metadata, thumbnail, transcript, "
                                          "and output rules. They are not inherited from the image plan."),
                                       textStyleFont(font(), TextStyle::callout), secondary));
    return box;
}

// Clears the section, then adds one widget for the current phase and possibly the paste notice. In
// the ready phase with no batch nothing is added, and the section is hidden so the column shows no
// empty gap.
void FilesMediaWorkspaceView::rebuildStatus()
{
    auto* section = static_cast<QVBoxLayout*>(status_->layout());
    // takeAt(0) is repeated until it returns null. Deleting only the layout item would leave its
    // widget alive, so the widget is deleted first.
    while (QLayoutItem* item = section->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const DropShelfPhase& phase = store_.phase();
    const QColor primary = foregroundColor(palette(), ForegroundStyle::primary);
    switch (phase.kind()) {
    case DropShelfPhase::Kind::idle: {
        auto* empty = contentUnavailableView(SystemSymbol::tray, tr("Inbox is empty"),
                                             tr("Use this window or the Talvik menu-bar tray to capture a batch."));
        empty->setObjectName(QStringLiteral("inbox-empty"));
        section->addWidget(empty);
        break;
    }
    case DropShelfPhase::Kind::reading: {
        auto* reading = new QWidget;
        reading->setObjectName(QStringLiteral("reading"));
        auto* row = new QHBoxLayout(reading);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(busyIndicator(tr("Capture in progress")), 0, Qt::AlignVCenter);
        auto* text = captureTextLabel(itemCount(phase.count()), font(), primary);
        text->setObjectName(QStringLiteral("reading-text"));
        row->addWidget(text, 1, Qt::AlignVCenter);
        auto* cancel = new QPushButton(tr("Cancel"));
        cancel->setObjectName(QStringLiteral("files-media-cancel"));
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, &store_, &DropShelfStore::stop);
        row->addWidget(cancel, 0, Qt::AlignVCenter);
        section->addWidget(reading);
        break;
    }
    case DropShelfPhase::Kind::stopping: {
        auto* stopping = new QWidget;
        stopping->setObjectName(QStringLiteral("stopping"));
        auto* row = new QHBoxLayout(stopping);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // The busy indicator and the visible label get the same text.
        const QString text = tr("Stopping capture and releasing access…");
        row->addWidget(busyIndicator(text), 0, Qt::AlignVCenter);
        auto* label = captureTextLabel(text, font(), primary);
        label->setObjectName(QStringLiteral("stopping-text"));
        row->addWidget(label, 1, Qt::AlignVCenter);
        section->addWidget(stopping);
        break;
    }
    case DropShelfPhase::Kind::failed: {
        auto* failure = captureSymbolLabel(SystemSymbol::exclamationmarkTriangle, phase.message(), font(),
                                           WorkbenchPalette::inbox());
        failure->setObjectName(QStringLiteral("failure"));
        section->addWidget(failure);
        break;
    }
    case DropShelfPhase::Kind::ready:
        if (store_.batch())
            section->addWidget(readySummary(*store_.batch()));
        break;
    }
    // The notice is appended after whatever the phase shows, such as beneath the reading row.
    if (pasteRefusedDuringCapture_) {
        auto* notice = captureSymbolLabel(SystemSymbol::exclamationmarkTriangle, pasteRefusedMessage(),
                                          textStyleFont(font(), TextStyle::caption), WorkbenchPalette::inbox());
        notice->setObjectName(QStringLiteral("paste-notice"));
        section->addWidget(notice);
    }
    status_->setVisible(section->count() > 0);
}

// The lambda captures batch by value, so the button opens the review of the batch this summary was
// built for, even if the store has moved on.
QWidget* FilesMediaWorkspaceView::readySummary(const CaptureBatch& batch)
{
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("ready-summary"));
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* count = captureSymbolLabel(SystemSymbol::trayFull, tr("%n captured", nullptr, int(batch.items().size())),
                                     textStyleFont(font(), TextStyle::headline),
                                     foregroundColor(palette(), ForegroundStyle::primary));
    count->setObjectName(QStringLiteral("captured-count"));
    // Depends on captureSymbolLabel naming its inner text label "text". Without a child of that
    // name, findChild returns null.
    count->findChild<QLabel*>(QStringLiteral("text"))->setWordWrap(false);
    header->addWidget(count, 0, Qt::AlignVCenter);
    header->addStretch();
    auto* unchanged = captureSymbolLabel(SystemSymbol::checkmarkShield, tr("No files changed"), font(),
                                         foregroundColor(palette(), ForegroundStyle::secondary));
    unchanged->findChild<QLabel*>(QStringLiteral("text"))->setWordWrap(false);
    header->addWidget(unchanged, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new RoutingLedgerView(batch, kLedgerRowHeight));
    auto* review = new QPushButton(tr("Review Routes…"));
    review->setObjectName(QStringLiteral("files-media-review-routes"));
    review->setAutoDefault(false);
    makeProminent(review);
    connect(review, &QPushButton::clicked, this, [this, batch] { reviewRoutes(batch); });
    column->addWidget(review, 0, Qt::AlignLeft);
    return summary;
}

// For the overview destination, any other page is removed and scheduled for deletion, and the
// overview is shown. Otherwise the current review or notice is kept when it already fits, and
// replaced when it does not. Example: the destination is a review of batch A and a review of A is
// shown, so nothing changes. Once the store holds batch B, the same destination gets the
// unavailable notice.
void FilesMediaWorkspaceView::showDestination()
{
    updateSidebarSelection();
    const FilesMediaWorkspaceDestination& destination = navigation_.filesMediaDestination();
    if (destination.kind() == FilesMediaWorkspaceDestination::Kind::overview) {
        if (otherDetail_) {
            detail_->removeWidget(otherDetail_);
            // deleteLater defers destruction to the event loop, so a page whose own signal led
            // here is not destroyed while that signal is still running.
            otherDetail_->deleteLater();
            otherDetail_ = nullptr;
        }
        detail_->setCurrentWidget(overview_);
        return;
    }
    const auto& batch = store_.batch();
    // A non-overview destination is expected to carry a batch id, which is dereferenced here.
    const bool reviewable = batch && batch->id() == *destination.batchID();
    // The review of the same batch stays as it is; anything else is built anew.
    if (auto* shown = qobject_cast<CaptureRouteReviewView*>(otherDetail_);
        shown && reviewable && shown->batch().id() == batch->id())
        return;
    // An unavailable notice already on screen is kept rather than rebuilt.
    if (!reviewable && otherDetail_ && otherDetail_->objectName() == QLatin1String("capture-unavailable"))
        return;
    if (otherDetail_) {
        detail_->removeWidget(otherDetail_);
        otherDetail_->deleteLater();
    }
    // otherDetail_ is reassigned on both branches, so the page removed above is no longer
    // referenced.
    if (reviewable) {
        otherDetail_ = new CaptureRouteReviewView(*batch, review_, store_.worker().references());
    } else {
        otherDetail_ = contentUnavailableView(SystemSymbol::tray, tr("Capture no longer available"),
                                              tr("The preview Inbox keeps one in-memory capture. Capture another "
                                                 "batch to review it here."));
        otherDetail_->setObjectName(QStringLiteral("capture-unavailable"));
    }
    detail_->addWidget(otherDetail_);
    detail_->setCurrentWidget(otherDetail_);
}

// Rows are rebuilt before showDestination because the selection reads the new row. The review
// model is reloaded only when the id changes, so updates to the same batch keep its review
// choices. When the batch is cleared, the id becomes empty and loadReview does nothing.
void FilesMediaWorkspaceView::batchDidChange()
{
    rebuildSidebarRows();
    rebuildStatus();
    showDestination();
    const std::optional<UUID> id = store_.batch() ? std::optional(store_.batch()->id()) : std::nullopt;
    if (id != shownBatchID_) {
        shownBatchID_ = id;
        loadReview();
    }
}

QWidget* FilesMediaWorkspaceView::detail() const
{
    return detail_->currentWidget();
}

// Null when the current page is the overview or the unavailable notice.
CaptureRouteReviewView* FilesMediaWorkspaceView::routeReview() const
{
    return qobject_cast<CaptureRouteReviewView*>(detail_->currentWidget());
}

// capturableURLs does the filtering. When nothing survives, the store is not touched and false is
// returned.
bool FilesMediaWorkspaceView::handleDrop(const QList<QUrl>& urls)
{
    const QList<QUrl> kept = capturableURLs(urls);
    if (kept.isEmpty())
        return false;
    store_.capture(kept, CaptureIntake::drop);
    return true;
}

// Only the refusal during a running capture is handled here. The flag plus a rebuild shows the
// notice at once, and the next phase change clears it.
void FilesMediaWorkspaceView::pasteFromPasteboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (pasteIntoDropShelf(store_, data) == PasteResult::refusedWhileCapturing) {
        pasteRefusedDuringCapture_ = true;
        rebuildStatus();
    }
}

// Unlike handleDrop, the URLs go to the store without filtering.
void FilesMediaWorkspaceView::handleImport(const QList<QUrl>& urls)
{
    store_.capture(urls, CaptureIntake::open);
}

// The flag stays set while the coroutine awaits the dialog, so a second press or the shortcut
// cannot open another one.
void FilesMediaWorkspaceView::chooseFiles()
{
    if (isChoosingFiles_)
        return;
    runFileChooser(QPointer(this), fileChooser_);
}

// Static and given a QPointer and its own shared chooser, so the chooser outlives the suspension
// and a view destroyed during the dialog is detected afterwards. The button stays disabled until
// the dialog returns.
QCoro::Task<> FilesMediaWorkspaceView::runFileChooser(QPointer<FilesMediaWorkspaceView> view,
                                                      std::shared_ptr<CaptureFileChoosing> chooser)
{
    view->isChoosingFiles_ = true;
    view->chooseButton_->setEnabled(false);
    auto choosing = chooser->chooseFiles();
    const QList<QUrl> chosen = co_await choosing;
    // When the view was destroyed during the await, the coroutine returns without touching it or
    // the chosen URLs.
    if (!view)
        co_return;
    view->isChoosingFiles_ = false;
    view->chooseButton_->setEnabled(true);
    // A cancelled dialog returns nothing, and nothing happens.
    if (!chosen.isEmpty())
        view->handleImport(chosen);
}

// Does nothing when the store holds no batch.
void FilesMediaWorkspaceView::loadReview()
{
    if (store_.batch())
        review_.load(*store_.batch());
}

// The destination is set before the workspace is selected, so the workspace opens already on the
// review.
void FilesMediaWorkspaceView::reviewRoutes(const CaptureBatch& batch)
{
    navigation_.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(batch.id()));
    navigation_.setSelectedWorkspace(WorkbenchWorkspace::filesMedia);
}

// Spontaneous show events come from the window system, such as un-minimising. Only shows the
// program triggers reload the review.
void FilesMediaWorkspaceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        loadReview();
}

} // namespace quillbrae
