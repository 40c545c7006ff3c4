#include "Inventory/BibliographicDuplicateGrouper.h"
#include "Inventory/ExactDuplicateGrouper.h"

#include "TestIDs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::testID;

DocumentDescriptor document(std::uint8_t n, std::string sha256)
{
    return {testID(n),        "file" + std::to_string(n) + ".pdf", "com.adobe.pdf", DocumentCategory::pdf, 1,
            std::move(sha256)};
}

TEST(ExactDuplicateGrouper, GroupsSharedNonEmptyHashes)
{
    const std::vector<DocumentDescriptor> documents{
        document(5, "bbbb"), document(3, "aaaa"), document(9, "bbbb"), document(1, "bbbb"),
        document(2, "cccc"), document(7, ""),     document(8, ""),     document(4, "aaaa"),
    };
    const InventorySnapshot snapshot = ExactDuplicateGrouper::group(documents);
    EXPECT_EQ(snapshot.documents, documents);
    const std::vector<ExactDuplicateGroup> expected{
        {"aaaa", {testID(3), testID(4)}},
        {"bbbb", {testID(1), testID(5), testID(9)}},
    };
    EXPECT_EQ(snapshot.exactDuplicateGroups, expected);
    EXPECT_TRUE(ExactDuplicateGrouper::group({}).exactDuplicateGroups.empty());
}

BibliographicItem item(std::uint8_t n)
{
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

std::string numberedWords(int count)
{
    std::string words;
    for (int n = 1; n <= count; ++n)
        words += (n > 1 ? " w" : "w") + std::to_string(n);
    return words;
}

const GroupCase kGroupCases[] = {
    {"none", {}, {}},
    {"one item", {withDOI(1, "10.1/x")}, {}},
    {"DOIs differing in case", {withDOI(2, "10.1/ABC"), withDOI(1, "10.1/abc")}, {{{1, 2}, "doi"}}},
    {"arXiv ids differing in case", {withArxiv(1, "2101.00001V1"), withArxiv(2, "2101.00001v1")}, {}},
    {"equal arXiv ids", {withArxiv(1, "2101.00001"), withArxiv(2, "2101.00001")}, {{{1, 2}, "arxiv"}}},
    {"ISBNs with and without hyphens", {withISBN(1, "978-3-16-148410-0"), withISBN(2, "9783161484100")}, {}},
    {"different DOIs, same ISBN",
     {[] {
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
          auto b = withMetadata(2, "Title", "Smith", 2020);
          b.doi = "10.1/x";
          return b;
      }(),
      withDOI(3, "10.1/X")},
     {{{1, 2, 3}, "doi"}}},
    {"a stronger match inside one set does not raise it",
     {withMetadata(1, "Title", "Smith", 2020),
      [] {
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
            expected.push_back({members.front().uuidString(), members, std::string{reason}});
        }
        EXPECT_EQ(BibliographicDuplicateGrouper::group(c.items), expected) << c.name;
    }
}

} // namespace
} // namespace quillbrae
