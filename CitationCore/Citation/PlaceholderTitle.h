#pragma once

#include <string_view>

namespace quillbrae {

// Whether a title from a document's own properties is plainly no title: empty or without a
// letter or digit, "untitled" and its kin, the name of a file ("Microsoft Word - draft.docx",
// "nips2017_final.pdf") or a template's prompt ("Insert Your Title Here").
bool isPlaceholderTitle(std::string_view title);

} // namespace quillbrae
