/*
 * Tests both duplicate groupers: the exact one on shared nonempty hashes, and the bibliographic
 * one on a table of cases and on random items. For the random items, groupComparingEveryPair
 * rebuilds the grouping from its rules by sorting by id, comparing every pair and joining matches
 * through DisjointSets. The grouper must give the same groups and reasons. The model is also run
 * with its pairs reversed, to count the rounds where pair order changes a group's reason.
 */
#include "Inventory/BibliographicDuplicateGrouper.h"
#include "Inventory/ExactDuplicateGrouper.h"

#include "Catalogs/TextSimilarity.h"
#include "Inventory/DisjointSets.h"
#include "Platform/Text.h"
#include "TestIDs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::testID;

// Every field but the id, name and hash is fixed, so only the hash can decide grouping; n gives
// both the id and the file name.
DocumentDescriptor document(std::uint8_t n, std::string sha256)
{
    return {testID(n),        "file" + std::to_string(n) + ".pdf", "com.adobe.pdf", DocumentCategory::pdf, 1,
            std::move(sha256)};
}

TEST(ExactDuplicateGrouper, GroupsSharedNonEmptyHashes)
{
    // Items come out of id order, with a lone hash "cccc" and two empty hashes, so the test sees
    // member and group ordering and sees that neither a single nor an empty hash forms a group.
    const std::vector<DocumentDescriptor> documents{
        document(5, "bbbb"), document(3, "aaaa"), document(9, "bbbb"), document(1, "bbbb"),
        document(2, "cccc"), document(7, ""),     document(8, ""),     document(4, "aaaa"),
    };
    const InventorySnapshot snapshot = ExactDuplicateGrouper::group(documents);
    // The snapshot must carry the input unchanged and in its given order.
    EXPECT_EQ(snapshot.documents, documents);
    // The members are listed by number, which relies on testID ids ordering as their numbers do.
    const std::vector<ExactDuplicateGroup> expected{
        {"aaaa", {testID(3), testID(4)}},
        {"bbbb", {testID(1), testID(5), testID(9)}},
    };
    EXPECT_EQ(snapshot.exactDuplicateGroups, expected);
    // An empty input gives no groups.
    EXPECT_TRUE(ExactDuplicateGrouper::group({}).exactDuplicateGroups.empty());
}

BibliographicItem item(std::uint8_t n)
{
    // Every optional field is absent, so each helper below sets only what its case needs.
    return {testID(n), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

BibliographicItem withDOI(std::uint8_t n, std::string doi)
{
    auto result = item(n);
    result.doi = std::move(doi);
    return result;
}

BibliographicItem withArxiv(std::uint8_t n, std::string arxiv)
{
    auto result = item(n);
    result.arxiv = std::move(arxiv);
    return result;
}

BibliographicItem withISBN(std::uint8_t n, std::string isbn)
{
    auto result = item(n);
    result.isbn = std::move(isbn);
    return result;
}

BibliographicItem withMetadata(std::uint8_t n, std::optional<std::string> title, std::optional<std::string> family,
                               std::optional<std::int64_t> year)
{
    auto result = item(n);
    result.title = std::move(title);
    result.firstAuthorFamily = std::move(family);
    result.year = year;
    return result;
}

struct GroupCase {
    std::string_view name;
    std::vector<BibliographicItem> items;
    // Per group: the member numbers and the reason.
    std::vector<std::pair<std::vector<std::uint8_t>, std::string_view>> expected;
};

// "a b c d e f" against "a b c d e f g" shares 6 of 7 words (0.857); against "a b c d e f g h"
// 6 of 8 (0.75). "a b c d e f g h i j k l m n o p q" against "... q r s t" shares 17 of 20 (0.85).
// The words "w1" to "w28" against "w1" to "w33" share 28 of 33 (0.848), just below.
const std::string kSeventeen = "a b c d e f g h i j k l m n o p q";

// Gives "w1 w2 w3" for 3: distinct words joined by single spaces.
std::string numberedWords(int count)
{
    std::string words;
    for (int n = 1; n <= count; ++n)
        words += (n > 1 ? " w" : "w") + std::to_string(n);
    return words;
}

// Expected members are listed by number, which is id order; the last case gives items in another
// order to check that the output does not follow input order.
const GroupCase kGroupCases[] = {
    {"none", {}, {}},
    {"one item", {withDOI(1, "10.1/x")}, {}},
    {"DOIs differing in case", {withDOI(2, "10.1/ABC"), withDOI(1, "10.1/abc")}, {{{1, 2}, "doi"}}},
    {"arXiv ids differing in case", {withArxiv(1, "2101.00001V1"), withArxiv(2, "2101.00001v1")}, {}},
    {"equal arXiv ids", {withArxiv(1, "2101.00001"), withArxiv(2, "2101.00001")}, {{{1, 2}, "arxiv"}}},
    {"ISBNs with and without hyphens", {withISBN(1, "978-3-16-148410-0"), withISBN(2, "9783161484100")}, {}},
    {"different DOIs, same ISBN",
     {[] {
          // The DOIs differ, there is no arXiv id, and then the equal ISBNs join the two, so the
          // reason is isbn even though both carry a DOI.
          auto a = withDOI(1, "10.1/a");
          a.isbn = "123";
          return a;
      }(),
      [] {
          auto b = withDOI(2, "10.1/b");
          b.isbn = "123";
          return b;
      }()},
     {{{1, 2}, "isbn"}}},
    {"empty identifiers match nothing",
     {withDOI(1, ""), withDOI(2, ""), withArxiv(3, ""), withArxiv(4, ""), withISBN(5, ""), withISBN(6, "")},
     {}},
    {"titles at 0.857",
     {withMetadata(1, "a b c d e f", "Smith", 2020), withMetadata(2, "a b c d e f g", "Smith", 2020)},
     {{{1, 2}, "metadata"}}},
    {"titles at exactly 0.85",
     {withMetadata(1, kSeventeen, "Smith", 2020), withMetadata(2, kSeventeen + " r s t", "Smith", 2020)},
     {{{1, 2}, "metadata"}}},
    {"titles just below 0.85",
     {withMetadata(1, numberedWords(28), "Smith", 2020), withMetadata(2, numberedWords(33), "Smith", 2020)},
     {}},
    {"titles at 0.75",
     {withMetadata(1, "a b c d e f", "Smith", 2020), withMetadata(2, "a b c d e f g h", "Smith", 2020)},
     {}},
    {"missing year", {withMetadata(1, "Title", "Smith", 2020), withMetadata(2, "Title", "Smith", std::nullopt)}, {}},
    {"different years", {withMetadata(1, "Title", "Smith", 2020), withMetadata(2, "Title", "Smith", 2021)}, {}},
    {"umlaut folded and lower case",
     {withMetadata(1, "Title", "M\u00FCller", 2020), withMetadata(2, "title", "muller", 2020)},
     {{{1, 2}, "metadata"}}},
    {"apostrophe is a separator",
     {withMetadata(1, "Title", "O'Brien", 2020), withMetadata(2, "Title", "OBrien", 2020)},
     {}},
    {"titles without words match nothing",
     {withMetadata(1, "", "Smith", 2020), withMetadata(2, "?!", "Smith", 2020),
      withMetadata(3, std::nullopt, "Smith", 2020)},
     {}},
    {"family names without letters match nothing",
     {withMetadata(1, "Title", "", 2020), withMetadata(2, "Title", "--", 2020)},
     {}},
    {"chain raises the reason",
     {withMetadata(1, "Title", "Smith", 2020),
      [] {
          // Item 2 joins item 1 by metadata, then item 3 by DOI with case ignored; that join
          // attaches another root, so the kept root's reason rises from metadata to doi.
          auto b = withMetadata(2, "Title", "Smith", 2020);
          b.doi = "10.1/x";
          return b;
      }(),
      withDOI(3, "10.1/X")},
     {{{1, 2, 3}, "doi"}}},
    {"a stronger match inside one set does not raise it",
     {withMetadata(1, "Title", "Smith", 2020),
      [] {
          // Pairs (1,2) and (1,3) put all three in one set by metadata before (2,3) is compared;
          // its DOI match then finds one set and records nothing.
          auto b = withMetadata(2, "Title", "Smith", 2020);
          b.doi = "10.1/x";
          return b;
      }(),
      [] {
          auto c = withMetadata(3, "Title", "Smith", 2020);
          c.doi = "10.1/x";
          return c;
      }()},
     {{{1, 2, 3}, "metadata"}}},
    {"two groups in id order, items given in another order",
     {withDOI(9, "10.1/b"), withDOI(4, "10.1/a"), withDOI(3, "10.1/b"), withDOI(7, "10.1/a"), withDOI(5, "10.1/c")},
     {{{3, 9}, "doi"}, {{4, 7}, "doi"}}},
};

TEST(BibliographicDuplicateGrouper, GroupsByIdentifiersAndMetadata)
{
    for (const auto& c : kGroupCases) {
        std::vector<BibliographicGroup> expected;
        for (const auto& [numbers, reason] : c.expected) {
            std::vector<UUID> members;
            for (const auto n : numbers)
                members.push_back(testID(n));
            // The group id is the canonical text of its first member's id, as the grouper gives
            // it.
            expected.push_back({members.front().uuidString(), members, std::string{reason}});
        }
        EXPECT_EQ(BibliographicDuplicateGrouper::group(c.items), expected) << c.name;
    }
}

enum class PairOrder { forward, backward };

// The grouping by its rules alone: every pair compared, after ordering by id, by first position
// and then second. Which reason a group keeps depends on that order (a match inside one set records
// nothing), so the grouper must take the pairs it compares in the same order; the walk backward
// (from the last pair to the first) shows that a test's inputs reach cases where it matters.
std::vector<BibliographicGroup> groupComparingEveryPair(std::vector<BibliographicItem> items,
                                                        PairOrder order = PairOrder::forward)
{
    // In increasing strength.
    const std::vector<std::string> reasonNames{"metadata", "isbn", "arxiv", "doi"};
    // An absent or empty identifier is never present, so it matches nothing.
    const auto present = [](const std::optional<std::string>& text) { return text && !text->empty(); };
    const auto reason = [&](const BibliographicItem& lhs, const BibliographicItem& rhs) -> std::optional<std::size_t> {
        // DOIs compare lower-cased; arXiv ids and ISBNs compare exactly as given, as the case
        // table expects.
        if (present(lhs.doi) && present(rhs.doi) && lowercased(*lhs.doi) == lowercased(*rhs.doi))
            return 3;
        // With lhs present, equality of the optionals means rhs holds the same nonempty text.
        if (present(lhs.arxiv) && lhs.arxiv == rhs.arxiv)
            return 2;
        if (present(lhs.isbn) && lhs.isbn == rhs.isbn)
            return 1;
        // Metadata needs an equal year on both sides and all four texts present.
        if (lhs.year && lhs.year == rhs.year && lhs.firstAuthorFamily && rhs.firstAuthorFamily && lhs.title
            && rhs.title) {
            const std::string family = TextSimilarity::normalize(*lhs.firstAuthorFamily);
            // A family name that normalizes to nothing, such as "--", matches nobody. The title
            // threshold is inclusive, so 17 of 20 words still matches.
            if (!family.empty() && family == TextSimilarity::normalize(*rhs.firstAuthorFamily)
                && TextSimilarity::titleSimilarity(*lhs.title, *rhs.title) >= 0.85)
                return 0;
        }
        return std::nullopt;
    };

    // A stable sort by id fixes the order that results follow; positions from here on index this
    // sorted vector.
    std::ranges::stable_sort(items, {}, &BibliographicItem::id);
    DisjointSets sets(items.size());
    // Per root: the index into reasonNames of the strongest reason recorded for that set, absent
    // until a join.
    std::vector<std::optional<std::size_t>> reasons(items.size());
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j)
            pairs.emplace_back(i, j);
    }
    // Reversing walks from the last pair to the first; it is used only to see whether the order
    // changes results.
    if (order == PairOrder::backward)
        std::ranges::reverse(pairs);
    for (const auto& [i, j] : pairs) {
        const auto found = reason(items[i], items[j]);
        if (!found)
            continue;
        // Only a join that merges two sets records anything. The kept root takes the strongest of
        // both sets' reasons and this match; an unset side counts as the match itself. Metadata
        // joined with an unset singleton by DOI gives doi.
        if (const auto roots = sets.join(i, j)) {
            reasons[roots->first] =
                std::max({reasons[roots->first].value_or(*found), reasons[roots->second].value_or(*found), *found});
        }
    }
    std::vector<BibliographicGroup> groups;
    for (const std::vector<std::size_t>& members : sets.setsOfSeveral()) {
        // Every set of several came from at least one join, and its front is its smallest position
        // and so its root, which therefore holds a reason.
        BibliographicGroup group{items[members.front()].id.uuidString(), {}, reasonNames[*reasons[members.front()]]};
        for (const std::size_t position : members)
            group.memberIDs.push_back(items[position].id);
        groups.push_back(std::move(group));
    }
    return groups;
}

// Random items around a few works each: an item takes each of its work's identifiers in one of two
// values (a DOI also in either letter case), or leaves it out or empty, and its family name, year
// and title in varying spellings or not at all; so that small groups form through every reason.
std::vector<BibliographicItem> randomItems(std::mt19937& random)
{
    // True for about one call in inEvery.
    const auto chance = [&](int inEvery) { return random() % static_cast<unsigned>(inEvery) == 0; };
    const auto pick = [&](const auto& pool) { return pool[random() % pool.size()]; };
    using Text = std::optional<std::string>;
    // Present in one item in `inEvery`.
    const auto identifier = [&](int inEvery, const std::string& work, const std::vector<std::string>& values) -> Text {
        if (!chance(inEvery))
            return std::nullopt;
        // One present identifier in eight is empty, to exercise the rule that an empty identifier
        // matches nothing.
        return chance(8) ? "" : work + pick(values);
    };
    // Absent, letterless and three spellings expected to normalize alike, so metadata matches both
    // form and fail.
    const std::vector<Text> families{std::nullopt, "--", "M\u00FCller", "muller", "MULLER"};
    const std::vector<Text> titles{std::nullopt, "?!", "Deep graph learning", "deep GRAPH learning.",
                                   "Deep graph learning theory"};

    // Gives 6 to 35 items, numbered from 1 and shuffled so that the input order differs from the
    // id order.
    std::vector<std::uint8_t> numbers(6 + random() % 30);
    std::iota(numbers.begin(), numbers.end(), std::uint8_t{1});
    std::ranges::shuffle(numbers, random);
    // About one work per four items, so works repeat and groups form; 13 items give 4 works.
    const std::size_t works = 1 + numbers.size() / 4;
    std::vector<BibliographicItem> items;
    for (const std::uint8_t n : numbers) {
        const std::string work = std::to_string(random() % works);
        BibliographicItem item = withMetadata(n, pick(titles), pick(families), std::nullopt);
        // Three items in four get a year taken from their work, and one in six of those is moved
        // one year later.
        if (!chance(4))
            item.year = 2000 + std::stoll(work) + (chance(6) ? 1 : 0);
        // Appending the work number keeps titles of different works apart, while "?!" stays
        // without words.
        if (item.title && *item.title != "?!")
            item.title = *item.title + " " + work;
        // "a" and "A" give DOIs that differ only in case, while "b" gives another DOI of the same
        // work.
        item.doi = identifier(4, "10.1/" + work, {"a", "A", "b"});
        item.arxiv = identifier(3, "2101." + work, {"", "v1"});
        item.isbn = identifier(2, "978" + work, {"0", "1"});
        items.push_back(std::move(item));
    }
    return items;
}

TEST(BibliographicDuplicateGrouper, GivesTheGroupsOfComparingEveryPair)
{
    // A fixed seed makes every run draw the same 300 rounds, so a failure reproduces by its round
    // number.
    std::mt19937 random(20240613);
    int roundsWhereOrderMatters = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<BibliographicItem> items = randomItems(random);
        const auto expected = groupComparingEveryPair(items);
        // ASSERT stops at the first round that differs, since later rounds would add little.
        ASSERT_EQ(BibliographicDuplicateGrouper::group(items), expected) << "round " << round;
        if (groupComparingEveryPair(items, PairOrder::backward) != expected)
            ++roundsWhereOrderMatters;
    }
    // Requires at least 10 of the 300 rounds to change under the backward walk.
    EXPECT_GE(roundsWhereOrderMatters, 10);
}

} // namespace
} // namespace quillbrae
