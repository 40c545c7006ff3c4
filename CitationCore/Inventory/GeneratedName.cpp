#include "Inventory/GeneratedName.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <algorithm>

namespace quillbrae::GeneratedName {

std::string cleaned(std::string_view text)
{
    // The bidirectional controls would make the rest of a name read backwards, a known way to
    // disguise a file's type.
    static const TextPattern deleted("[/:?\\n\\r\\t]");
    static const TextPattern whitespace("\\s+");
    static const TextPattern controls("\\p{Cc}");
    const std::string kept = deleted.replacingAll(withoutBidirectionalControls(normalizedNFC(text)), "");
    return trimmedWhitespaceAndNewlines(controls.replacingAll(whitespace.replacingAll(kept, " "), ""));
}

std::string withoutLeadingDots(std::string_view text)
{
    std::string rest{text};
    // Trimming can bare another dot, as in ". .name".
    while (!rest.empty() && rest.front() == '.') {
        const std::size_t firstOther = std::min(rest.find_first_not_of('.'), rest.size());
        rest = trimmedWhitespaceAndNewlines(std::string_view{rest}.substr(firstOther));
    }
    return rest;
}

} // namespace quillbrae::GeneratedName
