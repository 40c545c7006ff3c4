/*
 * Trims a document's text, counts its user-perceived characters and returns either one whole
 * "full" excerpt or a "head" and "tail" pair that leaves out the middle.
 */
#include "Providers/CorvaneExcerptBuilder.h"

#include "Platform/Text.h"

namespace quillbrae::CorvaneExcerptBuilder {

std::vector<CorvaneExcerpt> excerpts(const std::optional<std::string>& text, std::size_t headChars,
                                     std::size_t tailChars)
{
    if (!text)
        return {};
    std::string trimmed = trimmedWhitespaceAndNewlines(*text);
    if (trimmed.empty())
        return {};
    const std::size_t count = graphemeCount(trimmed);
    // Compared without adding, so that no pair of lengths can overflow.
    if (headChars < count && tailChars < count - headChars) {
        // With limits 4000 and 2000, 6001 characters are cut (2000 < 2001) but 6000 stay whole
        // (2000 < 2000 fails). The tail starts at character count - tailChars and runs to the end.
        return {
            CorvaneExcerpt{.kind = "head", .page = 1, .text = graphemePrefix(trimmed, headChars)},
            CorvaneExcerpt{.kind = "tail",
                           .page = std::nullopt,
                           .text = trimmed.substr(graphemeOffset(trimmed, count - tailChars))},
        };
    }
    return {CorvaneExcerpt{.kind = "full", .page = 1, .text = std::move(trimmed)}};
}

} // namespace quillbrae::CorvaneExcerptBuilder
