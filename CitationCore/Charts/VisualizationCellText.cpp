/*
 * Turns one cell, either a TabularValue or a row of a column read in place, into the text a
 * chart's table shows. Both overloads switch over the same five kinds and must give the same text
 * for the same value.
 */
#include "Charts/VisualizationCellText.h"

#include "Platform/JSONTextWriter.h"

namespace quillbrae {

std::string cellText(const TabularValue& cell)
{
    switch (cell.kind()) {
    case TabularValue::Kind::string:
        return cell.stringValue();
    case TabularValue::Kind::integer:
        return std::to_string(cell.integerValue());
    case TabularValue::Kind::double_:
        // numberText always gives a fraction or an exponent: 3 becomes "3.0" and 0.00001 becomes
        // "1e-05".
        return JSONTextWriter::numberText(cell.doubleValue());
    case TabularValue::Kind::boolean:
        return cell.booleanValue() ? "Yes" : "No";
    case TabularValue::Kind::null:
        return "Missing";
    }
    // Reached only when the kind holds a value outside the enumeration; the cell then shows as
    // empty text.
    return {};
}

std::string cellText(const TabularColumnCells& cells, std::size_t row)
{
    switch (cells.kind(row)) {
    case TabularValue::Kind::string:
        // Builds a std::string from the column's text so the result does not depend on the
        // column's storage.
        return std::string{cells.stringValue(row)};
    case TabularValue::Kind::integer:
        return std::to_string(cells.integerValue(row));
    case TabularValue::Kind::double_:
        return JSONTextWriter::numberText(cells.doubleValue(row));
    case TabularValue::Kind::boolean:
        return cells.booleanValue(row) ? "Yes" : "No";
    case TabularValue::Kind::null:
        return "Missing";
    }
    return {};
}

} // namespace quillbrae
