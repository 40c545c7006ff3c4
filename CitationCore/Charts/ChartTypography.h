#pragma once

#include <string_view>

namespace quillbrae {

// How the texts of a chart are set, in every output alike: the size in canvas units, and the
// typefaces asked for in order. Liberation Sans has Helvetica's metrics; Symbola has the emoji and
// symbols it lacks, drawn as outlines, which a PDF can carry.
struct ChartTypography {
    static constexpr double kTextSize = 11;
    static constexpr double kLongTextSize = 7;
    static constexpr std::string_view kFontFamilies = "Liberation Sans, Helvetica, Arial, Symbola, sans-serif";

    // 11, or 7 for a text of more than 80 characters (user-perceived characters).
    static double textSize(std::string_view text);
};

} // namespace quillbrae
