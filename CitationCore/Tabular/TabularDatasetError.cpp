/*
 * Builds each kind of TabularDatasetError through a factory that sets only the fields that kind
 * carries, leaving the rest empty or zero. Because equality compares every field, two errors built
 * from the same arguments compare equal, and what() names the kind alone.
 */
#include "Tabular/TabularDatasetError.h"

namespace quillbrae {

TabularDatasetError TabularDatasetError::duplicateColumn(std::string name)
{
    TabularDatasetError error{Kind::duplicateColumn};
    error.column_ = std::move(name);
    return error;
}

TabularDatasetError TabularDatasetError::rowWidth(std::int64_t row, std::int64_t expected, std::int64_t actual)
{
    TabularDatasetError error{Kind::rowWidth};
    error.row_ = row;
    error.expected_ = expected;
    error.actual_ = actual;
    return error;
}

TabularDatasetError TabularDatasetError::incompatibleValue(std::int64_t row, std::string column)
{
    TabularDatasetError error{Kind::incompatibleValue};
    error.row_ = row;
    error.column_ = std::move(column);
    return error;
}

TabularDatasetError TabularDatasetError::emptyColumnName()
{
    return TabularDatasetError{Kind::emptyColumnName};
}

const char* TabularDatasetError::what() const noexcept
{
    switch (kind_) {
    case Kind::duplicateColumn:
        return "TabularDatasetError.duplicateColumn";
    case Kind::rowWidth:
        return "TabularDatasetError.rowWidth";
    case Kind::incompatibleValue:
        return "TabularDatasetError.incompatibleValue";
    case Kind::emptyColumnName:
        return "TabularDatasetError.emptyColumnName";
    }
    // Reached only when kind_ holds a value outside the four enumerators, which an enum class does
    // not rule out.
    return "TabularDatasetError";
}

} // namespace quillbrae
