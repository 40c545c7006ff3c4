/*
 * Takes the date's first four graphemes and reads them as a decimal integer.
 */
#include "Catalogs/LeadingYear.h"

#include "Platform/NumberText.h"
#include "Platform/Text.h"

namespace quillbrae {

std::optional<std::int64_t> leadingYear(std::string_view date)
{
    return readDecimalInteger(graphemePrefix(date, 4));
}

} // namespace quillbrae
