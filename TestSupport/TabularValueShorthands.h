#pragma once

#include "Tabular/TabularValue.h"

#include <cstdint>
#include <string>

namespace quillbrae::testing {

// Short names for the cells of the tables that tests write out: text("x"), integer(1), real(0.5),
// boolean(true) and null.
inline TabularValue text(std::string value)
{
    return TabularValue::string(std::move(value));
}

inline TabularValue integer(std::int64_t value)
{
    return TabularValue::integer(value);
}

inline TabularValue real(double value)
{
    return TabularValue::double_(value);
}

inline TabularValue boolean(bool value)
{
    return TabularValue::boolean(value);
}

inline const TabularValue null = TabularValue::null();

} // namespace quillbrae::testing
