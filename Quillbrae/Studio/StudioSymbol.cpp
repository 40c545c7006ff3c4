#include "Studio/StudioSymbol.h"

#include "Foundation/TintedSvg.h"

#include <algorithm>
#include <iterator>
#include <utility>

// Nothing in the static app library refers to the compiled drawings, so they are registered by name
// before the first is read; the registration declares its function where it stands, outside any namespace.
static void initialiseStudioSymbolsResource()
{
    Q_INIT_RESOURCE(StudioSymbols);
}

namespace quillbrae {
namespace {

// Each symbol's drawing in the resources is named after it; all are line drawings on a 24 by 24 grid.
constexpr std::pair<StudioSymbol, const char*> kDrawings[] = {
    {StudioSymbol::chartXyaxisLine, "chartXyaxisLine"},
    {StudioSymbol::chartBar, "chartBar"},
    {StudioSymbol::checkmarkCircle, "checkmarkCircle"},
    {StudioSymbol::checkmarkCircleFill, "checkmarkCircleFill"},
    {StudioSymbol::circle, "circle"},
    {StudioSymbol::xmarkCircle, "xmarkCircle"},
    {StudioSymbol::handRaised, "handRaised"},
    {StudioSymbol::speedometer, "speedometer"},
    {StudioSymbol::arrowTriangle2Circlepath, "arrowTriangle2Circlepath"},
    {StudioSymbol::infoCircle, "infoCircle"},
    {StudioSymbol::exclamationmarkTriangle, "exclamationmarkTriangle"},
    {StudioSymbol::exclamationmarkTriangleFill, "exclamationmarkTriangleFill"},
    {StudioSymbol::minusCircle, "minusCircle"},
};

} // namespace

QPixmap studioSymbolPixmap(StudioSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio)
{
    const auto* found = std::find_if(std::begin(kDrawings), std::end(kDrawings),
                                     [symbol](const auto& entry) { return entry.first == symbol; });
    if (found == std::end(kDrawings))
        qFatal("The symbol %d has no drawing", int(symbol));
    [[maybe_unused]] static const bool initialised = (initialiseStudioSymbolsResource(), true);
    const QString path = QStringLiteral(":/symbols/studio/%1.svg").arg(QLatin1String(found->second));
    return TintedSvg(path, colour).pixmap(size, devicePixelRatio);
}

} // namespace quillbrae
