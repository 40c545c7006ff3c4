#pragma once

#include <cstdint>
#include <string>

namespace quillbrae {

// The Ollama model to download for this computer's memory and a purpose, with its approximate
// download size and a note for the user.
struct LocalModelRecommendation {
    enum class Purpose { text, vision };

    static constexpr std::uint64_t bytesPerGiB = 1073741824;

    // The Ollama tag to pull.
    std::string modelID;
    // Decimal bytes, for display.
    std::uint64_t approximateDownloadBytes = 0;
    std::string note;

    // Memory steps of 16, 32 and 48 GiB, each lower bound inclusive.
    static LocalModelRecommendation recommendation(std::uint64_t physicalMemoryBytes, Purpose purpose);

    // The recommendation for the memory of the computer this runs on, as fitted (see fittedMemoryBytes).
    static LocalModelRecommendation current(Purpose purpose);

    // The reported memory rounded up to whole GiB: Linux reports a little less than the modules
    // fitted, and a 16 GiB computer belongs in the 16 GiB step.
    static std::uint64_t fittedMemoryBytes(std::uint64_t reportedBytes);

    friend bool operator==(const LocalModelRecommendation& lhs, const LocalModelRecommendation& rhs);
};

} // namespace quillbrae
