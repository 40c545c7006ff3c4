/*
 * Picks a recommended Ollama model, its download size and a note from memory thresholds and the
 * purpose, and rounds reported memory up to whole GiB before choosing for the current computer.
 */
#include "Providers/LocalModelRecommendation.h"

#include "Platform/PhysicalMemory.h"
#include "Platform/Text.h"

#include <limits>

namespace quillbrae {

LocalModelRecommendation LocalModelRecommendation::recommendation(std::uint64_t physicalMemoryBytes, Purpose purpose)
{
    const bool vision = purpose == Purpose::vision;
    // Thresholds are tested from the smallest up, so each step excludes its upper bound: exactly
    // 16 GiB goes to the next step, while 16 GiB minus one byte stays here.
    if (physicalMemoryBytes < 16 * bytesPerGiB) {
        if (vision)
            return {"moondream", 1700000000,
                    "Tiny vision model sized for this computer. Models live in Ollama's storage, not Quillbrae's."};
        return {"qwen3:4b", 2600000000,
                "Compact text model sized for this computer. Models live in Ollama's storage, not Quillbrae's."};
    }
    if (physicalMemoryBytes < 32 * bytesPerGiB) {
        if (vision)
            return {"qwen2.5vl:7b", 6000000000,
                    "Balanced vision model recommended for this computer. Models live in Ollama's storage, not "
                    "Quillbrae's."};
        return {"qwen3:8b", 5200000000,
                "Balanced text model recommended for this computer. Models live in Ollama's storage, not Quillbrae's."};
    }
    if (physicalMemoryBytes < 48 * bytesPerGiB) {
        if (vision)
            return {
                "gemma3:12b", 8100000000,
                "Stronger vision model your computer can handle. Models live in Ollama's storage, not Quillbrae's."};
        return {"qwen3:14b", 9300000000,
                "Stronger text model your computer can handle. Models live in Ollama's storage, not Quillbrae's."};
    }
    // From 48 GiB upward, up to the largest 64-bit value, the large models are chosen.
    if (vision)
        return {"qwen2.5vl:32b", 21000000000,
                "Large vision model for high-memory computers. Models live in Ollama's storage, not Quillbrae's."};
    return {"qwen3.6:35b-a3b", 24000000000,
            "Large mixture-of-experts text model for high-memory computers. Models live in Ollama's storage, not "
            "Quillbrae's."};
}

LocalModelRecommendation LocalModelRecommendation::current(Purpose purpose)
{
    // Rounding happens here, before the step choice; recommendation itself compares whatever bytes
    // it is given.
    return recommendation(fittedMemoryBytes(physicalMemoryBytes()), purpose);
}

std::uint64_t LocalModelRecommendation::fittedMemoryBytes(std::uint64_t reportedBytes)
{
    // Worked example: a report of 16 GiB minus 400 MiB leaves a remainder of 1 GiB minus 400 MiB,
    // so 400 MiB is missing and the result is exactly 16 GiB.
    const std::uint64_t remainder = reportedBytes % bytesPerGiB;
    if (remainder == 0)
        return reportedBytes;
    const std::uint64_t missing = bytesPerGiB - remainder;
    // Comparing against max minus missing avoids unsigned wrap-around; where the next whole GiB
    // cannot be represented, the largest value is returned instead.
    if (reportedBytes > std::numeric_limits<std::uint64_t>::max() - missing)
        return std::numeric_limits<std::uint64_t>::max();
    return reportedBytes + missing;
}

bool operator==(const LocalModelRecommendation& lhs, const LocalModelRecommendation& rhs)
{
    // Both text fields compare by canonical equivalence and the size compares exactly.
    return canonicallyEquivalent(lhs.modelID, rhs.modelID)
        && lhs.approximateDownloadBytes == rhs.approximateDownloadBytes && canonicallyEquivalent(lhs.note, rhs.note);
}

} // namespace quillbrae
