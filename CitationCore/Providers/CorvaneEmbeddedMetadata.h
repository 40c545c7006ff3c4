#pragma once

#include <optional>
#include <string>

namespace quillbrae {

// The title and free author text of a document's own metadata (a PDF's attributes, say), passed
// on as found.
struct CorvaneEmbeddedMetadata {
    std::optional<std::string> title;
    std::optional<std::string> author;
};

} // namespace quillbrae
