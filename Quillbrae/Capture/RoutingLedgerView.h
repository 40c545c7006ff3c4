#pragma once

#include "Workbench/CaptureBatch.h"

#include <QLineF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

namespace quillbrae {

class RouteCardView;

// One line of a route card under its header.
struct RouteCardLine {
    enum class Kind {
        names, // the first one or two item names
        remainder, // how many items the names line leaves out
        explanation, // why the first item needs a route (Needs route card only)
        links, // the links that were recorded and not fetched, a warning
        empty, // the route has no items
    };
    Kind kind;
    QString text;

    friend bool operator==(const RouteCardLine&, const RouteCardLine&) = default;
};

// What the card of one route shows and says.
struct RouteCardContent {
    WorkbenchRoute route;
    int itemCount = 0;
    std::vector<RouteCardLine> lines;
    // Read in place of the card's parts: title, count, every item name, the link note and, on the
    // Needs route card, the first item's explanation.
    QString spokenLabel;
};

// The trace drawn beside the cards: a trunk from one entry point, and one branch per route
// reaching the right edge at the centre of that route's card.
struct RoutingTrace {
    QPolygonF trunk;
    std::array<QLineF, 4> branches;
};

// A capture batch split by proposed workspace: one card per route, in route order, each with its
// count, its first names, the rest counted, a warning for links that were not fetched and, for
// items without a route, why. In the standard layout a trace fans out to the cards, each exactly
// `rowHeight` high; at accessibility text sizes the cards stack without it and grow to their
// content. Read-only; outside text (names) is drawn as plain text.
class RoutingLedgerView : public QWidget {
    Q_OBJECT

public:
    RoutingLedgerView(CaptureBatch batch, int rowHeight, QWidget* parent = nullptr);

    const CaptureBatch& batch() const { return batch_; }
    void setBatch(CaptureBatch batch);
    int rowHeight() const { return rowHeight_; }
    // The four cards in route order.
    std::vector<RouteCardView*> cards() const;
    // Absent at accessibility text sizes.
    QWidget* trace() const;

    static RouteCardContent cardContent(const CaptureBatch& batch, WorkbenchRoute route);
    static RoutingTrace traceGeometry(QSizeF size);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    CaptureBatch batch_;
    int rowHeight_;
    bool accessibilityLayout_ = false;
};

// One route's card: a painted element that screen readers read as one, by its spoken label.
class RouteCardView : public QWidget {
    Q_OBJECT

public:
    // `rowHeight` 0 lets the card grow to its content, with wrapped names.
    RouteCardView(RouteCardContent content, int rowHeight, QWidget* parent = nullptr);

    const RouteCardContent& content() const { return content_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(int width) const;

    RouteCardContent content_;
    int rowHeight_;
};

} // namespace quillbrae
