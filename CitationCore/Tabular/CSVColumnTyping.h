#pragma once

#include "Tabular/TabularColumnCells.h"
#include "Tabular/TabularType.h"

#include <cstddef>
#include <string_view>

namespace quillbrae {

// Infers one CSV column's type from its fields, seen one at a time, and converts the fields to it.
// Unquoted empty fields are the column's nulls and decide nothing; a quoted field, or a number
// written with a leading zero, makes the column text.
class CSVColumnTyping {
public:
    void add(std::string_view text, bool quoted);
    // Takes in the fields another typing of the same column has seen, so that parts of a file can
    // be typed apart: the type is then that of all their fields.
    void merge(const CSVColumnTyping& other);
    TabularType type() const;

    // Sets row `row` of `cells` (sized for filling) to the cell of a field in a column of `type`,
    // which must have been inferred from the same fields, so the conversion always succeeds. A text
    // is written at `textOffset`, which then moves past it.
    static void setCSVCell(TabularColumnCells& cells, std::size_t row, std::size_t& textOffset, std::string_view text,
                           bool quoted, TabularType type);

    // The text bytes (TabularColumnCells::storedTextSize) the field takes if its column is text.
    static std::size_t textBytes(std::string_view text, bool quoted);

private:
    bool anyCandidate_ = false;
    bool text_ = false;
    bool allInteger_ = true;
    bool allDouble_ = true;
    bool allBoolean_ = true;
};

} // namespace quillbrae
