#pragma once

#include "Citation/RawValues.h"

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
    static constexpr std::array<std::pair<CitationField, std::string_view>, 12> table{{
        {CitationField::title, "title"},
        {CitationField::author, "author"},
        {CitationField::year, "year"},
        {CitationField::doi, "doi"},
        {CitationField::arxiv, "arxiv"},
        {CitationField::pmid, "pmid"},
        {CitationField::isbn, "isbn"},
        {CitationField::orcid, "orcid"},
        {CitationField::containerTitle, "containerTitle"},
        {CitationField::publisher, "publisher"},
        {CitationField::abstract, "abstract"},
        {CitationField::keyword, "keyword"},
    }};
};

} // namespace quillbrae
