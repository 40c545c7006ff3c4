#pragma once
// Test-only: GoogleTest prints a QString as its text, not as a list of UTF-16 code units.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}
