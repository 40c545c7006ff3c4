#pragma once

#include <cstdint>

namespace quillbrae {

// How much evidence one synthesis request may carry: excerpts, and user-perceived characters over
// all their texts.
struct SynthesisLimits {
    // The limits a decoded request is held to; the app builds its requests with the same.
    static constexpr std::int64_t standardEvidenceCount = 24;
    static constexpr std::int64_t standardEvidenceCharacters = 12'000;

    std::int64_t maximumEvidenceCount;
    std::int64_t maximumEvidenceCharacters;
};

} // namespace quillbrae
