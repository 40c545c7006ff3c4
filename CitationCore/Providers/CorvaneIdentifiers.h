#pragma once

#include <optional>
#include <string>

namespace quillbrae {

// The identifiers already known for a document, passed to a model as the caller holds them: never
// checked, normalised or reformatted here.
struct CorvaneIdentifiers {
    std::optional<std::string> doi;
    std::optional<std::string> arxivId;
    std::optional<std::string> isbn;
    std::optional<std::string> pmid;

    // Field by field: both absent, or both present and canonically equivalent.
    friend bool operator==(const CorvaneIdentifiers& lhs, const CorvaneIdentifiers& rhs);
};

} // namespace quillbrae
