#include "Charts/ChartTypography.h"

#include "Platform/Text.h"

#include <cstddef>

namespace quillbrae {

namespace {

constexpr std::size_t kLongTextCharacters = 80;

} // namespace

double ChartTypography::textSize(std::string_view text)
{
    // A character takes at least one byte, so a short text needs no counting of its characters.
    if (text.size() <= kLongTextCharacters)
        return kTextSize;
    return graphemeCount(text) > kLongTextCharacters ? kLongTextSize : kTextSize;
}

} // namespace quillbrae
