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

} // namespace

RelativePathSortKey::RelativePathSortKey(const QString& relativePath)
    : text_(relativePath.normalized(QString::NormalizationForm_C)),
      hasSurrogates_(std::ranges::any_of(text_, [](QChar unit) { return unit.isSurrogate(); }))
{
}

int RelativePathSortKey::compare(const RelativePathSortKey& left, const RelativePathSortKey& right)
{
    if (left.hasSurrogates_ || right.hasSurrogates_)
        return compareCodePoints(left.text_, right.text_);
    return QStringView(left.text_).compare(QStringView(right.text_));
}

} // namespace quillbrae
