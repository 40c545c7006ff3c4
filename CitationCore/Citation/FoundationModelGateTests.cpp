/*
 * Tests the gate's fixed availability on this computer, the mapping from each availability to a
 * status, and the raw names of Status.
 */
#include "Citation/FoundationModelGate.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Status = FoundationModelGate::Status;

TEST(FoundationModelGate, ThePageLayoutReaderIsReadyOnThisComputer)
{
    EXPECT_EQ(FoundationModelGate::availability(), OnDeviceModelAvailability::available);
    // Depends on availability() always returning available.
    EXPECT_EQ(FoundationModelGate::status(), Status::ready);
}

TEST(FoundationModelGate, MapsEachAvailabilityToItsStatus)
{
    // Lists every availability value once, so a new enum case without a row here goes unchecked.
    const struct {
        OnDeviceModelAvailability availability;
        Status status;
    } cases[] = {
        {OnDeviceModelAvailability::available, Status::ready},
        {OnDeviceModelAvailability::deviceNotEligible, Status::unsupported},
        {OnDeviceModelAvailability::modelNotEnabled, Status::needsAppleIntelligence},
        {OnDeviceModelAvailability::modelNotReady, Status::downloading},
        {OnDeviceModelAvailability::otherReason, Status::unsupported},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoundationModelGate::status(c.availability), c.status) << static_cast<int>(c.availability);
}

TEST(FoundationModelGate, StatusRawValuesAreTheCaseNames)
{
    using Status = FoundationModelGate::Status;
    // The names must follow the enum's declaration order, because allCases is compared by index.
    const std::string_view names[] = {"ready", "needsAppleIntelligence", "downloading", "unsupported", "osTooOld"};
    const auto statuses = allCases<Status>();
    ASSERT_EQ(statuses.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(rawValue(statuses[i]), names[i]);
        EXPECT_EQ(fromRawValue<Status>(names[i]), statuses[i]);
    }
    // Raw-value lookup is case-sensitive, so a capitalised name does not read.
    EXPECT_EQ(fromRawValue<Status>("Ready"), std::nullopt);
}

} // namespace
} // namespace quillbrae
