#pragma once

#include "Platform/RawValues.h"

namespace quillbrae {

// The two ways the drop shelf presents a batch: the routing ledger and the custody ticket.
enum class DropShelfVariant { routingLedger, custodyTicket };

template <>
struct RawValues<DropShelfVariant> {
    static constexpr std::array<std::string_view, 2> names{"routingLedger", "custodyTicket"};
};

} // namespace quillbrae
