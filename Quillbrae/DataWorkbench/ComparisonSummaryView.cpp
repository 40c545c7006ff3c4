/*
 * Builds the summary of one finished comparison, along with free helpers that other views also
 * use. The constructor stacks a caption, the differences table inside a scroll area, and one
 * warning row per alert. Each table row's column button emits columnChosen with that column's
 * name. fitTable runs once at construction and again on every resize. It decides from the current
 * width whether the table is shown whole or scrolls sideways, and sets the area's fixed height to
 * match, because vertical scrolling is off.
 */
#include "DataWorkbench/ComparisonSummaryView.h"

#include "DataWorkbench/WorkbenchText.h"
#include "Studio/StudioSymbol.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {
namespace {

// The width the table keeps when it has to scroll sideways.
constexpr int kScrollingTableWidth = 720;

// Every table cell is plain text, so names and notes are shown exactly as given.
QLabel* cell(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QString capitalizedStatus(const AnalysisRunEntity& run)
{
    QString status = run.status();
    // An empty status stays empty; otherwise only the first letter changes, so "completed" becomes
    // "Completed".
    if (!status.isEmpty())
        status[0] = status[0].toUpper();
    return status;
}

QWidget* warningLabel(const QString& text, QWidget* parent)
{
    auto* label = new QWidget(parent);
    auto* symbol = new QLabel(label);
    // The symbol is as tall as one line of the label's text and drawn in its text colour at the
    // screen's pixel ratio.
    const int size = label->fontMetrics().height();
    symbol->setPixmap(studioSymbolPixmap(StudioSymbol::exclamationmarkTriangle,
                                         label->palette().color(QPalette::WindowText), size,
                                         label->devicePixelRatioF()));
    auto* words = cell(text, label);
    words->setWordWrap(true);
    // Named after its text, so assistive technologies read the warning as one element.
    label->setAccessibleName(text);
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(words, 1);
    return label;
}

ComparisonSummaryView::ComparisonSummaryView(const AnalysisRunEntity& run, const DatasetComparisonResultModel& result,
                                             QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(captionSection(run, result));
    layout->addWidget(tableSection(result));
    addAlertSection(*layout, result);
    // A Maximum vertical policy keeps the view from growing taller than its contents.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Sizes the table once, before any resize event arrives.
    fitTable();
}

QLabel* ComparisonSummaryView::captionSection(const AnalysisRunEntity& run, const DatasetComparisonResultModel& result)
{
    caption_ = WorkbenchText::secondary(
        tr("%1 compared with %2 · %3 · %4")
            .arg(result.leftLabel, result.rightLabel,
                 QLocale().toString(run.createdAt().toLocalTime(), QLocale::ShortFormat), capitalizedStatus(run)),
        WorkbenchText::Size::caption, this);
    return caption_;
}

QScrollArea* ComparisonSummaryView::tableSection(const DatasetComparisonResultModel& result)
{
    // Created without a parent; the scroll area takes it over in setWidget.
    table_ = new QWidget;
    table_->setAccessibleName(tr("Comparison differences"));
    auto* grid = new QGridLayout(table_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    addTableHeader(*grid);
    // Data rows start at 2, because row 0 holds the headers and row 1 the divider.
    int line = 2;
    for (const auto& difference : DatasetComparisonResultModel::differences(result.columns))
        addDifferenceRow(*grid, line++, difference);
    // The stretch goes to an empty fifth column, so spare width gathers on the right and the four
    // real columns keep their natural widths.
    grid->setColumnStretch(4, 1);

    tableArea_ = new QScrollArea(this);
    tableArea_->setFrameShape(QFrame::NoFrame);
    tableArea_->setWidgetResizable(true);
    // No vertical scrolling, because fitTable gives the area the table's full height.
    tableArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableArea_->setWidget(table_);
    // The table reads as part of the panel, not as a box of its own.
    tableArea_->viewport()->setAutoFillBackground(false);
    table_->setAutoFillBackground(false);
    return tableArea_;
}

void ComparisonSummaryView::addTableHeader(QGridLayout& grid)
{
    const QString headers[] = {tr("Column"), tr("Schema"), tr("Metric differences"), tr("Notes")};
    for (int column = 0; column < 4; ++column) {
        QLabel* header = cell(headers[column], table_);
        QFont font = header->font();
        font.setWeight(QFont::DemiBold);
        header->setFont(font);
        grid.addWidget(header, 0, column);
    }
    auto* divider = new QFrame(table_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    // The divider spans all four columns under the headers.
    grid.addWidget(divider, 1, 0, 1, 4);
}

void ComparisonSummaryView::addDifferenceRow(QGridLayout& grid, int line,
                                             const DatasetComparisonResultModel::Difference& difference)
{
    const QString name = QString::fromStdString(difference.column.name);
    auto* columnButton = new QPushButton(name, table_);
    columnButton->setFlat(true);
    columnButton->setCursor(Qt::PointingHandCursor);
    QPalette link = columnButton->palette();
    // A flat button in the link colour reads as a link; clicking it emits columnChosen with the
    // column's name.
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    columnButton->setPalette(link);
    columnButton->setAccessibleName(name);
    columnButton->setAccessibleDescription(tr("Shows both datasets for this column"));
    columnButton->setToolTip(columnButton->accessibleDescription());
    connect(columnButton, &QPushButton::clicked, this, [this, name] { emit columnChosen(name); });

    const QString summary = difference.metricSummary();
    QStringList notes;
    for (const std::string& note : difference.column.notes)
        notes.append(QString::fromStdString(note));
    // With no metric changes the cell reads "No reported change"; notes are joined with "; ", and
    // the cell stays empty when there are none.
    const Row row{columnButton, cell(difference.column.compatible ? tr("Compatible") : tr("Incompatible"), table_),
                  cell(summary.isEmpty() ? tr("No reported change") : summary, table_),
                  cell(notes.join(QStringLiteral("; ")), table_)};
    grid.addWidget(row.column, line, 0, Qt::AlignLeft);
    grid.addWidget(row.schema, line, 1);
    grid.addWidget(row.metrics, line, 2);
    grid.addWidget(row.notes, line, 3);
    // rows_ keeps the same order as the grid's lines, in the order the differences came.
    rows_.push_back(row);
}

void ComparisonSummaryView::addAlertSection(QVBoxLayout& layout, const DatasetComparisonResultModel& result)
{
    for (const TalvikAlert& alert : result.alerts) {
        const QString message = QString::fromStdString(alert.message);
        QWidget* row = warningLabel(message, this);
        // Each alert is also named so it is read out as a comparison alert.
        row->setAccessibleName(tr("Comparison alert: %1").arg(message));
        alerts_.push_back(row);
        layout.addWidget(row);
    }
}

void ComparisonSummaryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTable();
}

// The table at its natural width when the view is as wide; otherwise at least 720 wide, scrolled.
void ComparisonSummaryView::fitTable()
{
    const int natural = table_->layout()->sizeHint().width();
    const bool fits = width() >= natural;
    // If the table's natural width is 600 and the view is 500 wide, the table doesn't fit, so its
    // minimum becomes max(600, 720) = 720 with a scroll bar. At a width of 650 it fits, keeps a
    // minimum of 600, and the scroll bar is off.
    table_->setMinimumWidth(fits ? natural : std::max(natural, kScrollingTableWidth));
    tableArea_->setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    const int scrollBar = fits ? 0 : tableArea_->horizontalScrollBar()->sizeHint().height();
    // The fixed height is the grid's height plus the scroll bar's height when one is shown, so the
    // bar never covers the last row.
    tableArea_->setFixedHeight(table_->layout()->sizeHint().height() + scrollBar);
}

} // namespace quillbrae
