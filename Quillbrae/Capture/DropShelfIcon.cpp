#include "Capture/DropShelfIcon.h"

#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace quillbrae {

void paintDropShelfIcon(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, WorkbenchPalette::data().lighter(125));
    gradient.setColorAt(1, WorkbenchPalette::data());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // A corner radius of 9 on a tile of 38, at any size.
    const double radius = box.width() * 9.0 / 38.0;
    painter.drawRoundedRect(box, radius, radius);
    const double inset = box.width() * 0.22;
    paintSymbol(painter, SystemSymbol::trayAndArrowDownFill, box.adjusted(inset, inset, -inset, -inset), Qt::white);
    painter.restore();
}

QIcon dropShelfIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintDropShelfIcon(painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

DropShelfIconTile::DropShelfIconTile(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void DropShelfIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintDropShelfIcon(painter, QRectF(rect()));
}

} // namespace quillbrae
