/*
 * Builds the design lab window: a header, then two cards that hold a routing ledger and a custody
 * ticket fed the same batch. The batch shown is the store's, or the sample when the store is
 * empty. Both views are refreshed whenever the store signals a change. A font change switches
 * between side-by-side and stacked cards, along with the window's minimum width. The view has no
 * buttons and writes nothing.
 */
#include "Capture/DropShelfDesignLabView.h"

#include "Capture/CustodyTicketView.h"
#include "Capture/DesignLabSampleBatch.h"
#include "Capture/DropShelfStore.h"
#include "Capture/RoutingLedgerView.h"
#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace quillbrae {
namespace {

// The tests check these values: a ledger row height of 78, minimum sizes of 940 or 640 by 620, and
// a subtitle height of at least 38.
constexpr int kLedgerRowHeight = 78;
constexpr int kStandardMinimumWidth = 940;
constexpr int kAccessibilityMinimumWidth = 640;
constexpr int kMinimumHeight = 620;
constexpr int kSubtitleMinimumHeight = 38;

QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(text);
    // Plain text, so a name containing markup is shown as typed. The colour goes through the
    // WindowText role, the role a QLabel paints its text with.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

// A rounded card with a thin border around one variant.
class VariantCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(foregroundColor(palette(), ForegroundStyle::secondary), 0.18), 1));
        painter.setBrush(WorkbenchPalette::windowBackground());
        // The half-pixel inset puts the one-pixel border on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

} // namespace

DropShelfDesignLabView::DropShelfDesignLabView(DropShelfStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    // Auto-fill paints the window background behind the scroll area.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, WorkbenchPalette::windowBackground());
    setPalette(background);

    auto* scroll = new QScrollArea(this);
    // Lets the page follow the viewport's width, so labels wrap instead of scrolling until the
    // page's minimum width is reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(24);

    const QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    header->addWidget(textLabel(tr("Drop Shelf Design Lab"),
                                textStyleFont(font(), TextStyle::largeTitle, QFont::DemiBold),
                                foregroundColor(palette(), ForegroundStyle::primary)));
    header->addWidget(
        textLabel(tr("Two views of the same immutable capture. Compare route comprehension, density, and scan speed."),
                  textStyleFont(font(), TextStyle::body), secondary));
    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    const QFont noteFont = textStyleFont(font(), TextStyle::callout, QFont::Medium);
    auto* shield = new QLabel;
    // The shield is as tall as one line of the note's font, at the screen's pixel ratio.
    shield->setPixmap(symbolPixmap(SystemSymbol::checkmarkShield, foregroundColor(palette(), ForegroundStyle::primary),
                                   QFontMetrics(noteFont).height(), devicePixelRatioF()));
    note->addWidget(shield);
    auto* noteText = textLabel(tr("Read-only prototype \u00B7 No files changed"), noteFont,
                               foregroundColor(palette(), ForegroundStyle::primary));
    // Kept on one line beside the shield.
    noteText->setWordWrap(false);
    note->addWidget(noteText);
    note->addStretch();
    header->addLayout(note);
    column->addLayout(header);

    // Both views start from the same batch: the store's, or the sample.
    ledger_ = new RoutingLedgerView(displayedBatch(), kLedgerRowHeight);
    ticket_ = new CustodyTicketView(displayedBatch());
    cards_ = new QBoxLayout(QBoxLayout::LeftToRight);
    cards_->setSpacing(20);
    // The titles are the variants' names, written as they are.
    cards_->addWidget(variantCard(QStringLiteral("A \u00B7 Routing Ledger"),
                                  tr("Makes the batch split visible. Best for first-run comprehension."), ledger_),
                      1, Qt::AlignTop);
    cards_->addWidget(variantCard(QStringLiteral("B \u00B7 Custody Ticket"),
                                  tr("Keeps every route in a compact receipt. Best for repeat capture."), ticket_),
                      1, Qt::AlignTop);
    column->addLayout(cards_);
    column->addStretch();
    scroll->setWidget(page);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Runs last, because it needs `cards_`, and sets the first direction and minimum size from the
    // starting font.
    applyTextSize();

    // From here on, each change to the store's batch, including a clear, refreshes both views.
    connect(&store_, &DropShelfStore::batchChanged, this, &DropShelfDesignLabView::showDisplayedBatch);
}

const CaptureBatch& DropShelfDesignLabView::displayedBatch() const
{
    // Read fresh on each call. It returns the store's batch, or the sample when the store is
    // empty.
    return store_.batch() ? *store_.batch() : designLabSampleBatch();
}

bool DropShelfDesignLabView::cardsSideBySide() const
{
    return cards_->direction() == QBoxLayout::LeftToRight;
}

void DropShelfDesignLabView::changeEvent(QEvent* event)
{
    // The base class runs first. A font change here includes one inherited from a parent, as the
    // tests do with a host widget.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyTextSize();
}

void DropShelfDesignLabView::showDisplayedBatch()
{
    ledger_->setBatch(displayedBatch());
    ticket_->setBatch(displayedBatch());
}

void DropShelfDesignLabView::applyTextSize()
{
    // Only the font decides the layout: large text stacks the cards and lowers the minimum width
    // from 940 to 640. The minimum height stays 620 either way.
    const bool large = isAccessibilityTextSize(font());
    cards_->setDirection(large ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    setMinimumSize(large ? kAccessibilityMinimumWidth : kStandardMinimumWidth, kMinimumHeight);
}

QWidget* DropShelfDesignLabView::variantCard(const QString& title, const QString& subtitle, QWidget* content)
{
    auto* card = new VariantCard;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(textLabel(title, textStyleFont(font(), TextStyle::title2, QFont::DemiBold),
                                foregroundColor(palette(), ForegroundStyle::primary)));
    auto* subtitleLabel = textLabel(subtitle, textStyleFont(font(), TextStyle::callout),
                                    foregroundColor(palette(), ForegroundStyle::secondary));
    subtitleLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // A shared minimum height makes the two subtitles take the same space up to 38 pixels, so the
    // ledger and the ticket begin at one height.
    subtitleLabel->setMinimumHeight(kSubtitleMinimumHeight);
    column->addWidget(subtitleLabel);
    column->addWidget(content);
    // The card reads out under its title.
    card->setAccessibleName(title);
    return card;
}

} // namespace quillbrae
