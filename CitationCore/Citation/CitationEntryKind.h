#pragma once

#include "Citation/Citation.h"

#include <string_view>

namespace quillbrae {

// The kind of entry a citation is exported as, read from which fields are present (an empty text
// counts as present), never from Citation::type.
enum class CitationEntryKind { book, article, misc };

CitationEntryKind entryKind(const Citation& citation);

std::string_view bibTeXEntryType(CitationEntryKind kind);
std::string_view risType(CitationEntryKind kind);
std::string_view cslType(CitationEntryKind kind);

} // namespace quillbrae
