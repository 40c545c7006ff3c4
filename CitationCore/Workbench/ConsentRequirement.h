#pragma once

#include "Platform/RawValues.h"

namespace quillbrae {

// A consent that an action operation depends on.
enum class ConsentRequirement { reviewedPlan, networkAccess, licenseAcknowledgement, paidService, destructiveChange };

template <>
struct RawValues<ConsentRequirement> {
    static constexpr std::array<std::string_view, 5> names{"reviewedPlan", "networkAccess", "licenseAcknowledgement",
                                                           "paidService", "destructiveChange"};
};

} // namespace quillbrae
