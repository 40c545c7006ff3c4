#pragma once

#include "Platform/RawValues.h"

#include <QString>

#include <array>
#include <string_view>

namespace quillbrae {

// The steps of one tabular import, in the order they run. The order is part of the meaning: the
// operation state never lets the shown phase move back to an earlier one.
enum class TabularImportPhase {
    authorizing,
    sizing,
    reading,
    parsing,
    preparing,
    complete,
};

template <>
struct RawValues<TabularImportPhase> {
    static constexpr std::array<std::string_view, 6> names{"authorizing", "sizing",    "reading",
                                                           "parsing",     "preparing", "complete"};
};

// What the import's progress bar says in a phase ("Reading file").
QString tabularImportPhaseLabel(TabularImportPhase phase);

// The share of the whole import a phase stands for, from 0 to 1. A constant per phase, so that
// reporting progress costs nothing but the phase changes themselves.
double tabularImportPhaseFraction(TabularImportPhase phase);

} // namespace quillbrae
