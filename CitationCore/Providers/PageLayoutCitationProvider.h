#pragma once

#include "Citation/Citation.h"

#include <optional>
#include <stop_token>

namespace quillbrae {

class RegularFile;

// This computer's on-device reader of citations: instead of a language model, it reads a PDF's
// first page as a reader's eye does, from the sizes and places of its words, and gives the title,
// the authors, the printed year and the DOI the page shows. Nothing leaves the computer. When the
// first page is a repository's cover sheet, the article's first page after it is read. Each call
// stands alone, so several may run at once.
class PageLayoutCitationProvider {
public:
    // Absent when the file is no PDF, is locked, has no text on the page read, or the page shows
    // no title plainly: a field it cannot read is left out rather than guessed. Throws
    // CancellationError when the token stops.
    std::optional<Citation> extract(const RegularFile& file, std::stop_token stopToken) const;
};

} // namespace quillbrae
