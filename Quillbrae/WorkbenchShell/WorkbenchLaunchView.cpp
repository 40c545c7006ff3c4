/*
 * Builds the start page inside a scroll area: a heading and introduction, one clickable card per
 * workspace laid out in a grid, and a note on capture. The constructor creates every card through
 * makeCard, which records each card in cards_ but leaves placing it to layOutCards. layOutCards
 * picks a column count from the view's width and moves the cards only when that count changes.
 * resizeEvent calls it again, and so does changeEvent after zeroing columns_, so a font change
 * always rebuilds the grid. Pressing a card calls the stored open callback with that card's
 * workspace.
 */
#include "WorkbenchShell/WorkbenchLaunchView.h"

#include "Capture/CaptureLabels.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"
#include "WorkbenchShell/WorkbenchWorkspacePresentation.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace quillbrae {
namespace {

// Caps both the page column and the width that layOutCards divides into columns.
constexpr int kMaximumWidth = 1040;
constexpr int kMaximumIntroductionWidth = 760;
constexpr int kGridSpacing = 16;
// layOutCards divides the available width by these minimum column widths; the wider one applies at
// accessibility text sizes, so larger text still fits on a card.
constexpr int kColumnWidth = 240;
constexpr int kAccessibilityColumnWidth = 300;
// The card never hints or shrinks below this height, even when its content is shorter.
constexpr int kCardMinimumHeight = 230;

// A launch card: a plain button drawn as a rounded panel with a border in the workspace's tint,
// holding its content as child labels (which pass presses on to it).
class LaunchCard final : public QAbstractButton {
public:
    explicit LaunchCard(QColor tint) : tint_(std::move(tint))
    {
        setCursor(Qt::PointingHandCursor);
        // The card takes focus from Tab only, not from a click, so the heavier focused border
        // drawn in paintEvent shows only for keyboard focus.
        setFocusPolicy(Qt::TabFocus);
        // The labels inside would take a button's roles, and so its text colour: they are text, not a
        // button's caption, and keep their own colours.
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
        setMinimumHeight(kCardMinimumHeight);
        // Expanding horizontally so the cards share a grid row's width; MinimumExpanding
        // vertically so they never go below their hint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    }

    QSize sizeHint() const override
    {
        // Takes the size of the card's content layout, raised to at least 230 pixels tall; before
        // a layout is set, the hint is an invalid size.
        return layout() ? layout()->sizeHint().expandedTo({0, kCardMinimumHeight}) : QSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1-pixel border falls on whole pixels and is not clipped at
        // the widget's edge.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A focused card gets a 2-pixel border at 0.8 opacity of its tint; otherwise the border is
        // 1 pixel at 0.28.
        painter.setPen(QPen(withOpacity(tint_, hasFocus() ? 0.8 : 0.28), hasFocus() ? 2 : 1));
        // While the button is held down, the panel switches from Base to AlternateBase as press
        // feedback.
        painter.setBrush(isDown() ? palette().color(QPalette::AlternateBase) : palette().color(QPalette::Base));
        painter.drawRoundedRect(shape, 16, 16);
    }

private:
    QColor tint_;
};

// The workspace's symbol on a tinted rounded square.
class SymbolTile final : public QWidget {
public:
    // In the 46-pixel square, the 28-pixel symbol placed at 9,9 leaves a 9-pixel margin on every
    // side (9 + 28 + 9 = 46).
    SymbolTile(SystemSymbol symbol, QColor tint) : symbol_(symbol), tint_(std::move(tint)) { setFixedSize(46, 46); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(tint_, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        paintSymbol(painter, symbol_, QRectF(9, 9, 28, 28), tint_);
    }

private:
    SystemSymbol symbol_;
    QColor tint_;
};

// The card's badge: small bold capitals in the tint, on a capsule of the tint.
class Badge final : public QLabel {
public:
    Badge(const QString& text, QColor tint) : tint_(std::move(tint))
    {
        setText(text);
        setTextFormat(Qt::PlainText);
        QFont badgeFont = textStyleFont(font(), TextStyle::caption2, QFont::Bold);
        // Adds 0.7 pixels between letters to space out the small bold capitals.
        badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
        setFont(badgeFont);
        // The margins give the text room inside the capsule that paintEvent draws.
        setContentsMargins(8, 5, 8, 5);
        QPalette colours = palette();
        // The text takes the tint through the WindowText role, which QLabel paints its text with.
        colours.setColor(QPalette::WindowText, tint_);
        setPalette(colours);
        // Maximum horizontally so the badge stays as wide as its text instead of stretching across
        // the card.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(tint_, 0.10));
        // A corner radius of half the height turns both ends into semicircles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The painter is ended before QLabel::paintEvent opens its own on the same widget, because
        // Qt allows only one active painter per device.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor tint_;
};

} // namespace

WorkbenchLaunchView::WorkbenchLaunchView(std::function<void(WorkbenchWorkspace)> open, QWidget* parent)
    : QWidget(parent), open_(std::move(open))
{
    setObjectName(QStringLiteral("WorkbenchLaunchView"));
    setWindowTitle(tr("Talvik Workbench"));
    auto* scroll = new QScrollArea(this);
    // The viewport and the page do not fill their backgrounds, so the view's own background shows
    // behind the content.
    scroll->viewport()->setAutoFillBackground(false);
    // The 36 passed here appears doubled as the 72 that layOutCards subtracts from the view's
    // width.
    QVBoxLayout* column = boundedPageColumn(scroll, 36, kMaximumWidth, 28);
    scroll->widget()->setAutoFillBackground(false);

    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(captureTextLabel(tr("What are you organizing?"),
                                       textStyleFont(font(), TextStyle::largeTitle, QFont::DemiBold),
                                       foregroundColor(palette(), ForegroundStyle::primary)));
    auto* introduction = captureTextLabel(
        tr("Start with the work in front of you. Talvik keeps each workspace focused while the Drop Shelf gives all "
           "three the same front door."),
        textStyleFont(font(), TextStyle::title3), foregroundColor(palette(), ForegroundStyle::secondary));
    // Keeps the introduction's lines at most 760 pixels wide even when the page is wider.
    introduction->setMaximumWidth(kMaximumIntroductionWidth);
    header->addWidget(introduction);
    column->addLayout(header);

    // The cards get no parent here; layOutCards adds them to gridLayout_, which makes them
    // children of grid_.
    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(kGridSpacing);
    gridLayout_->setVerticalSpacing(kGridSpacing);
    // The returned card is not used here; it is reached later through cards_.
    for (const WorkbenchWorkspace workspace : allWorkbenchWorkspaces)
        makeCard(workspace);
    column->addWidget(grid_);
    column->addWidget(makeCaptureNote());
    column->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // The first layout uses the width the view has at construction. Because columns_ starts at 0,
    // this call always places the cards, and resizeEvent corrects the count once the view has its
    // real size.
    layOutCards();
}

QWidget* WorkbenchLaunchView::makeCard(WorkbenchWorkspace workspace)
{
    const WorkbenchWorkspacePresentation shown = presentation(workspace);
    auto* card = new LaunchCard(shown.tint);
    // The object name is "launch-" followed by the workspace's raw value, so each card can be
    // found by name.
    card->setObjectName(QStringLiteral("launch-") + QString::fromLatin1(rawValue(workspace)));
    card->setText(shown.launchTitle);
    // Screen readers get the launch title as the name and the summary as the description.
    card->setAccessibleName(shown.launchTitle);
    card->setAccessibleDescription(shown.summary);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->addWidget(new SymbolTile(shown.systemImage, shown.tint), 0, Qt::AlignTop);
    top->addStretch();
    auto* arrow = new QLabel;
    // The arrow is as tall as one line of text in the view's font.
    const int arrowSize = QFontMetrics(font()).height();
    arrow->setPixmap(symbolPixmap(SystemSymbol::arrowRight, foregroundColor(palette(), ForegroundStyle::tertiary),
                                  arrowSize, arrow->devicePixelRatioF()));
    top->addWidget(arrow, 0, Qt::AlignTop);
    column->addLayout(top);
    auto* title = captureTextLabel(shown.launchTitle, textStyleFont(font(), TextStyle::title2, QFont::DemiBold),
                                   foregroundColor(palette(), ForegroundStyle::primary));
    title->setObjectName(QStringLiteral("launch-title"));
    column->addWidget(title);
    auto* summary = captureTextLabel(shown.summary, textStyleFont(font(), TextStyle::callout),
                                     foregroundColor(palette(), ForegroundStyle::secondary));
    summary->setObjectName(QStringLiteral("summary"));
    column->addWidget(summary);
    auto* badge = new Badge(shown.launchBadge, shown.tint);
    badge->setObjectName(QStringLiteral("badge"));
    column->addWidget(badge, 0, Qt::AlignLeft);
    column->addStretch();
    // open_ is checked first because the view may have been given an empty function, and calling
    // an empty std::function throws std::bad_function_call.
    connect(card, &QAbstractButton::clicked, this, [this, workspace] {
        if (open_)
            open_(workspace);
    });
    // Recorded so layOutCards can place the card and card() can return it; cards_.at throws
    // std::out_of_range for a workspace that was never recorded here.
    cards_.emplace(workspace, card);
    return card;
}

QWidget* WorkbenchLaunchView::makeCaptureNote()
{
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("capture-note"));
    auto* row = new QHBoxLayout(box);
    row->setSpacing(12);
    auto* symbol = new QLabel;
    // The tray symbol is as tall as one title2 line.
    const int size = QFontMetrics(textStyleFont(font(), TextStyle::title2)).height();
    symbol->setPixmap(
        symbolPixmap(SystemSymbol::trayAndArrowDownFill, WorkbenchPalette::data(), size, symbol->devicePixelRatioF()));
    symbol->setAccessibleName(QString());
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(captureTextLabel(tr("One capture layer"), textStyleFont(font(), TextStyle::headline),
                                      foregroundColor(palette(), ForegroundStyle::primary)));
    texts->addWidget(captureTextLabel(tr("Drop mixed files on the Talvik menu-bar tray. The Inbox records provenance "
                                         "and proposes a workspace before anything changes."),
                                      font(), foregroundColor(palette(), ForegroundStyle::secondary)));
    // Stretch 1 lets the text column take all the width left after the symbol.
    row->addLayout(texts, 1);
    return box;
}

int WorkbenchLaunchView::minimumColumnWidth() const
{
    // The choice between the two widths depends only on the view's current font.
    return isAccessibilityTextSize(font()) ? kAccessibilityColumnWidth : kColumnWidth;
}

void WorkbenchLaunchView::layOutCards()
{
    // Adaptive columns: as many of at least the minimum width as the grid's width holds.
    const int available = std::min(width() - 72, kMaximumWidth);
    // Each column needs its minimum width plus one spacing, but the last column needs no spacing
    // after it, so one spacing is added to the width first. At width 1200: available = min(1128,
    // 1040) = 1040, and (1040 + 16) / (240 + 16) = 4, clamped down to the number of workspaces. At
    // width 600: (528 + 16) / 256 = 2. Any width below 312 gives 0 or less, which is clamped up to
    // 1.
    const int columns = std::clamp((available + kGridSpacing) / (minimumColumnWidth() + kGridSpacing), 1,
                                   int(allWorkbenchWorkspaces.size()));
    // Most resizes leave the count unchanged and return here without touching the grid.
    if (columns == columns_)
        return;
    columns_ = columns;
    // removeWidget takes a card out of the layout but leaves it a child of grid_, so it survives
    // until it is added back below.
    for (const auto& [workspace, card] : cards_)
        gridLayout_->removeWidget(card);
    // Resets every column the layout has ever had, not just the new ones; otherwise columns left
    // over from a wider layout would still reserve width and stretch while empty.
    for (int column = 0; column < gridLayout_->columnCount(); ++column) {
        gridLayout_->setColumnStretch(column, 0);
        gridLayout_->setColumnMinimumWidth(column, 0);
    }
    int index = 0;
    for (const WorkbenchWorkspace workspace : allWorkbenchWorkspaces) {
        // Cards fill the rows left to right in the order of allWorkbenchWorkspaces; for example,
        // three cards in two columns land at (0,0), (0,1) and (1,0).
        gridLayout_->addWidget(cards_.at(workspace), index / columns, index % columns);
        ++index;
    }
    for (int column = 0; column < columns; ++column) {
        // Equal stretch gives every used column the same share of the grid's width.
        gridLayout_->setColumnStretch(column, 1);
        gridLayout_->setColumnMinimumWidth(column, minimumColumnWidth());
    }
}

void WorkbenchLaunchView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every resize checks the column count again; layOutCards changes nothing unless the count
    // differs.
    layOutCards();
}

void WorkbenchLaunchView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Zeroing columns_ forces a new layout, because the column count can stay the same while
        // minimumColumnWidth, which is written into each column, changes between 240 and 300.
        columns_ = 0;
        layOutCards();
    }
}

} // namespace quillbrae
