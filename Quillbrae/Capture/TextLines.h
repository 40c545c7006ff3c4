#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace quillbrae {

// `text` broken into the lines it takes at `width` in `font`, at word boundaries where it can.
QStringList wrappedLines(const QString& text, const QFont& font, double width);

// The same, in at most `maxLines` lines: a text that needs more loses characters from its middle,
// marked by an ellipsis, so that its start and its end (a file's extension) stay readable.
QStringList wrappedLinesMiddleElided(const QString& text, const QFont& font, double width, int maxLines);

} // namespace quillbrae
