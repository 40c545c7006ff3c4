#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {

// One progress line of an Ollama pull.
struct PullProgress {
    std::string status; // empty when the line had none
    std::optional<std::int64_t> completed;
    std::optional<std::int64_t> total;

    // completed / total within 0 to 1; absent without both counts or with a total of 0 or less.
    std::optional<double> fraction() const;

    // The status compares by canonical equivalence.
    friend bool operator==(const PullProgress& lhs, const PullProgress& rhs);
};

} // namespace quillbrae
