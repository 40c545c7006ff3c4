#pragma once

#include <string>

namespace quillbrae {

// One line of recognised text with the recogniser's confidence in it, from 0 to 1.
struct OCRLine {
    std::string text;
    double confidence = 0;

    friend bool operator==(const OCRLine&, const OCRLine&) = default;
};

} // namespace quillbrae
