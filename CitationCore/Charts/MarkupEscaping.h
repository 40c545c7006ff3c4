#pragma once

#include <string>
#include <string_view>

namespace quillbrae {

// Whether the apostrophe is escaped too: the SVG writer escapes it, the HTML page keeps it.
enum class ApostropheEscaping { kept, escaped };

// Appends the text with "&", "<", ">" and the double quote (and, when asked, the apostrophe)
// replaced by their entities. "&" goes first, so the entities made for the others are never
// escaped twice. The same escaping serves attribute values and element content.
void appendEscapedMarkup(std::string& out, std::string_view text, ApostropheEscaping apostrophe);

} // namespace quillbrae
