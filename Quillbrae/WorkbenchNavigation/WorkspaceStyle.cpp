#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QFontDatabase>
#include <QPalette>

namespace quillbrae {
namespace {

// Sizes relative to the body text, after the proportions of the desktop's own text styles, with
// the smallest kept readable at common desktop font sizes.
double relativeSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return 2.0;
    case TextStyle::title:
        return 1.6;
    case TextStyle::title2:
        return 1.35;
    case TextStyle::title3:
        return 1.18;
    case TextStyle::headline:
    case TextStyle::body:
        return 1.0;
    case TextStyle::callout:
        return 0.95;
    case TextStyle::caption:
        return 0.88;
    case TextStyle::caption2:
        return 0.82;
    }
    return 1.0;
}

// A font's size in points; fonts set in pixels are converted at the usual 96 dots per inch.
double pointSize(const QFont& font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() * 72.0 / 96.0;
}

constexpr double kAccessibilityPointSize = 16.0;

} // namespace

QFont textStyleFont(const QFont& base, TextStyle style)
{
    return textStyleFont(base, style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont textStyleFont(const QFont& base, TextStyle style, QFont::Weight weight)
{
    QFont font = base;
    font.setPointSizeF(pointSize(base) * relativeSize(style));
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(const QFont& styled)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize(styled));
    font.setWeight(styled.weight());
    return font;
}

bool isAccessibilityTextSize(const QFont& font)
{
    return pointSize(font) >= kAccessibilityPointSize;
}

QColor foregroundColor(const QPalette& palette, ForegroundStyle style)
{
    switch (style) {
    case ForegroundStyle::primary:
        return palette.color(QPalette::WindowText);
    case ForegroundStyle::secondary:
        return withOpacity(palette.color(QPalette::WindowText), 0.62);
    case ForegroundStyle::tertiary:
        return withOpacity(palette.color(QPalette::WindowText), 0.42);
    }
    return palette.color(QPalette::WindowText);
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace quillbrae
