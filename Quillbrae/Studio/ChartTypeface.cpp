#include "Studio/ChartTypeface.h"

#include "Charts/VisualizationExportError.h"

#include <QFontDatabase>
#include <QStringList>

namespace quillbrae {

namespace {

// From Debian's fonts-liberation2 and fonts-symbola, which scripts/install-deps installs.
constexpr char kLiberationSansFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr char kSymbolaFile[] = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

// The family of the font in the file, or empty when it cannot be loaded.
QString loadedFamily(const char* file)
{
    const int font = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    const QStringList families = font < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(font);
    return families.isEmpty() ? QString() : families.constFirst();
}

// Empty when a file cannot be loaded. Loaded once, by whichever thread asks first.
const QStringList& chartFontFamilies()
{
    static const QStringList families = [] {
        const QString text = loadedFamily(kLiberationSansFile);
        const QString symbols = loadedFamily(kSymbolaFile);
        return text.isEmpty() || symbols.isEmpty() ? QStringList() : QStringList{text, symbols};
    }();
    return families;
}

} // namespace

QFont chartFont(int pixelSize)
{
    const QStringList& families = chartFontFamilies();
    if (families.isEmpty())
        throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
    QFont font(families.constFirst());
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    // Glyphs keep their outlines at every scale, as the canvas is stretched to the export's size.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace quillbrae
