/*
 * Maps each stored field type to its SQL column declaration and to the calls that bind it as a
 * statement parameter and read it back from a result column. Entity's column fields pick the
 * specialization for their member type at compile time. A type with no specialization fails to
 * compile, since the primary template is only declared. The optional specialization wraps any
 * other one and stores absence as NULL.
 */
#pragma once

#include "Store/SQLiteStatement.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillbrae {

// How a field type is written to and read from one column.
template <class T>
struct ColumnCoding;

template <>
struct ColumnCoding<QString> {
    static constexpr std::string_view sqlType = "TEXT NOT NULL";
    static void bind(SQLiteStatement& s, int i, const QString& v) { s.bindText(i, v); }
    static QString read(const SQLiteStatement& s, int c) { return s.columnText(c); }
};

template <>
struct ColumnCoding<std::int64_t> {
    static constexpr std::string_view sqlType = "INTEGER NOT NULL";
    static void bind(SQLiteStatement& s, int i, std::int64_t v) { s.bindInt64(i, v); }
    static std::int64_t read(const SQLiteStatement& s, int c) { return s.columnInt64(c); }
};

template <>
struct ColumnCoding<bool> {
    static constexpr std::string_view sqlType = "INTEGER NOT NULL";
    // Stored as 0 or 1, but reading treats any nonzero integer as true, so a 5 written by other
    // code reads back as true.
    static void bind(SQLiteStatement& s, int i, bool v) { s.bindInt64(i, v ? 1 : 0); }
    static bool read(const SQLiteStatement& s, int c) { return s.columnInt64(c) != 0; }
};

template <>
struct ColumnCoding<double> {
    static constexpr std::string_view sqlType = "REAL NOT NULL";
    static void bind(SQLiteStatement& s, int i, double v) { s.bindDouble(i, v); }
    static double read(const SQLiteStatement& s, int c) { return s.columnDouble(c); }
};

// Instants as milliseconds since 1970 UTC: exact for every QDateTime, independent of time zones.
template <>
struct ColumnCoding<QDateTime> {
    static constexpr std::string_view sqlType = "INTEGER NOT NULL";
    static void bind(SQLiteStatement& s, int i, const QDateTime& v) { s.bindInt64(i, v.toMSecsSinceEpoch()); }
    static QDateTime read(const SQLiteStatement& s, int c)
    {
        // Read back with UTC as its time spec, whatever zone it was written in; the instant, to
        // the millisecond, is the same.
        return QDateTime::fromMSecsSinceEpoch(s.columnInt64(c), Qt::UTC);
    }
};

template <>
struct ColumnCoding<QUuid> {
    static constexpr std::string_view sqlType = "TEXT NOT NULL";
    // Written without braces; reading parses that text back, and text that is not a UUID reads as
    // a null QUuid.
    static void bind(SQLiteStatement& s, int i, const QUuid& v) { s.bindText(i, v.toString(QUuid::WithoutBraces)); }
    static QUuid read(const SQLiteStatement& s, int c) { return QUuid::fromString(s.columnText(c)); }
};

template <>
struct ColumnCoding<QByteArray> {
    static constexpr std::string_view sqlType = "BLOB NOT NULL";
    static void bind(SQLiteStatement& s, int i, const QByteArray& v) { s.bindBlob(i, v); }
    static QByteArray read(const SQLiteStatement& s, int c) { return s.columnBlob(c); }
};

// An optional value is NULL when absent, in a column of the same type that allows NULL.
template <class T>
struct ColumnCoding<std::optional<T>> {
    // Drops everything from the first space, so "TEXT NOT NULL" becomes "TEXT" and the column
    // accepts NULL; a declaration with no space is kept whole.
    static constexpr std::string_view sqlType = ColumnCoding<T>::sqlType.substr(0, ColumnCoding<T>::sqlType.find(' '));
    static void bind(SQLiteStatement& s, int i, const std::optional<T>& v)
    {
        if (v)
            ColumnCoding<T>::bind(s, i, *v);
        else
            s.bindNull(i);
    }
    static std::optional<T> read(const SQLiteStatement& s, int c)
    {
        // NULL is tested before the wrapped read, so an absent value stays distinct from zero or
        // an empty string.
        if (s.isNull(c))
            return std::nullopt;
        return ColumnCoding<T>::read(s, c);
    }
};

} // namespace quillbrae
