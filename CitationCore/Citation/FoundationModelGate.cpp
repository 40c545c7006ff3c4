/*
 * Reports the on-device model as always available and maps each availability value to a gate
 * Status. status() with no argument feeds availability() into that mapping, so on this computer it
 * is ready.
 */
#include "Citation/FoundationModelGate.h"

namespace quillbrae {
OnDeviceModelAvailability FoundationModelGate::availability()
{
    return OnDeviceModelAvailability::available;
}

FoundationModelGate::Status FoundationModelGate::status()
{
    return status(availability());
}

FoundationModelGate::Status FoundationModelGate::status(OnDeviceModelAvailability availability)
{
    switch (availability) {
    case OnDeviceModelAvailability::available:
        return Status::ready;
    case OnDeviceModelAvailability::modelNotEnabled:
        return Status::needsAppleIntelligence;
    case OnDeviceModelAvailability::modelNotReady:
        return Status::downloading;
    case OnDeviceModelAvailability::deviceNotEligible:
    // Both reasons fall out of the switch into the unsupported return below, as does any value
    // outside the listed cases; osTooOld is never produced here.
    case OnDeviceModelAvailability::otherReason:
        break;
    }
    return Status::unsupported;
}

} // namespace quillbrae
