#pragma once

#include "Inventory/BibliographicItem.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace quillbrae {

class DocumentEntity;

// What bibliographic duplicate grouping reads of one document, copied on the main thread, where
// the document lives, so that the grouping itself can run on a pool thread.
struct DocumentBibliography {
    QUuid id;
    std::optional<QString> doi;
    std::optional<QString> arxiv;
    std::optional<QString> isbn;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> year;

    friend bool operator==(const DocumentBibliography&, const DocumentBibliography&) = default;
};

DocumentBibliography bibliographyOf(const DocumentEntity& document);

// The grouper's item of a document: its identifiers and title as stored, the family name of the
// first author its citation names, and its year when the text is a whole decimal number (an
// optional sign and digits only, within 64 bits).
BibliographicItem bibliographicItem(const DocumentBibliography& document);

// The groups of two or more documents that likely cite the same work.
int likelyDuplicateGroupCount(const std::vector<DocumentBibliography>& documents);

} // namespace quillbrae
