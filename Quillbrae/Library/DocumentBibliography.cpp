/*
 * Turns documents into the items the bibliographic duplicate grouper reads, and counts the groups
 * it finds. bibliographyOf copies a document's extracted fields into plain values.
 * bibliographicItem converts those into UTF-8 strings, a parsed first-author family name and a
 * numeric year. likelyDuplicateGroupCount runs the grouper over all the items.
 */
#include "Library/DocumentBibliography.h"

#include "Foundation/DocumentEntity.h"
#include "Foundation/StoredEntityUUID.h"

#include "Citation/AuthorParser.h"
#include "Citation/YearText.h"
#include "Inventory/BibliographicDuplicateGrouper.h"

namespace quillbrae {
namespace {

// A missing text stays nullopt instead of becoming an empty string, so the item can tell an absent
// field from an empty one.
std::optional<std::string> utf8(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

} // namespace

DocumentBibliography bibliographyOf(const DocumentEntity& document)
{
    return {document.id(),
            document.extractedDOI(),
            document.extractedArxiv(),
            document.extractedISBN(),
            document.extractedTitle(),
            document.extractedAuthor(),
            document.extractedYear()};
}

BibliographicItem bibliographicItem(const DocumentBibliography& document)
{
    // The author and year fields start unset. They are filled below only when the document has
    // that text and it parses.
    BibliographicItem item{uuidOf(document.id),  utf8(document.doi), utf8(document.arxiv), utf8(document.isbn),
                           utf8(document.title), std::nullopt,       std::nullopt};
    // The same parser that makes the document's citation, so both name the same first author.
    if (document.author) {
        const std::vector<CitationAuthor> authors = AuthorParser::parse(document.author->toStdString());
        // An author text that yields no names leaves the family name unset.
        if (!authors.empty())
            item.firstAuthorFamily = authors.front().family;
    }
    if (document.year)
        item.year = parseYearText(document.year->toStdString());
    return item;
}

int likelyDuplicateGroupCount(const std::vector<DocumentBibliography>& documents)
{
    std::vector<BibliographicItem> items;
    items.reserve(documents.size());
    for (const DocumentBibliography& document : documents)
        items.push_back(bibliographicItem(document));
    // Only the number of groups is returned; their members and reasons are dropped.
    return int(BibliographicDuplicateGrouper::group(items).size());
}

} // namespace quillbrae
