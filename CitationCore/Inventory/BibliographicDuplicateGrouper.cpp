#include "Inventory/BibliographicDuplicateGrouper.h"

#include "Catalogs/TextSimilarity.h"
#include "Inventory/DisjointSets.h"
#include "Platform/Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbrae::BibliographicDuplicateGrouper {
namespace {

// In increasing strength: a group keeps the strongest reason that joined two of its sets.
enum class MatchReason { metadata = 1, isbn, arxiv, doi };

std::string_view reasonText(MatchReason reason)
{
    switch (reason) {
    case MatchReason::doi:
        return "doi";
    case MatchReason::arxiv:
        return "arxiv";
    case MatchReason::isbn:
        return "isbn";
    case MatchReason::metadata:
        return "metadata";
    }
    return {};
}

constexpr double kTitleSimilarityThreshold = 0.85;

// One item with the keys of its comparisons worked out once rather than once per pair; absent
// where the item has nothing to match by.
struct Keys {
    const BibliographicItem* item;
    std::optional<std::string> doi;
    std::optional<std::string> family;
    bool hasTitle;
};

std::optional<std::string> nonEmpty(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

Keys keys(const BibliographicItem& item)
{
    const auto doi = nonEmpty(item.doi);
    auto family = item.firstAuthorFamily ? nonEmpty(TextSimilarity::normalize(*item.firstAuthorFamily)) : std::nullopt;
    const bool hasTitle = item.title && !TextSimilarity::normalize(*item.title).empty();
    return {&item, doi ? std::optional{lowercased(*doi)} : std::nullopt, std::move(family), hasTitle};
}

bool equalAndPresent(const std::optional<std::string>& lhs, const std::optional<std::string>& rhs)
{
    return lhs && rhs && !lhs->empty() && *lhs == *rhs;
}

std::optional<MatchReason> matchReason(const Keys& lhs, const Keys& rhs)
{
    if (equalAndPresent(lhs.doi, rhs.doi))
        return MatchReason::doi;
    if (equalAndPresent(lhs.item->arxiv, rhs.item->arxiv))
        return MatchReason::arxiv;
    if (equalAndPresent(lhs.item->isbn, rhs.item->isbn))
        return MatchReason::isbn;
    // The cheap tests first: the title comparison is the costly one.
    if (lhs.item->year && rhs.item->year && *lhs.item->year == *rhs.item->year
        && equalAndPresent(lhs.family, rhs.family) && lhs.hasTitle && rhs.hasTitle
        && TextSimilarity::titleSimilarity(*lhs.item->title, *rhs.item->title) >= kTitleSimilarityThreshold)
        return MatchReason::metadata;
    return std::nullopt;
}

} // namespace

std::vector<BibliographicGroup> group(const std::vector<BibliographicItem>& items)
{
    std::vector<Keys> sorted;
    sorted.reserve(items.size());
    for (const BibliographicItem& item : items)
        sorted.push_back(keys(item));
    // Identifiers order as their canonical texts do.
    std::ranges::stable_sort(sorted, {}, [](const Keys& keys) { return keys.item->id; });

    DisjointSets sets(sorted.size());
    // The reason recorded for each root: the strongest of the matches that joined its set.
    std::vector<std::optional<MatchReason>> reasons(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            const auto reason = matchReason(sorted[i], sorted[j]);
            if (!reason)
                continue;
            if (const auto roots = sets.join(i, j)) {
                auto& kept = reasons[roots->first];
                kept = std::max({kept.value_or(*reason), reasons[roots->second].value_or(*reason), *reason});
            }
        }
    }

    std::vector<BibliographicGroup> groups;
    for (const std::vector<std::size_t>& members : sets.setsOfSeveral()) {
        const MatchReason reason = reasons[members.front()].value_or(MatchReason::metadata);
        BibliographicGroup group{sorted[members.front()].item->id.uuidString(), {}, std::string{reasonText(reason)}};
        for (const std::size_t position : members)
            group.memberIDs.push_back(sorted[position].item->id);
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace quillbrae::BibliographicDuplicateGrouper
