#pragma once

#include <optional>
#include <string>

namespace quillbrae {

// What an office or rich-text document says about itself: its title and author attributes as
// stored (present but empty when the document holds an empty one) and its plain text.
struct OfficeDocument {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::string text;

    friend bool operator==(const OfficeDocument&, const OfficeDocument&) = default;
};

} // namespace quillbrae
