#pragma once

#include "Workbench/CaptureBatch.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace quillbrae {

class CustodyItemRow;
class CustodyRouteCell;

// A capture batch as a compact receipt: its short identifier and capture time, the count of each
// route, the first six items with their route and fingerprint, how many more there are, and a
// footer saying that no file changed, with the batch's total size. At accessibility text sizes the
// counts form a two-by-two grid and each item row stacks. Read-only; outside text (names) is drawn
// as plain text.
class CustodyTicketView : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumRows = 6;

    explicit CustodyTicketView(CaptureBatch batch, QWidget* parent = nullptr);

    const CaptureBatch& batch() const { return batch_; }
    void setBatch(CaptureBatch batch);

    // The four cells in route order, and the rows shown in batch order.
    std::vector<CustodyRouteCell*> routeCells() const;
    std::vector<CustodyItemRow*> itemRows() const;
    // The line that counts the items beyond the rows; none when every item has a row.
    QLabel* remainderLabel() const;

    // "Batch " and the identifier's first eight characters, upper-case.
    static QString batchLine(const CaptureBatch& batch);
    // The sum of every item's byte count, links included, in decimal units.
    static QString totalSize(const CaptureBatch& batch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    CaptureBatch batch_;
};

// The count of one route on the ticket, read as one element.
class CustodyRouteCell : public QWidget {
    Q_OBJECT

public:
    CustodyRouteCell(WorkbenchRoute route, int count, QWidget* parent = nullptr);

    WorkbenchRoute route() const { return route_; }
    int count() const { return count_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkbenchRoute route_;
    int count_;
};

// One item of the ticket: its name, proposed route and fingerprint, read as one element.
class CustodyItemRow : public QWidget {
    Q_OBJECT

public:
    // `stacked` puts the name above the route and fingerprint, wrapping it freely.
    CustodyItemRow(CaptureItem item, bool stacked, QWidget* parent = nullptr);

    const CaptureItem& item() const { return item_; }
    bool isStacked() const { return stacked_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int stackedHeight(int width) const;

    CaptureItem item_;
    bool stacked_;
};

} // namespace quillbrae
