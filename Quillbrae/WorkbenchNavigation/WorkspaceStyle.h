#pragma once

#include <QColor>
#include <QFont>

class QPalette;

namespace quillbrae {

// The text styles and foreground styles of the workspace views. The desktop has no named text styles
// and no dynamic type setting: each style is a size relative to the widget's own font, so text that
// the user made larger through the font grows with it.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, caption, caption2 };

// `base` at the size of `style`, in `weight`; headlines are semibold unless told otherwise.
QFont textStyleFont(const QFont& base, TextStyle style);
QFont textStyleFont(const QFont& base, TextStyle style, QFont::Weight weight);
// The fixed-pitch system font at the size of `styled`, for fingerprints and identifiers.
QFont monospacedFont(const QFont& styled);

// True when the font is as large as the platform's accessibility text sizes (about 1.6 times a
// standard desktop font): the workspace views then switch to their wider, stacked layouts.
bool isAccessibilityTextSize(const QFont& font);

// The strength of text against its background.
enum class ForegroundStyle { primary, secondary, tertiary };
QColor foregroundColor(const QPalette& palette, ForegroundStyle style);

// `colour` at `opacity` (0 to 1).
QColor withOpacity(QColor colour, double opacity);

} // namespace quillbrae
