/*
 * Builds each TabularImportError through a named factory that sets the kind and only the fields
 * that kind reports, leaving the others at zero or empty. It also maps each kind to a fixed name
 * for what(). Because operator== compares every field, an error a reader throws and an expected
 * one built by the same factory with the same arguments compare equal. The what() names are string
 * literals, so the returned pointer stays valid and nothing is allocated.
 */
#include "Tabular/TabularImportError.h"

namespace quillbrae {

TabularImportError TabularImportError::byteLimitExceeded(std::int64_t limit)
{
    // limit_ receives the configured maximum passed in, not a measured size; row_, expected_,
    // actual_ and column_ stay at 0 and empty.
    TabularImportError error{Kind::byteLimitExceeded};
    error.limit_ = limit;
    return error;
}

TabularImportError TabularImportError::rowLimitExceeded(std::int64_t limit)
{
    TabularImportError error{Kind::rowLimitExceeded};
    error.limit_ = limit;
    return error;
}

TabularImportError TabularImportError::columnLimitExceeded(std::int64_t limit)
{
    TabularImportError error{Kind::columnLimitExceeded};
    error.limit_ = limit;
    return error;
}

TabularImportError TabularImportError::cellLimitExceeded(std::int64_t limit)
{
    TabularImportError error{Kind::cellLimitExceeded};
    error.limit_ = limit;
    return error;
}

TabularImportError TabularImportError::malformedCSV(std::int64_t row)
{
    TabularImportError error{Kind::malformedCSV};
    error.row_ = row;
    return error;
}

// expected is the header's width and actual the fields counted in the row. A wide row is reported
// once it reaches expected + 1, so a header a,b followed by 1,2,3,4 gives raggedRow(2, 2, 3).
TabularImportError TabularImportError::raggedRow(std::int64_t row, std::int64_t expected, std::int64_t actual)
{
    TabularImportError error{Kind::raggedRow};
    error.row_ = row;
    error.expected_ = expected;
    error.actual_ = actual;
    return error;
}

TabularImportError TabularImportError::nestedJSONValue(std::int64_t row, std::string column)
{
    TabularImportError error{Kind::nestedJSONValue};
    error.row_ = row;
    error.column_ = std::move(column);
    return error;
}

// Kinds with no position carry no data, so two of them compare equal whenever their kinds do.
TabularImportError TabularImportError::invalidUTF8()
{
    return TabularImportError{Kind::invalidUTF8};
}

TabularImportError TabularImportError::invalidJSON()
{
    return TabularImportError{Kind::invalidJSON};
}

TabularImportError TabularImportError::jsonRootMustBeArrayOfObjects()
{
    return TabularImportError{Kind::jsonRootMustBeArrayOfObjects};
}

const char* TabularImportError::what() const noexcept
{
    switch (kind_) {
    case Kind::byteLimitExceeded:
        return "TabularImportError.byteLimitExceeded";
    case Kind::rowLimitExceeded:
        return "TabularImportError.rowLimitExceeded";
    case Kind::columnLimitExceeded:
        return "TabularImportError.columnLimitExceeded";
    case Kind::malformedCSV:
        return "TabularImportError.malformedCSV";
    case Kind::raggedRow:
        return "TabularImportError.raggedRow";
    case Kind::nestedJSONValue:
        return "TabularImportError.nestedJSONValue";
    case Kind::invalidUTF8:
        return "TabularImportError.invalidUTF8";
    case Kind::invalidJSON:
        return "TabularImportError.invalidJSON";
    case Kind::jsonRootMustBeArrayOfObjects:
        return "TabularImportError.jsonRootMustBeArrayOfObjects";
    case Kind::cellLimitExceeded:
        return "TabularImportError.cellLimitExceeded";
    }
    // Reached only for a kind_ outside the listed enumerators, since each enumerator returns
    // inside the switch.
    return "TabularImportError";
}

} // namespace quillbrae
