#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QFont;
class QLabel;
class QPainter;
class QWidget;

namespace quillbrae {

// The small symbols the windows show, named after the symbol names the design uses. The desktop
// has no such symbol set, and icon themes differ from one desktop to the next, so each is a drawing
// of our own in the resources (Foundation/Symbols), shown in one colour and alike on every theme.
enum class SystemSymbol {
    // status marks of the review and resolution sheets
    checkmarkCircleFill,
    circleDashed,
    minusCircle,
    checkmarkSealFill,
    exclamationmarkTriangle,
    lock,
    gearshape,
    sparkleMagnifyingGlass,
    // the rename sheet
    pencil,
    pencilLine,
    checkmarkCircle,
    textformat,
    // the consolidate sheet
    docOnDoc,
    // the drop shelf and its routes
    trayAndArrowDownFill,
    arrowDownCircleFill,
    arrowDownDoc,
    clockArrowCirclepath,
    checkmarkShield,
    docText,
    tablecells,
    photoOnRectangle,
    questionmarkFolder,
    // the classic window's sidebar and its welcome sheet
    trayFull,
    checklist,
    booksVertical,
    booksVerticalFill,
    folder,
    squareAndArrowUp,
    chartBarDocHorizontal,
    plus,
    lockShield,
    lockLaptopcomputer,
    cloud,
    // the batch inventory: its actions, counts, notices and table
    checkmarkSeal,
    arrowUturnBackwardCircle,
    squareAndPencil,
    xmarkCircle,
    xmarkCircleFill,
    folderBadgePlus,
    ellipsisCircle,
    textBadgeCheckmark,
    squareOnSquare,
    docOnDocFill,
    infoCircle,
    questionmarkCircle,
    clock,
    magnifyingglass,
    // the duplicate groups sheet and the new-batch page
    wandAndStars,
    folderBadgeGearshape,
    minusCircleFill,
    // the data workbench: its candidate review, and the Data & Visualize workspace
    exclamationmarkCircle,
    arrowUturnBackward,
    arrowUturnForward,
    photo,
    rectangleGrid2x2,
    waveformPathEcg,
    chartXyaxisLine,
    // the workbench: its rail, launch view, navigation lab, Files & Media workspace and route review
    tray,
    arrowTriangle2Circlepath,
    arrowRight,
    sidebarLeading,
};

// Draws the symbol into `box` in `colour`. The filled marks of the sheets (checkmarkCircleFill,
// checkmarkSealFill) cut their tick out of the fill, so it shows what lies below; the drop shelf's
// filled marks draw theirs in white.
void paintSymbol(QPainter& painter, SystemSymbol symbol, const QRectF& box, const QColor& colour);

// The symbol as a square image of `size` device-independent pixels on a transparent ground.
QPixmap symbolPixmap(SystemSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio);
QIcon symbolIcon(SystemSymbol symbol, const QColor& colour);

// A label showing the symbol at the height of `font`'s text, for placing beside that text.
QLabel* symbolLabel(SystemSymbol symbol, const QColor& colour, const QFont& font, QWidget* parent);

} // namespace quillbrae
