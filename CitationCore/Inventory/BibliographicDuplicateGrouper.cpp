#include "Inventory/BibliographicDuplicateGrouper.h"

#include "Catalogs/TextSimilarity.h"
#include "Inventory/DisjointSets.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
// (or, for the title, without words) where the item has nothing to match by.
struct Keys {
    const BibliographicItem* item;
    std::optional<std::string> doi;
    std::optional<std::string> family;
    std::vector<std::string> titleWords;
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
    return {&item, doi ? std::optional{lowercased(*doi)} : std::nullopt, std::move(family),
            item.title ? TextSimilarity::titleWords(*item.title) : std::vector<std::string>{}};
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
        && equalAndPresent(lhs.family, rhs.family)
        && TextSimilarity::titleSimilarity(lhs.titleWords, rhs.titleWords) >= kTitleSimilarityThreshold)
        return MatchReason::metadata;
    return std::nullopt;
}

// The positions that share one key, in increasing order: only pairs within such a list can match,
// since every reason needs an equal DOI, arXiv identifier, ISBN, or year and family name.
class SharedKeys {
public:
    explicit SharedKeys(const std::vector<Keys>& sorted)
    {
        for (std::size_t position = 0; position < sorted.size(); ++position) {
            const Keys& keys = sorted[position];
            add(keys.doi, doi_, position);
            add(nonEmpty(keys.item->arxiv), arxiv_, position);
            add(nonEmpty(keys.item->isbn), isbn_, position);
            if (keys.item->year && keys.family)
                metadata_[{*keys.item->year, *keys.family}].push_back(position);
        }
    }

    // The positions after `position` that share a key with it, each once, in increasing order.
    std::vector<std::size_t> laterPartners(const Keys& keys, std::size_t position) const
    {
        std::vector<std::size_t> partners;
        // Every list holds `position` itself, since its keys were added.
        const auto addLater = [&](const Positions& sharing) {
            partners.insert(partners.end(), std::ranges::upper_bound(sharing, position), sharing.end());
        };
        if (keys.doi)
            addLater(doi_.at(*keys.doi));
        if (const auto arxiv = nonEmpty(keys.item->arxiv))
            addLater(arxiv_.at(*arxiv));
        if (const auto isbn = nonEmpty(keys.item->isbn))
            addLater(isbn_.at(*isbn));
        if (keys.item->year && keys.family)
            addLater(metadata_.at({*keys.item->year, *keys.family}));
        std::ranges::sort(partners);
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        return partners;
    }

private:
    using Positions = std::vector<std::size_t>;

    static void add(const std::optional<std::string>& key, std::unordered_map<std::string, Positions>& index,
                    std::size_t position)
    {
        if (key)
            index[*key].push_back(position);
    }

    std::unordered_map<std::string, Positions> doi_;
    std::unordered_map<std::string, Positions> arxiv_;
    std::unordered_map<std::string, Positions> isbn_;
    std::map<std::pair<std::int64_t, std::string>, Positions> metadata_;
};

} // namespace

std::vector<BibliographicGroup> group(const std::vector<BibliographicItem>& items)
{
    std::vector<const BibliographicItem*> byID;
    byID.reserve(items.size());
    for (const BibliographicItem& item : items)
        byID.push_back(&item);
    // Identifiers order as their canonical texts do.
    std::ranges::stable_sort(byID, {}, [](const BibliographicItem* item) { return item->id; });
    // Normalising names and titles is most of the work left once only pairs sharing a key are
    // compared, and each item's is its own.
    const std::vector<Keys> sorted =
        concurrentMap(byID, ConcurrencyLimit::forCPUWork(), [](const BibliographicItem* item) { return keys(*item); });

    const SharedKeys shared(sorted);
    DisjointSets sets(sorted.size());
    // The reason recorded for each root: the strongest of the matches that joined its set. A match
    // inside one set records nothing, so the pairs are taken in the order of a walk over every
    // pair (by first position, then second), which the result depends on.
    std::vector<std::optional<MatchReason>> reasons(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (const std::size_t j : shared.laterPartners(sorted[i], i)) {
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
