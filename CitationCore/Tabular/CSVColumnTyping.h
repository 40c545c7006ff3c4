#pragma once

#include "Tabular/TabularType.h"
#include "Tabular/TabularValue.h"

#include <string_view>

namespace quillbrae {

// Infers one CSV column's type from its fields, seen one at a time, and converts the fields to it.
// Unquoted empty fields are the column's nulls and decide nothing; a quoted field, or a number
// written with a leading zero, makes the column text.
class CSVColumnTyping {
public:
    void add(std::string_view text, bool quoted);
    TabularType type() const;

    // The cell of a field in a column of `type`, which must have been inferred from the same fields,
    // so the conversion always succeeds.
    static TabularValue coerceCSVCell(std::string_view text, bool quoted, TabularType type);

private:
    bool anyCandidate_ = false;
    bool text_ = false;
    bool allInteger_ = true;
    bool allDouble_ = true;
    bool allBoolean_ = true;
};

} // namespace quillbrae
