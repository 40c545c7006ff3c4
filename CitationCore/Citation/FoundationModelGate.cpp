#include "Citation/FoundationModelGate.h"

namespace quillbrae {
namespace {

// Indexed by FoundationModelGate::Status.
constexpr std::array<std::string_view, 5> kRawValues = {"ready", "needsAppleIntelligence", "downloading",
                                                        "unsupported", "osTooOld"};

} // namespace

std::string_view FoundationModelGate::rawValue(Status status) {
    return kRawValues[static_cast<std::size_t>(status)];
}

std::optional<FoundationModelGate::Status> FoundationModelGate::statusFromRawValue(std::string_view rawValue) {
    for (auto status : allStatuses)
        if (FoundationModelGate::rawValue(status) == rawValue) return status;
    return std::nullopt;
}

OnDeviceModelAvailability FoundationModelGate::availability() {
    return OnDeviceModelAvailability::deviceNotEligible;
}

FoundationModelGate::Status FoundationModelGate::status() { return status(availability()); }

FoundationModelGate::Status FoundationModelGate::status(OnDeviceModelAvailability availability) {
    switch (availability) {
    case OnDeviceModelAvailability::available: return Status::ready;
    case OnDeviceModelAvailability::modelNotEnabled: return Status::needsAppleIntelligence;
    case OnDeviceModelAvailability::modelNotReady: return Status::downloading;
    case OnDeviceModelAvailability::deviceNotEligible:
    case OnDeviceModelAvailability::otherReason: break;
    }
    return Status::unsupported;
}

} // namespace quillbrae
