#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {

// One piece of a document's text shown to a model: its beginning ("head"), its end ("tail") or
// the whole of it ("full").
struct CorvaneExcerpt {
    std::string kind;
    std::optional<std::int64_t> page; // 1 for "head" and "full"; absent for "tail"
    std::string text;

    // Kinds and texts compare by canonical equivalence, pages exactly.
    friend bool operator==(const CorvaneExcerpt& lhs, const CorvaneExcerpt& rhs);
};

} // namespace quillbrae
