#pragma once

#include <optional>
#include <string>

namespace quillbrae {

// What an image's embedded TIFF, EXIF and IPTC properties say about it, each chosen from its
// sources by ImagePropertyReader. Absent where no source holds a non-empty text.
struct ImageProperties {
    std::optional<std::string> title;
    std::optional<std::string> author;
    // Four decimal digits.
    std::optional<std::string> year;
    // The keywords joined with ", ".
    std::optional<std::string> keywords;
    std::optional<std::string> description;

    friend bool operator==(const ImageProperties&, const ImageProperties&) = default;
};

} // namespace quillbrae
