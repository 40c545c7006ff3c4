#pragma once

#include <QLayout>

#include <array>

namespace quillbrae {

// Two groups of a screen's row side by side while the row is wide enough for both at their
// preferred widths, the second one on a line of its own below the first when it is not. So the
// row asks only for the wider group's width, and a narrow window squeezes neither group: no title
// slides under the buttons beside it and no label is cut off. The first group takes the room
// that is left; the second keeps its preferred width, at the right of the row or at the start of
// its own line.
class StackingRowLayout final : public QLayout {
public:
    StackingRowLayout(QWidget* leading, QWidget* trailing, QWidget* parent);
    ~StackingRowLayout() override;

    // Whether the groups share one line at this width.
    bool fitsOnOneLine(int width) const;
    // The gap between the two lines once the second group has one of its own; spacing() is the
    // gap between the groups on one line.
    void setLineSpacing(int spacing) { lineSpacing_ = spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    static int heightAt(const QLayoutItem& item, int width);

    std::array<QLayoutItem*, 2> items_{};
    int lineSpacing_ = 4;
};

} // namespace quillbrae
