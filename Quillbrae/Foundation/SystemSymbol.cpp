/*
 * Turns each SystemSymbol into its drawing in the app's resources and hands it out in a chosen
 * colour as a painting, a pixmap, an icon or a label. The symbol is found by a linear search of
 * kDrawings, whose name gives the resource path, and a TintedSvg does the loading and tinting. The
 * resource holding the drawings is registered once, on the first drawing asked for. Every enum
 * value needs an entry in the table: a symbol without one stops the program at its first use.
 * Nothing is cached, so each call reads and parses its drawing again.
 */
#include "Foundation/SystemSymbol.h"

#include "Foundation/TintedSvg.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <iterator>
#include <utility>

// Nothing in the static app library refers to the compiled drawings, so they are registered by name
// before the first is read; the registration declares its function where it stands, outside any namespace.
static void initialiseSystemSymbolsResource()
{
    Q_INIT_RESOURCE(SystemSymbols);
}

namespace quillbrae {
namespace {

// Each symbol's drawing in the resources is named after it. The sheets' marks are drawn on a 16 by
// 16 grid, the drop shelf's and the workbench's on a 24 by 24 one; each fills the box it is given.
constexpr std::pair<SystemSymbol, const char*> kDrawings[] = {
    {SystemSymbol::checkmarkCircleFill, "checkmarkCircleFill"},
    {SystemSymbol::circleDashed, "circleDashed"},
    {SystemSymbol::minusCircle, "minusCircle"},
    {SystemSymbol::checkmarkSealFill, "checkmarkSealFill"},
    {SystemSymbol::exclamationmarkTriangle, "exclamationmarkTriangle"},
    {SystemSymbol::lock, "lock"},
    {SystemSymbol::gearshape, "gearshape"},
    {SystemSymbol::sparkleMagnifyingGlass, "sparkleMagnifyingGlass"},
    {SystemSymbol::pencil, "pencil"},
    {SystemSymbol::pencilLine, "pencilLine"},
    {SystemSymbol::checkmarkCircle, "checkmarkCircle"},
    {SystemSymbol::textformat, "textformat"},
    {SystemSymbol::docOnDoc, "docOnDoc"},
    {SystemSymbol::trayAndArrowDownFill, "trayAndArrowDownFill"},
    {SystemSymbol::arrowDownCircleFill, "arrowDownCircleFill"},
    {SystemSymbol::arrowDownDoc, "arrowDownDoc"},
    {SystemSymbol::clockArrowCirclepath, "clockArrowCirclepath"},
    {SystemSymbol::checkmarkShield, "checkmarkShield"},
    {SystemSymbol::docText, "docText"},
    {SystemSymbol::tablecells, "tablecells"},
    {SystemSymbol::photoOnRectangle, "photoOnRectangle"},
    {SystemSymbol::questionmarkFolder, "questionmarkFolder"},
    {SystemSymbol::trayFull, "trayFull"},
    {SystemSymbol::checklist, "checklist"},
    {SystemSymbol::booksVertical, "booksVertical"},
    {SystemSymbol::booksVerticalFill, "booksVerticalFill"},
    {SystemSymbol::folder, "folder"},
    {SystemSymbol::squareAndArrowUp, "squareAndArrowUp"},
    {SystemSymbol::chartBarDocHorizontal, "chartBarDocHorizontal"},
    {SystemSymbol::plus, "plus"},
    {SystemSymbol::lockShield, "lockShield"},
    {SystemSymbol::lockLaptopcomputer, "lockLaptopcomputer"},
    {SystemSymbol::cloud, "cloud"},
    {SystemSymbol::checkmarkSeal, "checkmarkSeal"},
    {SystemSymbol::arrowUturnBackwardCircle, "arrowUturnBackwardCircle"},
    {SystemSymbol::squareAndPencil, "squareAndPencil"},
    {SystemSymbol::xmarkCircle, "xmarkCircle"},
    {SystemSymbol::xmarkCircleFill, "xmarkCircleFill"},
    {SystemSymbol::folderBadgePlus, "folderBadgePlus"},
    {SystemSymbol::ellipsisCircle, "ellipsisCircle"},
    {SystemSymbol::textBadgeCheckmark, "textBadgeCheckmark"},
    {SystemSymbol::squareOnSquare, "squareOnSquare"},
    {SystemSymbol::docOnDocFill, "docOnDocFill"},
    {SystemSymbol::infoCircle, "infoCircle"},
    {SystemSymbol::questionmarkCircle, "questionmarkCircle"},
    {SystemSymbol::clock, "clock"},
    {SystemSymbol::magnifyingglass, "magnifyingglass"},
    {SystemSymbol::wandAndStars, "wandAndStars"},
    {SystemSymbol::folderBadgeGearshape, "folderBadgeGearshape"},
    {SystemSymbol::minusCircleFill, "minusCircleFill"},
    {SystemSymbol::exclamationmarkCircle, "exclamationmarkCircle"},
    {SystemSymbol::arrowUturnBackward, "arrowUturnBackward"},
    {SystemSymbol::arrowUturnForward, "arrowUturnForward"},
    {SystemSymbol::photo, "photo"},
    {SystemSymbol::rectangleGrid2x2, "rectangleGrid2x2"},
    {SystemSymbol::waveformPathEcg, "waveformPathEcg"},
    {SystemSymbol::chartXyaxisLine, "chartXyaxisLine"},
    {SystemSymbol::tray, "tray"},
    {SystemSymbol::arrowTriangle2Circlepath, "arrowTriangle2Circlepath"},
    {SystemSymbol::arrowRight, "arrowRight"},
    {SystemSymbol::sidebarLeading, "sidebarLeading"},
};

// Builds the resource path from the entry's name; for example, SystemSymbol::plus gives
// ":/symbols/system/plus.svg". The table lookup runs before the resource is registered, so a
// missing entry fails without registering it.
TintedSvg drawing(SystemSymbol symbol, const QColor& colour)
{
    const auto* found = std::find_if(std::begin(kDrawings), std::end(kDrawings),
                                     [symbol](const auto& entry) { return entry.first == symbol; });
    if (found == std::end(kDrawings))
        qFatal("The symbol %d has no drawing", int(symbol));
    // A function-local static is initialised once, on the first call that gets this far, and C++
    // makes that first initialisation run only once even when several threads call at the same
    // time. The comma expression runs the registration and yields true.
    [[maybe_unused]] static const bool initialised = (initialiseSystemSymbolsResource(), true);
    return TintedSvg(QStringLiteral(":/symbols/system/%1.svg").arg(QLatin1String(found->second)), colour);
}

} // namespace

void paintSymbol(QPainter& painter, SystemSymbol symbol, const QRectF& box, const QColor& colour)
{
    // Draws straight from the outlines into the painter, so the result stays sharp at any box size
    // or transform.
    drawing(symbol, colour).paint(painter, box);
}

QPixmap symbolPixmap(SystemSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio)
{
    // The pixmap has size times devicePixelRatio device pixels; for example, 24 at ratio 2.0 gives
    // 48 by 48.
    return drawing(symbol, colour).pixmap(size, devicePixelRatio);
}

QIcon symbolIcon(SystemSymbol symbol, const QColor& colour)
{
    // The icon keeps the parsed drawing and renders it again for each size it is asked for.
    return drawing(symbol, colour).icon();
}

QLabel* symbolLabel(SystemSymbol symbol, const QColor& colour, const QFont& font, QWidget* parent)
{
    // The parent owns the label if one is given; with a null parent the caller must delete it.
    auto* label = new QLabel(parent);
    // The symbol is a square with the text's line height; for example, a font 20 pixels high gives
    // a 20 by 20 label whose pixmap has 40 by 40 device pixels at ratio 2.
    const int size = QFontMetrics(font).height();
    // The pixel ratio is read once, when the label is made.
    label->setPixmap(symbolPixmap(symbol, colour, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace quillbrae
