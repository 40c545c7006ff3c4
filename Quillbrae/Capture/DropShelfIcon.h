#pragma once

#include <QIcon>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace quillbrae {

// The drop shelf's mark: the tray symbol in white on a rounded tile of the data colour. It reads on
// light and dark panels alike, which a one-colour symbol in the status area would not.
void paintDropShelfIcon(QPainter& painter, const QRectF& box);
// The mark at the sizes a status area asks for.
QIcon dropShelfIcon();

// The mark as a tile of a fixed size, for decoration: the text beside it says what it is.
class DropShelfIconTile : public QWidget {
    Q_OBJECT

public:
    explicit DropShelfIconTile(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillbrae
