/*
 * Shows one capture batch as a scrolling page: a header, a routing ledger, one row per item and a
 * confirmation panel with a status message and a Confirm button. All route state lives in the
 * shared CaptureRouteReviewModel. A row's picker writes into it, the Confirm button asks it to
 * confirm, and its routes and confirmation signals refresh every row and the status. Each
 * non-spontaneous show loads the batch into the model and recomputes which items can't be reopened
 * from the reference store. Font changes switch rows between side-by-side and stacked layouts.
 */
#include "Capture/CaptureRouteReviewView.h"

#include "Capture/CaptureLabels.h"
#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/DropShelfIntakeWorker.h"
#include "Capture/DropShelfSummary.h"
#include "Capture/RoutingLedgerView.h"
#include "Capture/TextLines.h"
#include "Workbench/CaptureReferenceStore.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>

namespace quillbrae {
namespace {

constexpr int kLedgerRowHeight = 78;
constexpr int kMaximumContentWidth = 1100;
constexpr int kControlsWidth = 310;
// Sets the pickers' order; rows look entries up by their route data, not by position.
constexpr auto kRoutes = {WorkbenchRoute::papers, WorkbenchRoute::data, WorkbenchRoute::media, WorkbenchRoute::inbox};

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Remote-reference items show a link note where other items show their fingerprint.
bool isLink(const CaptureItem& item)
{
    return item.source().kind() == CaptureSource::Kind::remoteReference;
}

// A text of at most two lines that loses characters from its middle, so that a long file name
// keeps its start and its extension.
class MiddleElidedLabel final : public QLabel {
public:
    // The full text is kept apart from the shown text, so the label can elide again from the whole
    // string at every width, and its accessible name stays complete.
    MiddleElidedLabel(QString fullText, int maxLines) : fullText_(std::move(fullText)), maxLines_(maxLines)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setText(fullText_);
        setAccessibleName(fullText_);
    }

    const QString& fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Elides to the current width and at most `maxLines_` lines, then joins the lines with
        // newlines.
        const QString fitted = wrappedLinesMiddleElided(fullText_, font(), width(), maxLines_).join(QLatin1Char('\n'));
        // Skipping an identical text avoids a needless relayout on each resize.
        if (fitted != text())
            setText(fitted);
    }

private:
    QString fullText_;
    int maxLines_;
};

// The rounded panel behind the confirmation.
class ConfirmationPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Fills the panel with a 12-pixel rounded rectangle and no outline.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(WorkbenchPalette::controlBackground());
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

// One item: its details (name, fingerprint or link note, the proposal's reason, the unreachable
// warning) beside or above its controls (the proposal, the chosen workspace, the changed mark).
class CaptureRouteReviewView::ItemRow final : public QWidget {
public:
    // The row copies the item and keeps a reference to the view, whose model and unreachable set
    // `refresh` reads.
    ItemRow(CaptureRouteReviewView& view, const CaptureItem& item) : view_(view), item_(item)
    {
        setObjectName(QStringLiteral("item-row"));
        const QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
        const QFont caption = textStyleFont(font(), TextStyle::caption);

        details_ = new QWidget;
        auto* details = new QVBoxLayout(details_);
        details->setContentsMargins(0, 0, 0, 0);
        details->setSpacing(5);
        auto* name = new MiddleElidedLabel(text(item.originalName()), 2);
        name->setObjectName(QStringLiteral("name"));
        name->setFont(textStyleFont(font(), TextStyle::headline));
        details->addWidget(name);
        auto* fingerprint = isLink(item)
            ? captureTextLabel(tr("Link only \u00B7 not fetched"), monospacedFont(caption), WorkbenchPalette::inbox())
            : captureTextLabel(fingerprintLabel(item), monospacedFont(caption), secondary);
        fingerprint->setObjectName(QStringLiteral("fingerprint"));
        details->addWidget(fingerprint);
        details->addWidget(captureTextLabel(text(item.routing().explanation()), caption, secondary));
        // The warning and note are built visible; `refresh` decides whether each is shown.
        unreachable_ = captureSymbolLabel(SystemSymbol::exclamationmarkTriangle,
                                          tr("Can\u2019t be reopened \u2014 add it again from its folder"), caption,
                                          WorkbenchPalette::inbox());
        unreachable_->setObjectName(QStringLiteral("unreachable"));
        details->addWidget(unreachable_);
        // Its own state: nothing of it was read, so there is nothing to route, and the rest of the
        // batch can be confirmed without it.
        unreadable_ = captureSymbolLabel(SystemSymbol::exclamationmarkTriangle,
                                         tr("Not read \u2014 it stays where it is, out of the routes. Capture it "
                                            "again once it can be read."),
                                         caption, WorkbenchPalette::inbox());
        unreadable_->setObjectName(QStringLiteral("unreadable"));
        details->addWidget(unreadable_);

        controls_ = new QWidget;
        auto* controls = new QVBoxLayout(controls_);
        controls->setContentsMargins(0, 0, 0, 0);
        controls->setSpacing(8);
        const WorkbenchRoute proposed = item.routing().route();
        auto* proposal = captureSymbolLabel(systemImage(proposed), tr("Proposed: %1").arg(title(proposed)),
                                            textStyleFont(font(), TextStyle::caption, QFont::Medium), tint(proposed));
        proposal->setObjectName(QStringLiteral("proposal"));
        controls->addWidget(proposal);

        auto* choice = new QHBoxLayout;
        choice->setSpacing(8);
        auto* choiceTitle = captureTextLabel(tr("Chosen workspace"), font(), palette().color(QPalette::WindowText));
        choiceTitle->setWordWrap(false);
        choice->addWidget(choiceTitle);
        // Each entry carries `int(route)` as data, which `activated` converts back and `refresh`
        // looks up with `findData`.
        picker_ = new QComboBox;
        picker_->setObjectName(QStringLiteral("picker"));
        for (const WorkbenchRoute route : kRoutes)
            picker_->addItem(symbolIcon(systemImage(route), tint(route)), title(route), int(route));
        picker_->setAccessibleName(tr("Chosen workspace for %1").arg(text(item.originalName())));
        choiceTitle->setBuddy(picker_);
        // An unread item keeps its proposal, since its picker cannot be used.
        picker_->setEnabled(!isReadFailedItem(item));
        // Every choice is recorded, the route the item already has included: it withdraws a confirmation.
        connect(picker_, &QComboBox::activated, this, [this](int index) {
            view_.review_.setRoute(WorkbenchRoute(picker_->itemData(index).toInt()), item_.id());
        });
        choice->addWidget(picker_, 1);
        controls->addLayout(choice);
        changed_ =
            captureSymbolLabel(SystemSymbol::arrowTriangle2Circlepath, tr("Changed from proposal"), caption, secondary);
        changed_->setObjectName(QStringLiteral("changed"));
        controls->addWidget(changed_);
        controls->addStretch();

        content_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        content_->setContentsMargins(14, 14, 14, 14);
        content_->addWidget(details_, 1, Qt::AlignTop);
        content_->addWidget(controls_, 0, Qt::AlignTop);
        // Starts side by side with a fixed controls width; the view's `applyTextSize` may stack
        // the row right after.
        setStacked(false);
    }

    const CaptureItem& item() const { return item_; }
    QComboBox* picker() const { return picker_; }
    bool showsChangedMark() const { return !changed_->isHidden(); }
    bool showsUnreachableWarning() const { return !unreachable_->isHidden(); }
    bool showsUnreadableNote() const { return !unreadable_->isHidden(); }

    // Stacked rows drop the fixed controls width so the controls span the row under the details.
    // Side-by-side rows pin the controls to 310 pixels and top-align both parts.
    void setStacked(bool stacked)
    {
        content_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        content_->setSpacing(stacked ? 10 : 16);
        if (stacked) {
            controls_->setMinimumWidth(0);
            controls_->setMaximumWidth(QWIDGETSIZE_MAX);
            content_->setAlignment(details_, Qt::Alignment());
            content_->setAlignment(controls_, Qt::Alignment());
        } else {
            controls_->setFixedWidth(kControlsWidth);
            content_->setAlignment(details_, Qt::AlignTop);
            content_->setAlignment(controls_, Qt::AlignTop);
        }
    }

    void refresh()
    {
        const CaptureRouteReviewModel& review = view_.review_;
        const WorkbenchRoute chosen = review.route(item_);
        {
            const QSignalBlocker quiet(picker_);
            // The blocker keeps this programmatic selection from emitting picker signals.
            picker_->setCurrentIndex(picker_->findData(int(chosen)));
        }
        const auto entry = review.chosenRoutes().find(item_.id());
        // Needs an entry in the model, so while another batch is loaded every mark stays hidden.
        changed_->setVisible(entry != review.chosenRoutes().end() && entry->second != item_.routing().route());
        unreachable_->setVisible(view_.unreachableItemIDs_.contains(item_.id()));
        unreadable_->setVisible(isReadFailedItem(item_));
        // Drives the outline colour in `paintEvent`, so `update()` repaints it.
        attention_ = chosen == WorkbenchRoute::inbox && !isReadFailedItem(item_);
        setAccessibleName(view_.rowAccessibilityLabel(item_));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel outline on pixel centres inside the widget's
        // rectangle.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(attention_ ? withOpacity(WorkbenchPalette::inbox(), 0.55)
                                       : withOpacity(foregroundColor(palette(), ForegroundStyle::secondary), 0.16),
                            1));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(shape, 12, 12);
    }

private:
    CaptureRouteReviewView& view_;
    CaptureItem item_;
    QBoxLayout* content_ = nullptr;
    QWidget* details_ = nullptr;
    QWidget* controls_ = nullptr;
    QWidget* unreachable_ = nullptr;
    QWidget* unreadable_ = nullptr;
    QWidget* changed_ = nullptr;
    QComboBox* picker_ = nullptr;
    bool attention_ = false;
};

// The first refresh runs before this batch is loaded, so the model may still hold another batch.
// Its status then comes from proposals, and the button stays disabled because `canConfirm` checks
// the batch id.
CaptureRouteReviewView::CaptureRouteReviewView(CaptureBatch batch, CaptureRouteReviewModel& review,
                                               const CaptureReferenceStore& references, QWidget* parent)
    : QWidget(parent), batch_(std::move(batch)), review_(review), references_(references)
{
    setWindowTitle(tr("Review Routes"));
    auto* scroll = new QScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QVBoxLayout* column = boundedPageColumn(scroll, 28, kMaximumContentWidth, 20);
    column->addWidget(makeHeader());
    ledger_ = new RoutingLedgerView(batch_, kLedgerRowHeight);
    column->addWidget(ledger_);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (const CaptureItem& item : batch_.items()) {
        auto* itemRow = new ItemRow(*this, item);
        rows_.push_back(itemRow);
        rows->addWidget(itemRow);
    }
    column->addLayout(rows);
    column->addWidget(makeConfirmationPanel());
    column->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    applyTextSize();
    refreshRows();
    refreshStatus();
    // Both connections use this view as context, so they end when the view is destroyed.
    connect(&review_, &CaptureRouteReviewModel::chosenRoutesChanged, this, [this] {
        refreshRows();
        refreshStatus();
    });
    connect(&review_, &CaptureRouteReviewModel::confirmedBatchIDChanged, this, [this] {
        refreshRows();
        refreshStatus();
    });
}

QWidget* CaptureRouteReviewView::makeHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(captureTextLabel(tr("Review routes"),
                                         textStyleFont(font(), TextStyle::largeTitle, QFont::DemiBold),
                                         foregroundColor(palette(), ForegroundStyle::primary)),
                        1, Qt::AlignBaseline);
    auto* unchanged = captureSymbolLabel(SystemSymbol::checkmarkShield, tr("No files changed"), font(),
                                         foregroundColor(palette(), ForegroundStyle::secondary));
    // Keeps the badge's text on one line beside the title.
    unchanged->findChild<QLabel*>(QStringLiteral("text"))->setWordWrap(false);
    titleRow->addWidget(unchanged, 0, Qt::AlignBaseline);
    column->addLayout(titleRow);
    column->addWidget(captureTextLabel(tr("The proposal remains visible beside your choice. Confirmation is "
                                          "session-only until durable handoff adapters are built."),
                                       font(), foregroundColor(palette(), ForegroundStyle::secondary)));
    // English keeps the word "items" for a single item too.
    const QString batchLine = tr("Batch %1 \u00B7 %n items", nullptr, int(batch_.items().size()))
                                  .arg(QString::fromStdString(batch_.id().uuidString()).left(8));
    auto* line = captureTextLabel(batchLine, monospacedFont(textStyleFont(font(), TextStyle::caption)),
                                  foregroundColor(palette(), ForegroundStyle::tertiary));
    line->setObjectName(QStringLiteral("batch-line"));
    column->addWidget(line);
    return header;
}

QWidget* CaptureRouteReviewView::makeConfirmationPanel()
{
    auto* panel = new ConfirmationPanel;
    panel->setObjectName(QStringLiteral("confirmation"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    statusArea_ = new QWidget;
    statusArea_->setObjectName(QStringLiteral("status"));
    auto* statusLayout = new QVBoxLayout(statusArea_);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(statusArea_);
    confirmButton_ = new QPushButton(tr("Confirm Routes"));
    confirmButton_->setObjectName(QStringLiteral("confirm-routes"));
    confirmButton_->setAutoDefault(false);
    confirmButton_->setAccessibleDescription(
        tr("Confirms this session's route choices without changing or handing off files"));
    makeProminent(confirmButton_);
    // `confirm` does nothing unless the batch can be confirmed. A successful confirm refreshes the
    // page through `confirmedBatchIDChanged`.
    connect(confirmButton_, &QPushButton::clicked, this, [this] { review_.confirm(batch_); });
    column->addWidget(confirmButton_, 0, Qt::AlignLeft);
    return panel;
}

void CaptureRouteReviewView::refreshReview()
{
    // Loading first makes the counts and status below describe this batch; it is silent when the
    // batch is already loaded.
    review_.load(batch_);
    // Rebuilt from scratch each time, so an item that can be reopened again loses its warning.
    unreachableItemIDs_.clear();
    // An item that was never read was never registered either; it is not one that moved away.
    for (const CaptureItem& item : references_.unreachableItems(batch_))
        if (!isReadFailedItem(item))
            unreachableItemIDs_.insert(item.id());
    refreshRows();
    refreshStatus();
}

QString CaptureRouteReviewView::rowAccessibilityLabel(const CaptureItem& item) const
{
    // Reads name, proposal, choice, fingerprint or link note and the proposal's reason, then adds
    // the warnings that apply.
    QStringList parts{text(item.originalName()), tr("Proposed %1").arg(title(item.routing().route())),
                      tr("Chosen %1").arg(title(review_.route(item))),
                      isLink(item) ? tr("Link only, not fetched") : fingerprintLabel(item),
                      text(item.routing().explanation())};
    if (unreachableItemIDs_.contains(item.id()))
        parts << tr("Can\u2019t be reopened. Add it again from its folder");
    if (isReadFailedItem(item))
        parts << tr("Not read, it stays out of the routes");
    return parts.join(QStringLiteral(", "));
}

CaptureRouteReviewView::Status CaptureRouteReviewView::status() const
{
    // The checks are ordered: an unreachable item outranks unresolved items, which outrank a
    // confirmation. A confirmed batch with an item that can't be reopened therefore shows the
    // unreachable message.
    if (!unreachableItemIDs_.empty())
        return Status::unreachable;
    if (review_.unresolvedCount(batch_) > 0)
        return Status::unresolved;
    if (review_.isConfirmed(batch_))
        return Status::confirmed;
    // Also covers a batch with no changes, which reads "0 routes differ".
    return Status::changes;
}

// Each singular is its own sentence so English reads right with no translator installed.
QString CaptureRouteReviewView::statusText() const
{
    // Each singular is a separate sentence so English reads right without a translator, and the
    // rest use `%n` plurals.
    switch (status()) {
    case Status::unreachable: {
        const int count = int(unreachableItemIDs_.size());
        if (count == 1)
            return tr("1 item can no longer be reopened. Capture it again before confirming routes.");
        return tr("%n items can no longer be reopened. Capture them again before confirming routes.", nullptr, count);
    }
    case Status::unresolved: {
        const int count = review_.unresolvedCount(batch_);
        if (count == 1)
            return tr("Choose a workspace for 1 unresolved item before confirming.");
        return tr("Choose a workspace for %n unresolved items before confirming.", nullptr, count);
    }
    case Status::confirmed:
        return tr("Routes confirmed for this preview session. No files were handed off or changed.");
    case Status::changes: {
        const int count = review_.changedCount(batch_);
        if (count == 1)
            return tr("1 route differs from the original proposal.");
        return tr("%n routes differ from the original proposal.", nullptr, count);
    }
    }
    return {};
}

void CaptureRouteReviewView::refreshRows()
{
    for (ItemRow* row : rows_)
        row->refresh();
}

void CaptureRouteReviewView::refreshStatus()
{
    // Deletes the previous messages and their widgets before building new ones, so repeated
    // refreshes never pile up labels.
    auto* layout = statusArea_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont font = this->font();
    QWidget* message = nullptr;
    // The switch covers every status, so `message` is always set.
    switch (status()) {
    case Status::unreachable:
    case Status::unresolved:
        message =
            captureSymbolLabel(SystemSymbol::exclamationmarkTriangle, statusText(), font, WorkbenchPalette::inbox());
        break;
    case Status::confirmed:
        message = captureSymbolLabel(SystemSymbol::checkmarkCircleFill, statusText(), font, QColor(52, 199, 89));
        break;
    case Status::changes:
        message = captureTextLabel(statusText(), font, foregroundColor(palette(), ForegroundStyle::secondary));
        // Only the plain-text message gets its accessible name set here.
        message->setAccessibleName(statusText());
        break;
    }
    message->setObjectName(QStringLiteral("status-message"));
    layout->addWidget(message);
    // The unread note is added under whichever status message is shown.
    if (const int unreadable = review_.unreadableCount(batch_); unreadable > 0) {
        const QString text = unreadable == 1
            ? tr("1 item couldn\u2019t be read and stays where it is, out of the routes.")
            : tr("%n items couldn\u2019t be read and stay where they are, out of the routes.", nullptr, unreadable);
        auto* note = captureSymbolLabel(SystemSymbol::exclamationmarkTriangle, text, font, WorkbenchPalette::inbox());
        note->setObjectName(QStringLiteral("unreadable-message"));
        layout->addWidget(note);
    }
    // Beyond `canConfirm`, the button also waits until no item is unreachable, which matches that
    // status outranking the rest.
    confirmButton_->setEnabled(review_.canConfirm(batch_) && unreachableItemIDs_.empty());
}

CaptureRouteReviewView::ItemRow* CaptureRouteReviewView::itemRow(const UUID& itemID) const
{
    // Searches the rows linearly by item id and takes the first match, or null when none matches.
    const auto found = std::ranges::find_if(rows_, [&](const ItemRow* row) { return row->item().id() == itemID; });
    return found != rows_.end() ? *found : nullptr;
}

QWidget* CaptureRouteReviewView::row(const UUID& itemID) const
{
    return itemRow(itemID);
}

// The accessors below give null or false for an id with no row.
QComboBox* CaptureRouteReviewView::picker(const UUID& itemID) const
{
    const ItemRow* found = itemRow(itemID);
    return found ? found->picker() : nullptr;
}

bool CaptureRouteReviewView::showsChangedMark(const UUID& itemID) const
{
    const ItemRow* found = itemRow(itemID);
    return found && found->showsChangedMark();
}

bool CaptureRouteReviewView::showsUnreachableWarning(const UUID& itemID) const
{
    const ItemRow* found = itemRow(itemID);
    return found && found->showsUnreachableWarning();
}

bool CaptureRouteReviewView::showsUnreadableNote(const UUID& itemID) const
{
    const ItemRow* found = itemRow(itemID);
    return found && found->showsUnreadableNote();
}

void CaptureRouteReviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each appearance, not the desktop's restoring of a minimized window.
    if (!event->spontaneous())
        refreshReview();
}

void CaptureRouteReviewView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font can cross into or out of accessibility sizes, so the row layout is recomputed.
    if (event->type() == QEvent::FontChange)
        applyTextSize();
}

void CaptureRouteReviewView::applyTextSize()
{
    // Accessibility text sizes stack every row, so details and controls are not squeezed side by
    // side.
    rowsStacked_ = isAccessibilityTextSize(font());
    for (ItemRow* row : rows_)
        row->setStacked(rowsStacked_);
}

} // namespace quillbrae
