/*
 * Tests the step and purpose choice at both edges of each memory threshold, the round-up of
 * reported memory including the guard at the top of the range, and that current agrees with
 * recommendation for this computer's fitted memory.
 */
#include "Providers/LocalModelRecommendation.h"

#include "Platform/PhysicalMemory.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillbrae {
namespace {

using Purpose = LocalModelRecommendation::Purpose;
constexpr std::uint64_t GiB = LocalModelRecommendation::bytesPerGiB;

TEST(LocalModelRecommendation, PicksByMemoryStepAndPurpose)
{
    struct Case {
        std::uint64_t memory;
        Purpose purpose;
        std::string_view modelID;
        std::uint64_t downloadBytes;
        std::string_view note;
    };
    // Each threshold is tried one byte below and exactly at it, so 16 GiB minus one still gives
    // the compact model and 16 GiB the balanced one; zero memory lands in the lowest step and the
    // largest 64-bit value in the highest.
    constexpr Case cases[] = {
        {0, Purpose::text, "qwen3:4b", 2600000000,
         "Compact text model sized for this computer. Models live in Ollama's storage, not Quillbrae's."},
        {0, Purpose::vision, "moondream", 1700000000,
         "Tiny vision model sized for this computer. Models live in Ollama's storage, not Quillbrae's."},
        {16 * GiB - 1, Purpose::text, "qwen3:4b", 2600000000,
         "Compact text model sized for this computer. Models live in Ollama's storage, not Quillbrae's."},
        {16 * GiB, Purpose::text, "qwen3:8b", 5200000000,
         "Balanced text model recommended for this computer. Models live in Ollama's storage, not Quillbrae's."},
        {16 * GiB, Purpose::vision, "qwen2.5vl:7b", 6000000000,
         "Balanced vision model recommended for this computer. Models live in Ollama's storage, not Quillbrae's."},
        {32 * GiB - 1, Purpose::vision, "qwen2.5vl:7b", 6000000000,
         "Balanced vision model recommended for this computer. Models live in Ollama's storage, not Quillbrae's."},
        {32 * GiB, Purpose::text, "qwen3:14b", 9300000000,
         "Stronger text model your computer can handle. Models live in Ollama's storage, not Quillbrae's."},
        {32 * GiB, Purpose::vision, "gemma3:12b", 8100000000,
         "Stronger vision model your computer can handle. Models live in Ollama's storage, not Quillbrae's."},
        {48 * GiB - 1, Purpose::text, "qwen3:14b", 9300000000,
         "Stronger text model your computer can handle. Models live in Ollama's storage, not Quillbrae's."},
        {48 * GiB, Purpose::text, "qwen3.6:35b-a3b", 24000000000,
         "Large mixture-of-experts text model for high-memory computers. Models live in Ollama's storage, not "
         "Quillbrae's."},
        {48 * GiB, Purpose::vision, "qwen2.5vl:32b", 21000000000,
         "Large vision model for high-memory computers. Models live in Ollama's storage, not Quillbrae's."},
        {std::numeric_limits<std::uint64_t>::max(), Purpose::vision, "qwen2.5vl:32b", 21000000000,
         "Large vision model for high-memory computers. Models live in Ollama's storage, not Quillbrae's."},
    };
    for (const auto& c : cases) {
        const auto recommended = LocalModelRecommendation::recommendation(c.memory, c.purpose);
        // The expected value is a full recommendation, so one equality checks the model, the size
        // and the note together.
        const LocalModelRecommendation expected{std::string(c.modelID), c.downloadBytes, std::string(c.note)};
        EXPECT_EQ(recommended, expected) << c.memory << " bytes, purpose " << static_cast<int>(c.purpose) << " gave "
                                         << recommended.modelID;
    }
}

TEST(LocalModelRecommendation, ReportedMemoryIsRoundedUpToWholeGiB)
{
    struct Case {
        std::uint64_t reported;
        std::uint64_t fitted;
    };
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // A report 400 MiB short of 16 GiB, 16 GiB exactly and one byte over show that only a
    // remainder rounds, always upward; since GiB divides 2^64, kMax leaves a remainder of GiB
    // minus 1 and would need one more byte, so it stays kMax, while kMax minus GiB has the same
    // remainder and rounds up by one byte to 2^64 minus GiB.
    constexpr Case cases[] = {
        {0, 0},
        {1, GiB},
        {16 * GiB - 400 * 1024 * 1024, 16 * GiB}, // what a 16 GiB computer reports
        {16 * GiB, 16 * GiB},
        {16 * GiB + 1, 17 * GiB},
        {kMax, kMax}, // no overflow past the top
        {kMax - GiB, kMax - GiB + 1}, // the last whole GiB below the top
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalModelRecommendation::fittedMemoryBytes(c.reported), c.fitted) << c.reported;
}

TEST(LocalModelRecommendation, CurrentUsesThisComputersFittedMemory)
{
    // Comparing through the same fitted memory instead of fixed models keeps the test valid on any
    // computer it runs on.
    const std::uint64_t fitted = LocalModelRecommendation::fittedMemoryBytes(physicalMemoryBytes());
    for (const Purpose purpose : {Purpose::text, Purpose::vision})
        EXPECT_EQ(LocalModelRecommendation::current(purpose),
                  LocalModelRecommendation::recommendation(fitted, purpose));
}

} // namespace
} // namespace quillbrae
