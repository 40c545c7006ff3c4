#pragma once

#include <string>
#include <string_view>

namespace quillbrae {

// A citation key as BibTeX's \cite takes it under pdflatex: Latin letters spelled in ASCII
// ("ł" as "l", "ß" as "ss"), then only the ASCII letters and digits kept. Letters of other
// scripts are dropped, so the result may be empty.
std::string bibTeXEntryKey(std::string_view citationKey);

} // namespace quillbrae
