#pragma once

#include <QString>
#include <QStringView>

namespace quillbrae {

// Lists of documents ordered by their relative paths compare the paths as plain text: Unicode code
// point by code point after canonical composition, letter case counting, no locale ("B.pdf"
// before "a.pdf").

// The form of a path that compares that way.
QString relativePathSortKey(const QString& relativePath);

// Compares two keys by code point; UTF-16 alone would put the characters above U+E000 after those
// outside the Basic Multilingual Plane. Negative, zero or positive.
int compareCodePoints(QStringView left, QStringView right);

} // namespace quillbrae
