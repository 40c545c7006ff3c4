#pragma once

#include <QLayout>
#include <QList>

namespace quillbrae {

// Lays its widgets out left to right in their order and starts a new line where the next one would
// not fit, so that a row of toggles, one per column of a dataset, stays within the editor's width.
class StudioFlowLayout final : public QLayout {
public:
    explicit StudioFlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~StudioFlowLayout() override;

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
    // Places the items within the rectangle (when `place`) and returns the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
};

} // namespace quillbrae
