#pragma once

#include <QString>
#include <QStringView>

namespace quillbrae {

// Lists of documents ordered by their relative paths compare the paths as plain text: Unicode code
// point by code point after canonical composition, letter case counting, no locale ("B.pdf"
// before "a.pdf").

// A path in the form that compares that way.
class RelativePathSortKey {
public:
    explicit RelativePathSortKey(const QString& relativePath);

    // Negative, zero or positive.
    static int compare(const RelativePathSortKey& left, const RelativePathSortKey& right);
    friend bool operator<(const RelativePathSortKey& left, const RelativePathSortKey& right)
    {
        return compare(left, right) < 0;
    }

private:
    QString text_;
    // UTF-16 alone would put the characters above U+E000 after those outside the Basic
    // Multilingual Plane; only a key with surrogates needs the slower comparison that knows.
    bool hasSurrogates_;
};

} // namespace quillbrae
