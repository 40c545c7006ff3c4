#pragma once

#include "Inventory/NamingTemplate.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {

// The four inputs of a file name built from a citation.
struct CitationName {
    // The citation's free author string.
    std::string author;
    std::string title;
    std::optional<std::int64_t> year;
    // With or without its leading dot.
    std::string fileExtension;

    std::string filename(NamingTemplate namingTemplate, std::size_t maxUTF16Length) const;
    // Under the default template.
    std::string filename(std::size_t maxUTF16Length) const;

    friend bool operator==(const CitationName&, const CitationName&) = default;
};

} // namespace quillbrae
