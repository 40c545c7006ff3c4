/*
 * Maps a citation to one of three entry kinds, and each kind to its BibTeX, RIS and CSL type names
 * through one table.
 */
#include "Citation/CitationEntryKind.h"

#include <array>

namespace quillbrae {
namespace {

struct KindNames {
    std::string_view bibTeX;
    std::string_view ris;
    std::string_view csl;
};

// Indexed by CitationEntryKind.
constexpr std::array<KindNames, 3> kKindNames = {{
    {"book", "BOOK", "book"},
    {"article", "JOUR", "article-journal"},
    {"misc", "GEN", "document"},
}};

const KindNames& names(CitationEntryKind kind)
{
    // The kind's value must lie between 0 and 2, the range of the table's three rows.
    return kKindNames[static_cast<std::size_t>(kind)];
}

} // namespace

CitationEntryKind entryKind(const Citation& citation)
{
    // The ISBN is checked first, so a citation with both an ISBN and a container title is a book.
    // Presence counts, not content, so an empty container title still makes an article.
    if (citation.isbn)
        return CitationEntryKind::book;
    if (citation.containerTitle)
        return CitationEntryKind::article;
    return CitationEntryKind::misc;
}

std::string_view bibTeXEntryType(CitationEntryKind kind)
{
    return names(kind).bibTeX;
}

std::string_view risType(CitationEntryKind kind)
{
    return names(kind).ris;
}

std::string_view cslType(CitationEntryKind kind)
{
    return names(kind).csl;
}

} // namespace quillbrae
