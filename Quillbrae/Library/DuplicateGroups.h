#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace quillbrae {

class DocumentEntity;

// Why documents of a batch are copies of one another, weakest first, so that the stronger of two
// links is the larger value.
enum class DuplicateReason { matchingTitleAndAuthor, sameISBN, sameArxivID, sameDOI, identicalFile };

// One group of documents that are copies of one another.
struct DuplicateGroupModel {
    // The smallest of the members' ids written in upper case; it names the group while its
    // members stay the same.
    QString id;
    // The strongest link between two of its members.
    DuplicateReason reason = DuplicateReason::matchingTitleAndAuthor;
    // Two or more, in the order of their relative paths.
    std::vector<std::shared_ptr<DocumentEntity>> members;

    friend bool operator==(const DuplicateGroupModel&, const DuplicateGroupModel&) = default;
};

// Works out which documents of a batch are copies of one another and which copy is the one to
// keep. Reads the documents and changes nothing.
class DuplicateGrouping {
    Q_DECLARE_TR_FUNCTIONS(DuplicateGrouping)

public:
    using Documents = std::vector<std::shared_ptr<DocumentEntity>>;

    // The groups among the documents not dismissed: documents with equal content hashes, and
    // those that cite the same work (by DOI, arXiv id, ISBN, or title, first author and year).
    // Links are transitive; a group's reason is the strongest link made inside it. Ordered by
    // group id.
    static std::vector<DuplicateGroupModel> groups(const Documents& documents);

    // The copy most worth keeping: verified before accepted before the rest, then the latest
    // year (an unreadable year counts as the earliest), then the first relative path; among
    // equals the first of the list. Nothing for an empty list.
    static std::shared_ptr<DocumentEntity> bestCopy(const Documents& documents);

    // "identical file", "same DOI", ...
    static QString reasonText(DuplicateReason reason);
};

} // namespace quillbrae
