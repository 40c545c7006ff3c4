#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// What the arXiv feed parser collects from the feed's entry.
struct ArxivEntry {
    std::string id;
    std::string title; // white space collapsed
    std::string summary; // white space collapsed
    std::string published;
    std::vector<std::string> authors; // the "name" of each "author", in feed order
    std::optional<std::string> doi; // present, possibly empty, when the entry has an "arxiv:doi"

    friend bool operator==(const ArxivEntry&, const ArxivEntry&) = default;
};

} // namespace quillbrae
