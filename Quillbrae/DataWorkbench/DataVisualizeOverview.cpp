/*
 * Builds the scrollable overview page of the Data & Visualize workspace: a header, a row with the
 * new-project button and the active-project count, a grid of stage cards and a boundary note.
 * makeContent assembles it once in the constructor, and afterwards only setProjectCount changes
 * what shows, through countText. Each StageCard paints its own rounded background.
 * AdaptiveCardGrid lays the cards out again whenever its width changes, so the number of columns
 * follows the window. The new-project button does nothing itself but call the function handed to
 * the constructor.
 */
#include "DataWorkbench/DataVisualizeOverview.h"

#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {
namespace {

// The narrowest a card may be before the grid drops a column; columnsFor uses it together with
// kGridSpacing.
constexpr int kCardMinimumWidth = 220;
constexpr int kGridSpacing = 12;

// Every text in the overview goes through here: plain text so that markup in a title or a
// translation shows literally, and word wrap so long lines break within the available width.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// Recolours only the WindowText role with the palette's secondary foreground and leaves the rest
// of the label's palette as it was.
void useSecondaryStyle(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, foregroundColor(palette, ForegroundStyle::secondary));
    label->setPalette(palette);
}

// One stage of the road: its symbol in the workbench teal, its title and what it does, on a
// rounded card with a faint teal border. Its accessible name joins the title and the text.
class StageCard final : public QWidget {
public:
    StageCard(SystemSymbol symbol, const QString& title, const QString& text, QWidget* parent) : QWidget(parent)
    {
        // Screen readers get one name for the whole card, for example "Review. Preview up to 50
        // rows and 12 columns before accepting an import."
        setAccessibleName(title + QStringLiteral(". ") + text);
        setMinimumHeight(150);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        const QFont symbolFont = textStyleFont(font(), TextStyle::title2);
        // Left-aligned so the symbol keeps its own size instead of being stretched across the
        // card.
        column->addWidget(symbolLabel(symbol, WorkbenchPalette::data(), symbolFont, this), 0, Qt::AlignLeft);
        column->addWidget(plainLabel(title, textStyleFont(font(), TextStyle::headline), this));
        QLabel* description = plainLabel(text, textStyleFont(font(), TextStyle::callout), this);
        useSecondaryStyle(description);
        column->addWidget(description);
        // The stretch takes any extra height, so in a row of cards with texts of unequal length
        // the content stays at the top.
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half a pixel so the 1-pixel antialiased border lies inside the widget instead
        // of being clipped at its edges; the same path is filled and then stroked.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, WorkbenchPalette::controlBackground());
        painter.setPen(QPen(withOpacity(WorkbenchPalette::data(), 0.22), 1));
        painter.drawPath(shape);
    }
};

// The stage cards in as many columns of at least 220 points as the width allows, 12 points apart.
class AdaptiveCardGrid final : public QWidget {
public:
    explicit AdaptiveCardGrid(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this))
    {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(kGridSpacing);
    }

    // Each new card lays out the whole grid again; the grid then holds fewer widgets than cards_,
    // so place() never takes its early return here.
    void addCard(QWidget* card)
    {
        cards_.append(card);
        place(columnsFor(width()));
    }

    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Uses the new width from the event, since the columns must follow every resize.
        place(columnsFor(event->size().width()));
    }

private:
    // Fits as many card widths plus gaps as the width allows, adding one gap to the width to make
    // up for the last card having none: width 700 gives (700+12)/(220+12) = 3, width 463 gives
    // 475/232 = 2, and any width under 220, zero included, gives 1.
    static int columnsFor(int width)
    {
        return std::max(1, (width + kGridSpacing) / (kCardMinimumWidth + kGridSpacing));
    }

    void place(int columns)
    {
        // No more columns than cards, and at least one even with no cards: four cards at width
        // 1200 ask for 5 columns and get 4.
        columns = std::min<int>(columns, std::max<qsizetype>(1, cards_.size()));
        // Nothing to do when the column count is unchanged and every card is already in the grid.
        if (columns == columns_ && grid_->count() == cards_.size())
            return;
        for (QWidget* card : cards_)
            grid_->removeWidget(card);
        // Also runs over the old column count, so columns left over from a wider layout lose their
        // stretch and stop taking space, while the used columns share the width equally.
        for (int column = 0; column < std::max(columns, columns_); ++column)
            grid_->setColumnStretch(column, column < columns ? 1 : 0);
        // Fills row by row: with 2 columns, card index 3 goes to row 1, column 1.
        for (qsizetype index = 0; index < cards_.size(); ++index)
            grid_->addWidget(cards_[index], int(index / columns), int(index % columns));
        columns_ = columns;
    }

    QGridLayout* grid_;
    QList<QWidget*> cards_;
    // Starts at 0, so the first place() never matches and always lays the cards out.
    int columns_ = 0;
};

} // namespace

// makeContent must run before setProjectCount, because it creates the label that setProjectCount
// writes to; the count of zero shows "No projects yet" until the workspace reports a number.
DataVisualizeOverview::DataVisualizeOverview(std::function<void()> createProject, QWidget* parent)
    : QWidget(parent), createProject_(std::move(createProject)), scrollArea_(new QScrollArea(this))
{
    setWindowTitle(tr("Data & Visualize"));
    // The content resizes with the viewport, so the card grid sees the real width and scrollbars
    // appear only when the content's minimum size no longer fits.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setWidget(makeContent());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);
    setProjectCount(0);
}

// Builds the content once; the pointers it stores here are what the accessors hand out later.
QWidget* DataVisualizeOverview::makeContent()
{
    // The block keeps to the leading edge, at most 1040 points wide with its padding.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* block = new QWidget(holder);
    block->setMaximumWidth(1040);
    // Space goes to the block first, until it reaches its maximum width; only then does the
    // zero-stretch spacer take the rest.
    row->addWidget(block, 1);
    row->addStretch(0);

    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    title_ = plainLabel(tr("Data & Visualize"), textStyleFont(font(), TextStyle::largeTitle, QFont::DemiBold), block);
    subtitle_ = plainLabel(tr("Review the table first, keep every version traceable, and bind each visualization to "
                              "the exact accepted data that produced it."),
                           textStyleFont(font(), TextStyle::title3), block);
    subtitle_->setMaximumWidth(760);
    useSecondaryStyle(subtitle_);
    header->addWidget(title_);
    // At most 760 points wide, from the leading edge.
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->addWidget(subtitle_, 1);
    subtitleRow->addStretch(0);
    header->addLayout(subtitleRow);
    column->addLayout(header);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    newProject_ = new QPushButton(symbolIcon(SystemSymbol::plus, Qt::white), tr("New Data Project"), block);
    newProject_->setAccessibleName(newProject_->text());
    // The shortcut belongs to the button and acts while the overview shows; the tooltip spells it
    // in the platform's own notation.
    newProject_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    newProject_->setToolTip(
        tr("New Data Project (%1)").arg(newProject_->shortcut().toString(QKeySequence::NativeText)));
    // Bordered and prominent: filled with the workbench teal.
    QPalette prominent = newProject_->palette();
    prominent.setColor(QPalette::Button, WorkbenchPalette::data());
    prominent.setColor(QPalette::ButtonText, Qt::white);
    newProject_->setPalette(prominent);
    // The function may be empty, and then a click does nothing.
    connect(newProject_, &QPushButton::clicked, this, [this] {
        if (createProject_)
            createProject_();
    });
    count_ = plainLabel({}, font(), block);
    // Kept on one line so the count sits beside the button at its natural width.
    count_->setWordWrap(false);
    useSecondaryStyle(count_);
    actions->addWidget(newProject_, 0, Qt::AlignVCenter);
    actions->addWidget(count_, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    column->addLayout(actions);

    auto* grid = new AdaptiveCardGrid(block);
    const struct {
        SystemSymbol symbol;
        QString title;
        QString text;
    } stages[] = {
        {SystemSymbol::tablecells, tr("Review"),
         tr("Preview up to 50 rows and 12 columns before accepting an import.")},
        {SystemSymbol::waveformPathEcg, tr("Analyze"),
         tr("Profile and compare accepted CSV or row-oriented JSON locally.")},
        {SystemSymbol::chartXyaxisLine, tr("Visualize"),
         tr("Build bar, line, scatter, heatmap, treemap, and network views.")},
        {SystemSymbol::squareAndArrowUp, tr("Export"),
         tr("Save SVG, PNG, PDF, or self-contained HTML with provenance.")},
    };
    // The array's order is the order of the cards in the grid and in stageCards_.
    for (const auto& stage : stages) {
        auto* card = new StageCard(stage.symbol, stage.title, stage.text, grid);
        stageCards_.append(card);
        grid->addCard(card);
    }
    column->addWidget(grid);

    boundary_ = new QGroupBox(tr("Current boundary"), block);
    auto* boundaryLayout = new QVBoxLayout(boundary_);
    QLabel* boundaryText = plainLabel(tr("The embedded native analyzer is the lightweight local engine. "
                                         "Arrow/Feather, broad Talvik formats, remote materialization, and the full "
                                         "Python worker are not enabled in this preview."),
                                      font(), boundary_);
    useSecondaryStyle(boundaryText);
    boundaryLayout->addWidget(boundaryText);
    column->addWidget(boundary_);
    column->addStretch(1);
    return holder;
}

// Stores the count for projectCount() and rewrites the label; the workspace calls this on every
// change it shows, so it does no more than that.
void DataVisualizeOverview::setProjectCount(int count)
{
    projectCount_ = count;
    count_->setText(countText(count));
}

QString DataVisualizeOverview::countText(int count)
{
    // Zero and one get their own sentences; any other value, negatives included, goes to tr's %n
    // plural form, which translations can inflect.
    if (count == 0)
        return tr("No projects yet");
    if (count == 1)
        return tr("1 active project");
    return tr("%n active projects", nullptr, count);
}

} // namespace quillbrae
