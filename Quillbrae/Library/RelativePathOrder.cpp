#include "Library/RelativePathOrder.h"

#include <algorithm>

namespace quillbrae {
namespace {

// Moves the surrogates above the rest of the Basic Multilingual Plane, which gives UTF-16 code
// units the order of the code points they encode.
char16_t inCodePointOrder(char16_t unit)
{
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

} // namespace

QString relativePathSortKey(const QString& relativePath)
{
    return relativePath.normalized(QString::NormalizationForm_C);
}

int compareCodePoints(QStringView left, QStringView right)
{
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = left[i].unicode();
        const char16_t b = right[i].unicode();
        if (a != b)
            return int(inCodePointOrder(a)) - int(inCodePointOrder(b));
    }
    return int(left.size() > right.size()) - int(left.size() < right.size());
}

} // namespace quillbrae
