/*
 * Lays out a capture batch as four route cards, one per route, each painted from the content that
 * cardContent derives from the batch. rebuild deletes and recreates every child when the batch
 * changes or when the font crosses the accessibility size. In the standard layout, a
 * RoutingTraceView painted from traceGeometry sits to the left of cards fixed at the row height.
 * At accessibility sizes the cards stack alone and take their height from heightForWidth. Each
 * RouteCardView computes its positions for a width in layoutFor, which both paintEvent and
 * heightForWidth use, so the drawn card and its reported height agree.
 */
#include "Capture/RoutingLedgerView.h"

#include "Capture/TextLines.h"
#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace quillbrae {
namespace {

constexpr int kCardSpacing = 8;
constexpr int kTraceWidth = 34;
constexpr int kTraceExtraHeight = 24; // the three gaps between the four cards
constexpr int kStripeWidth = 4;
constexpr int kStripeGap = 10;
constexpr int kCornerRadius = 10;
// At accessibility sizes the names wrap to at most this many lines.
constexpr int kAccessibleNameLines = 3;

QString linkCountText(int links)
{
    // The singular is its own text so English reads right with no translator installed.
    return links == 1 ? RoutingLedgerView::tr("1 link") : RoutingLedgerView::tr("%n links", nullptr, links);
}

// Draws the trunk and the branches the ledger's trace is made of.
class RoutingTraceView final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Recomputes the geometry from the widget's own size on each paint, so the trunk and
        // branches follow the fixed size that rebuild gives the trace.
        const RoutingTrace trace = RoutingLedgerView::traceGeometry(size());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(foregroundColor(palette(), ForegroundStyle::secondary), 0.5), 1.5,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(trace.trunk);
        // The route's value picks its branch, so the branches meet the cards in the same
        // top-to-bottom route order in which rebuild adds them.
        for (const WorkbenchRoute route : allCases<WorkbenchRoute>()) {
            painter.setPen(QPen(tint(route), 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
            painter.drawLine(trace.branches.at(std::size_t(route)));
        }
    }
};

} // namespace

RoutingLedgerView::RoutingLedgerView(CaptureBatch batch, int rowHeight, QWidget* parent)
    : QWidget(parent), batch_(std::move(batch)), rowHeight_(rowHeight)
{
    rebuild();
}

void RoutingLedgerView::setBatch(CaptureBatch batch)
{
    // An equal batch keeps the existing cards, so repeated updates with the same batch cost no
    // rebuild.
    if (batch == batch_)
        return;
    batch_ = std::move(batch);
    rebuild();
}

std::vector<RouteCardView*> RoutingLedgerView::cards() const
{
    std::vector<RouteCardView*> cards;
    for (auto* card : findChildren<RouteCardView*>())
        cards.push_back(card);
    // findChildren makes no promise about order, so the cards are sorted by route.
    std::ranges::sort(cards, [](auto* a, auto* b) { return a->content().route < b->content().route; });
    return cards;
}

QWidget* RoutingLedgerView::trace() const
{
    // Only a direct child named routing-trace counts. rebuild creates it only in the standard
    // layout, so this returns null at accessibility sizes.
    return findChild<QWidget*>(QStringLiteral("routing-trace"), Qt::FindDirectChildrenOnly);
}

void RoutingLedgerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Rebuilds only when the font moves across the accessibility threshold; other font changes
    // leave the layout as it is.
    if (event->type() == QEvent::FontChange && isAccessibilityTextSize(font()) != accessibilityLayout_)
        rebuild();
}

void RoutingLedgerView::rebuild()
{
    // Child widgets are deleted first, because deleting a layout does not delete its widgets. The
    // old layout must be gone before a new one can be installed on this widget.
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    delete layout();

    // Recorded here so that changeEvent compares against the state of the last rebuild.
    accessibilityLayout_ = isAccessibilityTextSize(font());
    auto* cards = new QVBoxLayout;
    cards->setSpacing(kCardSpacing);
    cards->setContentsMargins(0, 0, 0, 0);
    for (const WorkbenchRoute route : allCases<WorkbenchRoute>())
        cards->addWidget(new RouteCardView(cardContent(batch_, route), accessibilityLayout_ ? 0 : rowHeight_, this));

    if (accessibilityLayout_) {
        setLayout(cards);
        cards->setAlignment(Qt::AlignTop);
        return;
    }
    // Passing this installs the row as the widget's layout.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kCardSpacing);
    auto* trace = new RoutingTraceView(this);
    trace->setObjectName(QStringLiteral("routing-trace"));
    // The trace's height is 4 rows plus the three card gaps, for example 4 × 78 + 24 = 336.
    trace->setFixedSize(kTraceWidth, 4 * rowHeight_ + kTraceExtraHeight);
    row->addWidget(trace, 0, Qt::AlignTop);
    // Stretch 1 gives all the remaining width to the cards.
    row->addLayout(cards, 1);
}

RouteCardContent RoutingLedgerView::cardContent(const CaptureBatch& batch, WorkbenchRoute route)
{
    const std::vector<CaptureItem> items = batch.items(route);
    RouteCardContent content{route, int(items.size()), {}, {}};
    // Remote references count as links; they are still listed among the names.
    const int links = int(std::ranges::count_if(
        items, [](const CaptureItem& item) { return item.source().kind() == CaptureSource::Kind::remoteReference; }));

    // The spoken label starts with the title and count, for example "Media. 0 items" for a route
    // with no items.
    QStringList spoken{title(route), items.size() == 1 ? tr("1 item") : tr("%n items", nullptr, int(items.size()))};
    if (items.empty()) {
        content.lines.push_back({RouteCardLine::Kind::empty, tr("No items proposed")});
        content.spokenLabel = spoken.join(QStringLiteral(". "));
        return content;
    }

    QStringList shownNames;
    // Only the first two names are shown. Twelve items give a names line of f1.csv and f2.csv and
    // a remainder of "10 more".
    for (std::size_t index = 0; index < std::min<std::size_t>(items.size(), 2); ++index)
        shownNames.append(QString::fromStdString(items[index].originalName()));
    content.lines.push_back({RouteCardLine::Kind::names, shownNames.join(QStringLiteral("  \u00B7  "))});

    // Only the first item's explanation is used, both on the card and in speech.
    const QString firstExplanation = QString::fromStdString(items.front().routing().explanation());
    // With three or more items, the remainder line takes the place of the inbox explanation, which
    // is still spoken below.
    if (items.size() >= 3)
        content.lines.push_back(
            {RouteCardLine::Kind::remainder, tr("%1 more").arg(QLocale().toString(qlonglong(items.size() - 2)))});
    else if (route == WorkbenchRoute::inbox)
        content.lines.push_back({RouteCardLine::Kind::explanation, firstExplanation});
    if (links > 0)
        content.lines.push_back(
            {RouteCardLine::Kind::links, tr("%1 only \u00B7 not fetched").arg(linkCountText(links))});

    QStringList allNames;
    for (const auto& item : items)
        allNames.append(QString::fromStdString(item.originalName()));
    // An empty join, as from one item with an empty name, adds nothing to the label.
    if (const QString names = allNames.join(QStringLiteral(", ")); !names.isEmpty())
        spoken.append(names);
    if (links > 0)
        spoken.append(tr("%1 only, not fetched").arg(linkCountText(links)));
    if (route == WorkbenchRoute::inbox)
        spoken.append(firstExplanation);
    content.spokenLabel = spoken.join(QStringLiteral(". "));
    return content;
}

RoutingTrace RoutingLedgerView::traceGeometry(QSizeF size)
{
    // Inverts the size that rebuild gives: (336 - 24) / 4 = 78 per row, and centre(row) = 39 + 86
    // × row, giving 39, 125, 211 and 297.
    const double rowHeight = (size.height() - kTraceExtraHeight) / 4;
    const auto centre = [&](int row) { return rowHeight / 2 + row * (rowHeight + kCardSpacing); };
    RoutingTrace trace;
    // The trunk enters at (3, 18), turns down at x = 12 and ends level with the last card's
    // centre, where the last branch leaves.
    trace.trunk << QPointF(3, 18) << QPointF(12, 18) << QPointF(12, centre(3));
    for (int row = 0; row < 4; ++row)
        trace.branches.at(std::size_t(row)) = QLineF(12, centre(row), size.width(), centre(row));
    return trace;
}

// Where each part of a card goes at one width.
struct RouteCardView::Layout {
    // One single-line run of text and the box it is drawn in.
    struct Text {
        QRectF box;
        QString text;
        QFont font;
        QColor colour;
    };
    QRectF stripe;
    QRectF symbol;
    QColor headerColour;
    std::vector<Text> texts;
    // The full card height at this width, which heightForWidth returns for growing cards.
    int height = 0;
};

RouteCardView::RouteCardView(RouteCardContent content, int rowHeight, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), rowHeight_(rowHeight)
{
    setAccessibleName(content_.spokenLabel);
    // A positive row height fixes the card's height. Zero turns on height-for-width, so the
    // stacking layout asks heightForWidth.
    QSizePolicy policy(QSizePolicy::Expanding, rowHeight_ > 0 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    policy.setHeightForWidth(rowHeight_ == 0);
    setSizePolicy(policy);
    if (rowHeight_ > 0)
        setFixedHeight(rowHeight_);
}

QSize RouteCardView::sizeHint() const
{
    const int width = 300;
    return {width, rowHeight_ > 0 ? rowHeight_ : heightForWidth(width)};
}

QSize RouteCardView::minimumSizeHint() const
{
    return {120, rowHeight_ > 0 ? rowHeight_ : heightForWidth(120)};
}

bool RouteCardView::hasHeightForWidth() const
{
    return rowHeight_ == 0;
}

int RouteCardView::heightForWidth(int width) const
{
    return rowHeight_ > 0 ? rowHeight_ : layoutFor(width).height;
}

RouteCardView::Layout RouteCardView::layoutFor(int width) const
{
    const bool wraps = rowHeight_ == 0;
    const QFont headline = textStyleFont(font(), TextStyle::headline);
    const QFont countFont = textStyleFont(font(), TextStyle::title3, QFont::DemiBold);
    const QFont caption = textStyleFont(font(), TextStyle::caption);
    const QFontMetricsF headlineMetrics(headline);
    const QFontMetricsF countMetrics(countFont);
    const QFontMetricsF captionMetrics(caption);
    const QPalette& colours = palette();

    // A card of fixed height with every line shown would overflow its row: it tightens first.
    const int lineCount = int(content_.lines.size());
    const double headerHeight = std::max(headlineMetrics.height(), countMetrics.height());
    double padding = 10;
    double spacing = 4;
    // For example, with a 20-pixel header, 15-pixel captions and three lines, 20 + 20 + 3 × 19 =
    // 97 exceeds a 78-pixel row. Padding 7 and spacing 1 then give 14 + 20 + 3 × 16 = 82.
    if (!wraps && 2 * padding + headerHeight + lineCount * (captionMetrics.height() + spacing) > rowHeight_) {
        padding = 7;
        spacing = 1;
    }

    Layout layout;
    const double bodyLeft = padding + kStripeWidth + kStripeGap;
    // The body width never drops below 20, so elision and wrapping always get some width.
    const double bodyWidth = std::max(20.0, width - bodyLeft - padding);
    layout.headerColour =
        foregroundColor(colours, content_.itemCount > 0 ? ForegroundStyle::primary : ForegroundStyle::secondary);
    const double symbolSize = std::round(headlineMetrics.height() * 0.95);
    layout.symbol = QRectF(bodyLeft, padding + (headerHeight - symbolSize) / 2, symbolSize, symbolSize);

    const QString count = QLocale().toString(content_.itemCount);
    const double countWidth = countMetrics.horizontalAdvance(count);
    const double titleLeft = layout.symbol.right() + 6;
    // The title sits between the symbol and the count with 6-pixel gaps. Its width shrinks to zero
    // rather than overlap the count.
    layout.texts.push_back(
        {QRectF(titleLeft, padding, std::max(0.0, bodyWidth - (titleLeft - bodyLeft) - countWidth - 6), headerHeight),
         title(content_.route), headline, layout.headerColour});
    // The count is right-aligned to the edge of the body.
    layout.texts.push_back({QRectF(bodyLeft + bodyWidth - countWidth, padding, countWidth, headerHeight), count,
                            countFont, layout.headerColour});

    double top = padding + headerHeight + spacing;
    for (const RouteCardLine& line : content_.lines) {
        QColor colour = foregroundColor(colours, ForegroundStyle::secondary);
        if (line.kind == RouteCardLine::Kind::names)
            colour = foregroundColor(colours, ForegroundStyle::primary);
        else if (line.kind == RouteCardLine::Kind::empty)
            colour = foregroundColor(colours, ForegroundStyle::tertiary);
        else if (line.kind == RouteCardLine::Kind::links)
            colour = WorkbenchPalette::inbox();

        QStringList shown;
        // Fixed-height cards keep each line on one row: names elide in the middle so both ends
        // stay, other lines elide at the end. Growing cards wrap instead, with names kept to
        // kAccessibleNameLines lines.
        if (!wraps)
            shown = {captionMetrics.elidedText(
                line.text, line.kind == RouteCardLine::Kind::names ? Qt::ElideMiddle : Qt::ElideRight, bodyWidth)};
        else if (line.kind == RouteCardLine::Kind::names)
            shown = wrappedLinesMiddleElided(line.text, caption, bodyWidth, kAccessibleNameLines);
        else
            shown = wrappedLines(line.text, caption, bodyWidth);
        for (const QString& text : shown) {
            layout.texts.push_back({QRectF(bodyLeft, top, bodyWidth, captionMetrics.height()), text, caption, colour});
            top += captionMetrics.height();
        }
        top += spacing;
    }
    // Takes back the spacing added after the last line, adds the bottom padding and rounds up to
    // whole pixels.
    layout.height = int(std::ceil(top - spacing + padding));
    // The stripe fills the card height less padding at top and bottom: the computed height when
    // the card grows, the row height when it is fixed.
    layout.stripe = QRectF(padding, padding, kStripeWidth, (wraps ? layout.height : rowHeight_) - 2 * padding);
    return layout;
}

void RouteCardView::paintEvent(QPaintEvent*)
{
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor routeTint = tint(content_.route);

    // The half-pixel inset puts the 1-pixel border on pixel centres, so antialiasing draws it
    // sharp.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The border is fainter on a route with no items.
    painter.setPen(QPen(withOpacity(routeTint, content_.itemCount > 0 ? 0.35 : 0.12), 1));
    painter.setBrush(WorkbenchPalette::controlBackground());
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);

    painter.setPen(Qt::NoPen);
    painter.setBrush(routeTint);
    painter.drawRoundedRect(layout.stripe, 2, 2);

    paintSymbol(painter, systemImage(content_.route), layout.symbol, layout.headerColour);
    // Clips just inside the border, so text that overflows a tightened card does not paint over
    // the border.
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));
    for (const auto& text : layout.texts) {
        painter.setFont(text.font);
        painter.setPen(text.colour);
        painter.drawText(text.box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.text);
    }
}

} // namespace quillbrae
