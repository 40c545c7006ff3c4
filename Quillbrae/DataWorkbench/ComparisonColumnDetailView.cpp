/*
 * Shows one compared column's values from both datasets. The constructor builds a header whose
 * back button passes its click on as summaryRequested. Below it, depending on the values' state,
 * comes a warning (undecodable), nothing more (reading), or two titled groups. Each group holds a
 * list view backed by ColumnValuesModel and painted by ColumnValueDelegate. The two groups share
 * one box layout, which resizeEvent switches between side by side and stacked as the width crosses
 * 520. When no groups are built, that layout, the groups and the lists stay null, and resizeEvent
 * leaves them alone.
 */
#include "DataWorkbench/ComparisonColumnDetailView.h"

#include "DataWorkbench/ComparisonSummaryView.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {
namespace {

// Side by side from this width on, so that each group keeps room for its values.
constexpr int kSideBySideWidth = 520;

// One side's values; each line reads "Row n" and the value.
class ColumnValuesModel final : public QAbstractListModel {
public:
    // The list is taken by value and moved in, so later changes to the caller's list don't reach
    // the view.
    ColumnValuesModel(QStringList values, QObject* parent) : QAbstractListModel(parent), values_(std::move(values)) { }

    // A flat list: only the invisible root has children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(values_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return values_.at(index.row());
        case Qt::AccessibleTextRole:
            // Assistive technologies get the row label and the value together, for row 0 "Row 1"
            // and then the value, since the delegate's two-colour split is only visual.
            return ComparisonColumnDetailView::tr("%1 %2").arg(rowText(index.row()), values_.at(index.row()));
        // The delegate reads the row label through this role so it can draw it apart from the
        // value.
        case Qt::UserRole:
            return rowText(index.row());
        default:
            return {};
        }
    }

    // Rows are 0-based in the model and 1-based on screen, so row 0 reads "Row 1".
    static QString rowText(int row) { return ComparisonColumnDetailView::tr("Row %1").arg(row + 1); }

private:
    QStringList values_;
};

// Draws "Row n" in the quieter colour before the value.
class ColumnValueDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Works on a copy with the text cleared, so the style draws the item's background,
        // selection and focus but no text; the text is painted below in two parts.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString row = index.data(Qt::UserRole).toString();
        // The value starts after the label's width plus a 12-pixel gap; for a label 40 pixels
        // wide, the value begins 52 pixels into the inset area.
        const int rowWidth = option.fontMetrics.horizontalAdvance(row) + 12;
        item.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);

        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // Both texts sit 4 pixels in from each side of the cell.
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        // The row label takes the placeholder colour; on a selected row, both parts take the
        // highlighted text colour so they stay readable on the highlight.
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, row);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The value is cut with an ellipsis to the width left after the label.
        painter->drawText(
            area.adjusted(rowWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width() - rowWidth));
        painter->restore();
    }
};

} // namespace

ComparisonColumnDetailView::ComparisonColumnDetailView(const QString& column, const QString& leftLabel,
                                                       const QString& rightLabel,
                                                       const DatasetComparisonSession::ColumnValues& values,
                                                       QWidget* parent)
    : QWidget(parent)
{
    auto* header = new QWidget(this);
    header->setAccessibleName(tr("Comparison detail for %1").arg(column));
    summaryButton_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), tr("Comparison Summary"), header);
    summaryButton_->setAccessibleName(summaryButton_->text());
    // The view doesn't switch pages itself; it hands the request on through its own signal.
    connect(summaryButton_, &QPushButton::clicked, this, &ComparisonColumnDetailView::summaryRequested);
    auto* separator = new QLabel(QStringLiteral("/"), header);
    // Disabled so the slash is drawn greyed, as a separator rather than content.
    separator->setEnabled(false);
    auto* name = new QLabel(column, header);
    // Plain text keeps a column name that contains markup characters from being read as rich text.
    name->setTextFormat(Qt::PlainText);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(summaryButton_, 0, Qt::AlignVCenter);
    headerLayout->addWidget(separator, 0, Qt::AlignVCenter);
    headerLayout->addWidget(name, 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(header);

    using State = DatasetComparisonSession::ColumnValues::State;
    // An undecodable state shows only the header and a warning, and the groups and lists stay
    // null.
    if (values.state == State::undecodable) {
        layout->addWidget(warningLabel(tr("Rows for this difference could not be decoded."), this));
        return;
    }
    // While the rows are still being read, only the header is shown.
    if (values.state == State::reading)
        return;
    leftGroup_ = valueGroup(leftLabel, values.left, leftList_);
    rightGroup_ = valueGroup(rightLabel, values.right, rightList_);
    // Starts side by side; resizeEvent then sets the direction for the actual width.
    groups_ = new QBoxLayout(QBoxLayout::LeftToRight);
    groups_->addWidget(leftGroup_, 1, Qt::AlignTop);
    groups_->addWidget(rightGroup_, 1, Qt::AlignTop);
    layout->addLayout(groups_);
}

QGroupBox* ComparisonColumnDetailView::valueGroup(const QString& label, const QStringList& values, QListView*& list)
{
    auto* group = new QGroupBox(label, this);
    group->setAccessibleName(tr("%1 dataset rows").arg(label));
    list = new QListView(group);
    list->setModel(new ColumnValuesModel(values, list));
    list->setItemDelegate(new ColumnValueDelegate(list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setAccessibleName(group->accessibleName());
    list->setMinimumHeight(120);
    list->setMaximumHeight(240);
    // The values are to be taken elsewhere: the chosen ones are copied, one per line.
    auto* copy = new QAction(tr("Copy"), list);
    copy->setShortcut(QKeySequence::Copy);
    // The copy key acts only while this list has focus, so each side copies only its own
    // selection.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, list, [list] {
        // Selected indexes come in the order they were selected, so they are sorted by row to copy
        // them top to bottom. Selecting row 5 and then row 2 copies row 2's value, a newline, then
        // row 5's. With nothing selected, the clipboard gets an empty string.
        QModelIndexList indexes = list->selectionModel()->selectedIndexes();
        std::ranges::sort(indexes, {}, &QModelIndex::row);
        QStringList chosen;
        for (const QModelIndex& index : indexes)
            chosen.append(index.data().toString());
        QApplication::clipboard()->setText(chosen.join(QLatin1Char('\n')));
    });
    list->addAction(copy);
    // The same Copy action also appears in the list's right-click menu.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(list);
    return group;
}

void ComparisonColumnDetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // groups_ is null when no values were shown, and then nothing is rearranged.
    if (groups_) {
        // At 520 or wider, the groups sit side by side, aligned to the top; narrower, for example
        // at 480, they stack and are centred horizontally.
        const bool sideBySide = event->size().width() >= kSideBySideWidth;
        groups_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        const Qt::Alignment alignment = sideBySide ? Qt::AlignTop : Qt::AlignHCenter;
        groups_->setAlignment(leftGroup_, alignment);
        groups_->setAlignment(rightGroup_, alignment);
    }
}

} // namespace quillbrae
