#pragma once

#include "Tabular/TabularType.h"

#include <string>

namespace quillbrae {

struct TabularColumn {
    std::string name; // exactly as received, never trimmed
    TabularType type = TabularType::string;

    // Names compare by canonical equivalence, as every text of the system does.
    friend bool operator==(const TabularColumn& lhs, const TabularColumn& rhs);
};

} // namespace quillbrae
