#include "Studio/ChartTypeface.h"

#include "Charts/VisualizationExportError.h"

#include <QFontDatabase>
#include <QStringList>

namespace quillbrae {

namespace {

// From Debian's fonts-liberation2, which scripts/install-deps installs.
constexpr char kLiberationSansFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Empty when the file cannot be loaded. Loaded once, by whichever thread asks first.
const QString& chartFontFamily()
{
    static const QString family = [] {
        const int font = QFontDatabase::addApplicationFont(QString::fromLatin1(kLiberationSansFile));
        const QStringList families = font < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(font);
        return families.isEmpty() ? QString() : families.constFirst();
    }();
    return family;
}

} // namespace

QFont chartFont(int pixelSize)
{
    const QString& family = chartFontFamily();
    if (family.isEmpty())
        throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
    QFont font(family);
    font.setPixelSize(pixelSize);
    // Glyphs keep their outlines at every scale, as the canvas is stretched to the export's size.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace quillbrae
