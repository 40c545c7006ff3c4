#pragma once

#include "Platform/RawValues.h"

namespace quillbrae {

// What a platform reports about its on-device model: available, or why not.
enum class OnDeviceModelAvailability {
    available,
    deviceNotEligible,
    modelNotEnabled,
    modelNotReady,
    otherReason,
};

// Whether the on-device model can be used now; callers ask before every extraction or suggestion.
namespace FoundationModelGate {

enum class Status { ready, needsAppleIntelligence, downloading, unsupported, osTooOld };

// This computer's on-device reader is the page-layout reader (PageLayoutCitationProvider), which
// needs nothing to be turned on or fetched: it is always available.
OnDeviceModelAvailability availability();

// Computed afresh on every call; never fails.
Status status();

// How a reported availability reads as a status; a reason this version does not know counts as a
// device that cannot run the model.
Status status(OnDeviceModelAvailability availability);

} // namespace FoundationModelGate

template <>
struct RawValues<FoundationModelGate::Status> {
    static constexpr std::array<std::string_view, 5> names{"ready", "needsAppleIntelligence", "downloading",
                                                           "unsupported", "osTooOld"};
};

} // namespace quillbrae
