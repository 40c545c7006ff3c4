/*
 * Draws a capture receipt for a batch: a header with a title, the shortened batch ID and the
 * capture time, one count cell per route, up to maximumRows item rows, a line for the items left
 * over, and a footer with "No files changed" and the total size. CustodyTicketView builds all of
 * this in rebuild, which deletes its direct child widgets and its layout and then recreates them.
 * rebuild runs on construction, on setBatch with a different batch, and on a font change. At
 * accessibility text sizes the route cells form a two-column grid, and item rows stack the route
 * and fingerprint under a wrapped name, with heights taken from heightForWidth. Cells and rows
 * paint their own contents, while the ticket paints only its rounded frame.
 */
#include "Capture/CustodyTicketView.h"

#include "Capture/DropShelfSummary.h"
#include "Capture/TextLines.h"
#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

#include <numeric>

namespace quillbrae {
namespace {

constexpr int kPadding = 14;
constexpr int kSectionSpacing = 12;
constexpr int kRowPadding = 6;
constexpr int kRowSpacing = 8;
// Width kept for the route symbol; names begin at kSymbolFrame + kRowSpacing, which is 24 px.
constexpr int kSymbolFrame = 16;

// Plain text format keeps file names or explanations that contain markup from being rendered as
// rich text, and the colour goes in through the WindowText role.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette colours = line->palette();
    // A hairline in the current text colour at 14% opacity.
    colours.setColor(QPalette::WindowText, withOpacity(colours.color(QPalette::WindowText), 0.14));
    line->setPalette(colours);
    return line;
}

// Shows only the time of day in the locale's short format, converted to local time; the date is
// not shown.
QString capturedTime(const CaptureBatch& batch)
{
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(batch.capturedAt().time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace

CustodyTicketView::CustodyTicketView(CaptureBatch batch, QWidget* parent) : QWidget(parent), batch_(std::move(batch))
{
    // Builds the children at once, so a new ticket is complete before it is first shown.
    rebuild();
}

void CustodyTicketView::setBatch(CaptureBatch batch)
{
    // An equal batch keeps the existing children instead of deleting and recreating them.
    if (batch == batch_)
        return;
    batch_ = std::move(batch);
    rebuild();
}

std::vector<CustodyRouteCell*> CustodyTicketView::routeCells() const
{
    std::vector<CustodyRouteCell*> cells;
    for (auto* cell : findChildren<CustodyRouteCell*>())
        cells.push_back(cell);
    // Ordered by route value, whether the cells sit in the grid or in the single row.
    std::ranges::sort(cells, [](auto* a, auto* b) { return a->route() < b->route(); });
    return cells;
}

std::vector<CustodyItemRow*> CustodyTicketView::itemRows() const
{
    std::vector<CustodyItemRow*> rows;
    for (auto* row : findChildren<CustodyItemRow*>())
        rows.push_back(row);
    // Ordered top to bottom by each row's current position, so the order follows the layout once
    // it has placed the rows.
    std::ranges::sort(rows, [](auto* a, auto* b) { return a->y() < b->y(); });
    return rows;
}

QLabel* CustodyTicketView::remainderLabel() const
{
    // Found by the object name set in rebuild; null when the batch has no more than maximumRows
    // items.
    return findChild<QLabel*>(QStringLiteral("remainder"));
}

QString CustodyTicketView::batchLine(const CaptureBatch& batch)
{
    // For example, an ID beginning "1f0c2a9b-" gives "Batch 1F0C2A9B".
    return tr("Batch %1").arg(QString::fromStdString(batch.id().uuidString()).left(8).toUpper());
}

QString CustodyTicketView::totalSize(const CaptureBatch& batch)
{
    // Byte counts are summed in a qint64, starting from zero, so an empty batch gives a size of 0.
    const qint64 total = std::accumulate(batch.items().begin(), batch.items().end(), qint64(0),
                                         [](qint64 sum, const CaptureItem& item) { return sum + item.byteCount(); });
    // SI units with one decimal, for example 1500000 bytes reads "1.5 MB" in an English locale.
    return QLocale().formattedDataSize(total, 1, QLocale::DataSizeSIFormat);
}

void CustodyTicketView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The labels carry fonts derived from the ticket's own.
    if (event->type() == QEvent::FontChange)
        rebuild();
}

void CustodyTicketView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px outline in the secondary colour at 22% opacity over the control background.
    painter.setPen(QPen(withOpacity(foregroundColor(palette(), ForegroundStyle::secondary), 0.22), 1));
    painter.setBrush(WorkbenchPalette::controlBackground());
    // Insetting by half a pixel centres the 1 px stroke on whole pixels inside the widget, with
    // corners of radius 10.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void CustodyTicketView::rebuild()
{
    // The old layout must go too, because a widget can hold only one layout and the new
    // QVBoxLayout below attaches itself to this widget.
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    delete layout();
    // Read once here, so the cells, rows and stacking all follow the font current at this rebuild.
    const bool accessibilityLayout = isAccessibilityTextSize(font());
    setAccessibleName(DropShelfSummary(batch_).accessibilitySummary());

    const QPalette& colours = palette();
    const QColor secondary = foregroundColor(colours, ForegroundStyle::secondary);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSectionSpacing);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QFont headingFont = textStyleFont(font(), TextStyle::caption2, QFont::Bold);
    // Letters of the capitalized title are spread apart by 1.4 px.
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    titles->addWidget(
        plainLabel(tr("CAPTURE RECEIPT"), headingFont, foregroundColor(colours, ForegroundStyle::primary), this));
    titles->addWidget(
        plainLabel(batchLine(batch_), monospacedFont(textStyleFont(font(), TextStyle::caption)), secondary, this));
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(plainLabel(capturedTime(batch_), textStyleFont(font(), TextStyle::caption), secondary, this), 0,
                      Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(divider(this));

    if (accessibilityLayout) {
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        for (const WorkbenchRoute route : allCases<WorkbenchRoute>()) {
            // Two cells per grid row: route value 0 goes to (0, 0), 1 to (0, 1), 2 to (1, 0) and 3
            // to (1, 1).
            const int index = int(route);
            grid->addWidget(new CustodyRouteCell(route, int(batch_.items(route).size()), this), index / 2, index % 2);
        }
        column->addLayout(grid);
    } else {
        auto* cells = new QHBoxLayout;
        cells->setSpacing(4);
        for (const WorkbenchRoute route : allCases<WorkbenchRoute>())
            cells->addWidget(new CustodyRouteCell(route, int(batch_.items(route).size()), this), 1);
        column->addLayout(cells);
    }
    column->addWidget(divider(this));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    // Rows are capped at maximumRows, and dividers go only between rows, never after the last.
    const auto shown = std::min<std::size_t>(batch_.items().size(), maximumRows);
    for (std::size_t index = 0; index < shown; ++index) {
        rows->addWidget(new CustodyItemRow(batch_.items()[index], accessibilityLayout, this));
        if (index + 1 < shown)
            rows->addWidget(divider(this));
    }
    column->addLayout(rows);

    if (batch_.items().size() > maximumRows) {
        // Counts the items beyond maximumRows, with %n choosing the plural form for that count.
        auto* remainder =
            plainLabel(tr("%n more items in this batch", nullptr, int(batch_.items().size() - maximumRows)),
                       textStyleFont(font(), TextStyle::caption), secondary, this);
        remainder->setObjectName(QStringLiteral("remainder"));
        column->addWidget(remainder);
    }

    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    const QFont footerFont = textStyleFont(font(), TextStyle::caption, QFont::Medium);
    auto* shield = new QLabel(this);
    // The shield is sized to the footer font's line height and rendered at the device pixel ratio
    // so it stays sharp on high-density screens.
    const int symbolSize = QFontMetrics(footerFont).height();
    shield->setPixmap(symbolPixmap(SystemSymbol::checkmarkShield, foregroundColor(colours, ForegroundStyle::primary),
                                   symbolSize, devicePixelRatioF()));
    footer->addWidget(shield);
    footer->addWidget(
        plainLabel(tr("No files changed"), footerFont, foregroundColor(colours, ForegroundStyle::primary), this));
    footer->addStretch();
    footer->addWidget(plainLabel(totalSize(batch_), textStyleFont(font(), TextStyle::caption), secondary, this));
    column->addLayout(footer);
}

CustodyRouteCell::CustodyRouteCell(WorkbenchRoute route, int count, QWidget* parent)
    : QWidget(parent), route_(route), count_(count)
{
    // English says the plural for every count, as the receipt reads its columns.
    setAccessibleName(CustodyTicketView::tr("%1, %n items", nullptr, count).arg(title(route)));
    // The width grows with the layout, while the height stays at the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CustodyRouteCell::sizeHint() const
{
    const QFontMetrics count(textStyleFont(font(), TextStyle::title3, QFont::DemiBold));
    const QFontMetrics caption(textStyleFont(font(), TextStyle::caption2));
    // A symbol line and a count line of equal height, a 4 px gap after each, then room for two
    // caption lines of the route title; 72 px is the preferred width.
    return {72, count.height() + 4 + count.height() + 4 + caption.height() * 2};
}

void CustodyRouteCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont countFont = textStyleFont(font(), TextStyle::title3, QFont::DemiBold);
    const QFont captionFont = textStyleFont(font(), TextStyle::caption2);
    const QFontMetricsF countMetrics(countFont);
    // The symbol fills 90% of the count line's height and is centred horizontally.
    const double symbolSize = countMetrics.height() * 0.9;
    double top = 0;
    paintSymbol(painter, systemImage(route_), QRectF((width() - symbolSize) / 2, top, symbolSize, symbolSize),
                tint(route_));
    top += countMetrics.height() + 4;
    painter.setFont(countFont);
    painter.setPen(foregroundColor(palette(), ForegroundStyle::primary));
    painter.drawText(QRectF(0, top, width(), countMetrics.height()), Qt::AlignCenter, QLocale().toString(count_));
    top += countMetrics.height() + 4;
    painter.setFont(captionFont);
    // The title wraps to the cell's width, and each line is drawn centred below the count.
    const QStringList lines = wrappedLines(title(route_), captionFont, width());
    const double lineHeight = QFontMetricsF(captionFont).height();
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, top, width(), lineHeight), Qt::AlignCenter, line);
        top += lineHeight;
    }
}

CustodyItemRow::CustodyItemRow(CaptureItem item, bool stacked, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), stacked_(stacked)
{
    // Reads as "name. Proposed for route. explanation.", drawn from the item's routing.
    setAccessibleName(CustodyTicketView::tr("%1. Proposed for %2. %3.")
                          .arg(QString::fromStdString(item_.originalName()), title(item_.routing().route()),
                               QString::fromStdString(item_.routing().explanation())));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only a stacked row's height depends on its width, because its name wraps.
    policy.setHeightForWidth(stacked_);
    setSizePolicy(policy);
}

QSize CustodyItemRow::sizeHint() const
{
    // A preferred width of 320 px, with the matching height for that width.
    const int width = 320;
    return {width, heightForWidth(width)};
}

bool CustodyItemRow::hasHeightForWidth() const
{
    return stacked_;
}

int CustodyItemRow::heightForWidth(int width) const
{
    if (stacked_)
        return stackedHeight(width);
    const QFontMetrics name(font());
    const QFontMetrics caption(textStyleFont(font(), TextStyle::caption2));
    // A single line: 6 px of padding above and below the taller of the name line and the caption
    // line.
    return 2 * kRowPadding + std::max(name.height(), caption.height());
}

int CustodyItemRow::stackedHeight(int width) const
{
    const QFontMetrics name(font());
    const QFontMetrics caption(textStyleFont(font(), TextStyle::caption2, QFont::Medium));
    // The name wraps to the width minus 24 px for the symbol frame and spacing, and counts as at
    // least one line when empty; a 4 px gap and the caption line follow.
    const int nameLines = int(
        wrappedLines(QString::fromStdString(item_.originalName()), font(), width - kSymbolFrame - kRowSpacing).size());
    return 2 * kRowPadding + std::max(1, nameLines) * name.height() + 4 + caption.height();
}

void CustodyItemRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const WorkbenchRoute route = item_.routing().route();
    const QString name = QString::fromStdString(item_.originalName());
    const QString fingerprint = fingerprintLabel(item_);
    const QFontMetricsF nameMetrics(font());
    const QColor secondary = foregroundColor(palette(), ForegroundStyle::secondary);
    // The symbol is 85% of the name line's height, rounded to whole pixels.
    const double symbolSize = std::round(nameMetrics.height() * 0.85);

    if (stacked_) {
        const QFont captionFont = textStyleFont(font(), TextStyle::caption2, QFont::Medium);
        const double nameLeft = kSymbolFrame + kRowSpacing;
        double top = kRowPadding;
        paintSymbol(painter, systemImage(route), QRectF((kSymbolFrame - symbolSize) / 2, top, symbolSize, symbolSize),
                    tint(route));
        painter.setFont(font());
        // A stacked name is drawn in its route's tint and starts beside the symbol at the top.
        painter.setPen(tint(route));
        for (const QString& line : wrappedLines(name, font(), width() - nameLeft)) {
            painter.drawText(QRectF(nameLeft, top, width() - nameLeft, nameMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            top += nameMetrics.height();
        }
        top += 4;
        const double captionHeight = QFontMetricsF(captionFont).height();
        painter.setFont(captionFont);
        painter.setPen(secondary);
        painter.drawText(QRectF(0, top, width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter, title(route));
        // Route title and fingerprint share one caption rectangle across the full width, with the
        // title aligned left and the fingerprint aligned right.
        painter.drawText(QRectF(0, top, width(), captionHeight), Qt::AlignRight | Qt::AlignVCenter, fingerprint);
        return;
    }

    const QFont routeFont = textStyleFont(font(), TextStyle::caption2, QFont::Medium);
    const QFont fingerprintFont = monospacedFont(textStyleFont(font(), TextStyle::caption2));
    const double fingerprintWidth = QFontMetricsF(fingerprintFont).horizontalAdvance(fingerprint);
    const double routeWidth = QFontMetricsF(routeFont).horizontalAdvance(title(route));
    const QRectF line(0, kRowPadding, width(), height() - 2 * kRowPadding);
    paintSymbol(painter, systemImage(route),
                QRectF((kSymbolFrame - symbolSize) / 2, line.center().y() - symbolSize / 2, symbolSize, symbolSize),
                tint(route));

    const double nameLeft = kSymbolFrame + kRowSpacing;
    // Whatever remains after the symbol frame, two spacings, the route title and the fingerprint,
    // floored at 0; for example, width 400 with a 40 px route and a 50 px fingerprint leaves 400 -
    // 24 - 8 - 40 - 8 - 50 = 270.
    const double nameWidth =
        std::max(0.0, width() - nameLeft - kRowSpacing - routeWidth - kRowSpacing - fingerprintWidth);
    painter.setFont(font());
    painter.setPen(foregroundColor(palette(), ForegroundStyle::primary));
    painter.drawText(QRectF(nameLeft, line.top(), nameWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name, Qt::ElideMiddle, nameWidth));

    painter.setFont(routeFont);
    painter.setPen(secondary);
    // Laid out from the right: the fingerprint sits flush with the right edge, and the route title
    // sits one spacing to its left.
    painter.drawText(
        QRectF(width() - fingerprintWidth - kRowSpacing - routeWidth, line.top(), routeWidth, line.height()),
        Qt::AlignLeft | Qt::AlignVCenter, title(route));
    painter.setFont(fingerprintFont);
    painter.setPen(foregroundColor(palette(), ForegroundStyle::tertiary));
    painter.drawText(QRectF(width() - fingerprintWidth, line.top(), fingerprintWidth, line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, fingerprint);
}

} // namespace quillbrae
