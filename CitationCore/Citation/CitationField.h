#pragma once

#include "Platform/RawValues.h"

namespace quillbrae {

// The citation field that one piece of extraction evidence speaks about.
enum class CitationField {
    title,
    author,
    year,
    doi,
    arxiv,
    pmid,
    isbn,
    orcid,
    containerTitle,
    publisher,
    abstract,
    keyword,
};

template <>
struct RawValues<CitationField> {
    static constexpr std::array<std::string_view, 12> names{"title",          "author",    "year",     "doi",
                                                            "arxiv",          "pmid",      "isbn",     "orcid",
                                                            "containerTitle", "publisher", "abstract", "keyword"};
};

} // namespace quillbrae
