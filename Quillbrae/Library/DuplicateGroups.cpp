/*
 * Finds the groups of copies among a batch's documents and picks the copy to keep in a group.
 * groups drops excluded documents and sorts the rest by relative path. It then links candidates in
 * disjoint sets, first by equal content hash and then by the bibliographic grouper's matches. Each
 * set of two or more becomes a group, carrying the strongest reason recorded for it. bestCopy
 * scans a list with ranksBefore, which orders by review state, then year, then path.
 */
#include "Library/DuplicateGroups.h"

#include "Foundation/DocumentEntity.h"
#include "Library/DocumentBibliography.h"
#include "Library/RelativePathOrder.h"

#include "Citation/YearText.h"
#include "Inventory/BibliographicDuplicateGrouper.h"
#include "Inventory/DisjointSets.h"

#include <algorithm>
#include <map>
#include <optional>

namespace quillbrae {
namespace {

using Documents = DuplicateGrouping::Documents;

// Groups are named and ordered by comparing this text, so every id is written without braces and
// in the same case.
QString groupIDText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Any match reason other than the three identifiers, including ones not listed here, counts as the
// weakest reason.
DuplicateReason bibliographicReason(const std::string& matchReason)
{
    if (matchReason == "doi")
        return DuplicateReason::sameDOI;
    if (matchReason == "arxiv")
        return DuplicateReason::sameArxivID;
    if (matchReason == "isbn")
        return DuplicateReason::sameISBN;
    return DuplicateReason::matchingTitleAndAuthor;
}

// Each path key is built once per document, not once per comparison. stable_sort keeps equal keys
// in their input order, and the pointers are moved out and back into the same vector in path
// order.
void sortByRelativePath(Documents& documents)
{
    std::vector<std::pair<RelativePathSortKey, std::shared_ptr<DocumentEntity>>> keyed;
    keyed.reserve(documents.size());
    for (auto& document : documents)
        keyed.emplace_back(RelativePathSortKey(document->relativePath()), std::move(document));
    std::ranges::stable_sort(keyed, [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        documents[i] = std::move(keyed[i].second);
}

// Sets of candidates with the strongest reason of the links made inside each, kept at its root.
class LinkedCandidates {
public:
    explicit LinkedCandidates(std::size_t count) : sets_(count), reasons_(count) { }

    // The new reason is raised to the strongest already recorded at either root and stored at the
    // smaller root. For example, linking a sameISBN pair into a set recorded as identicalFile
    // keeps identicalFile.
    void link(std::size_t lhs, std::size_t rhs, DuplicateReason reason)
    {
        const std::size_t lhsRoot = sets_.root(lhs);
        const std::size_t rhsRoot = sets_.root(rhs);
        const std::size_t kept = std::min(lhsRoot, rhsRoot);
        const std::size_t attached = std::max(lhsRoot, rhsRoot);
        // A root whose set is still a single candidate has no reason yet.
        for (const std::optional<DuplicateReason>& recorded : {reasons_[kept], reasons_[attached]})
            if (recorded)
                reason = std::max(reason, *recorded);
        sets_.join(kept, attached);
        reasons_[kept] = reason;
    }

    DisjointSets& sets() { return sets_; }
    // Dereferences without a check, so it may only be asked of an index where link has stored a
    // reason.
    DuplicateReason reasonOf(std::size_t root) const { return *reasons_[root]; }

private:
    DisjointSets sets_;
    std::vector<std::optional<DuplicateReason>> reasons_;
};

// Verified gives 2, accepted gives 1, and anything else gives 0; a higher number ranks first.
int rank(const DocumentEntity& document)
{
    if (document.isVerified())
        return 2;
    return document.isAccepted() ? 1 : 0;
}

std::optional<std::int64_t> yearOf(const DocumentEntity& document)
{
    if (!document.extractedYear())
        return std::nullopt;
    return parseYearText(document.extractedYear()->toStdString());
}

// Compares rank, then the later year, then the smaller path key. Two documents equal on all three
// compare false both ways, so bestCopy keeps the earlier one.
bool ranksBefore(const DocumentEntity& lhs, const DocumentEntity& rhs)
{
    if (rank(lhs) != rank(rhs))
        return rank(lhs) > rank(rhs);
    // No year sorts below every year.
    if (yearOf(lhs) != yearOf(rhs))
        return yearOf(lhs) > yearOf(rhs);
    return RelativePathSortKey(lhs.relativePath()) < RelativePathSortKey(rhs.relativePath());
}

} // namespace

std::vector<DuplicateGroupModel> DuplicateGrouping::groups(const Documents& documents)
{
    Documents candidates;
    std::ranges::copy_if(documents, std::back_inserter(candidates),
                         [](const auto& document) { return !document->excludedFromLibrary(); });
    // Fewer than two candidates cannot form a group.
    if (candidates.size() < 2)
        return {};
    // Sorting first makes candidate indices, and so each group's member order, follow relative
    // paths.
    sortByRelativePath(candidates);

    LinkedCandidates linked(candidates.size());
    std::map<QString, std::vector<std::size_t>> byContent;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        byContent[candidates[i]->sha256()].push_back(i);
    // Linking every other index of a hash bucket to its first joins the whole bucket; for example,
    // a bucket of three takes two links.
    for (const auto& [hash, numbers] : byContent)
        for (std::size_t other = 1; other < numbers.size(); ++other)
            linked.link(numbers.front(), numbers[other], DuplicateReason::identicalFile);

    std::vector<BibliographicItem> items;
    std::map<UUID, std::size_t> numberOfID;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        items.push_back(bibliographicItem(bibliographyOf(*candidates[i])));
        // Maps the grouper's ids back to candidate indices. emplace keeps the first index if an id
        // repeats.
        numberOfID.emplace(items.back().id, i);
    }
    for (const BibliographicGroup& group : BibliographicDuplicateGrouper::group(items)) {
        std::vector<std::size_t> numbers;
        for (const UUID& id : group.memberIDs)
            if (const auto found = numberOfID.find(id); found != numberOfID.end())
                numbers.push_back(found->second);
        // A bibliographic match may join sets already linked by hash; link keeps the stronger
        // reason, so identicalFile is never lowered.
        for (std::size_t other = 1; other < numbers.size(); ++other)
            linked.link(numbers.front(), numbers[other], bibliographicReason(group.matchReason));
    }

    std::vector<DuplicateGroupModel> result;
    for (const std::vector<std::size_t>& set : linked.sets().setsOfSeveral()) {
        DuplicateGroupModel group{.id = {}, .reason = linked.reasonOf(set.front()), .members = {}};
        for (const std::size_t number : set) {
            group.members.push_back(candidates[number]);
            const QString id = groupIDText(candidates[number]->id());
            // The group id is the smallest member id text, kept as members are added; an empty id
            // means none has been taken yet.
            if (group.id.isEmpty() || id < group.id)
                group.id = id;
        }
        result.push_back(std::move(group));
    }
    // The sort is by group id, so the list order is independent of the order in which sets were
    // formed.
    std::ranges::sort(result, [](const auto& lhs, const auto& rhs) { return lhs.id < rhs.id; });
    return result;
}

std::shared_ptr<DocumentEntity> DuplicateGrouping::bestCopy(const Documents& documents)
{
    std::shared_ptr<DocumentEntity> best;
    // best is replaced only by a document that ranks strictly before it, so among equals the first
    // stays. An empty list returns null.
    for (const auto& document : documents)
        if (!best || ranksBefore(*document, *best))
            best = document;
    return best;
}

QString DuplicateGrouping::reasonText(DuplicateReason reason)
{
    // matchingTitleAndAuthor breaks to the final return, which also answers any value outside the
    // listed cases.
    switch (reason) {
    case DuplicateReason::identicalFile:
        return tr("identical file");
    case DuplicateReason::sameDOI:
        return tr("same DOI");
    case DuplicateReason::sameArxivID:
        return tr("same arXiv id");
    case DuplicateReason::sameISBN:
        return tr("same ISBN");
    case DuplicateReason::matchingTitleAndAuthor:
        break;
    }
    return tr("matching title and author");
}

} // namespace quillbrae
