/*
 * Checks the rename planner against an in-memory folder that records each existence query: which
 * items get entries, how names follow the template, how clashes are numbered in identifier order
 * and compared case-insensitively per folder, when existing names are skipped or kept, and where
 * the numbering stops.
 */
#include "FileOperations/RenamePlanner.h"

#include "TestIDs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillbrae {
namespace {

using testing::testID;

RenameItem renameItem(int n, std::string path, std::optional<std::string> title,
                      std::optional<std::string> author = std::nullopt, std::optional<std::int64_t> year = std::nullopt)
{
    // The parameters take the title before the author, but the braces list the author first, so
    // the arguments are reordered here to match the aggregate.
    return {testID(n), std::move(path), std::move(author), std::move(title), year};
}

// An existence test over a fixed set of paths that records what it was asked.
struct Folder {
    std::set<std::string> paths;
    std::vector<std::string> asked;

    // The lambda captures this, so the Folder must stay where it is while the plan runs; a copy of
    // the Folder would still record into the original.
    std::function<bool(const std::string&)> fileExists()
    {
        return [this](const std::string& path) {
            asked.push_back(path);
            return paths.contains(path);
        };
    }
};

TEST(RenamePlanner, AnEmptyListAsksNothing)
{
    Folder folder;
    EXPECT_TRUE(RenamePlanner::plan({}, NamingTemplate::authorTitleYear, folder.fileExists()).empty());
    EXPECT_TRUE(folder.asked.empty());
}

TEST(RenamePlanner, NamesAfterTheTemplateInTheItemsOwnFolder)
{
    Folder folder;
    const auto plan =
        RenamePlanner::plan({renameItem(1, "a/b/scan.pdf", "Deep: Learning?", "Jane Smith and John Doe", 2019),
                             renameItem(2, "top.PDF", "  Deep Learning\n")},
                            NamingTemplate::authorTitleYear, folder.fileExists());
    // Expected: punctuation is dropped from the title, the two family names are joined by an
    // ampersand, the year goes in parentheses, surrounding whitespace is trimmed, and the
    // extension keeps its case.
    EXPECT_EQ(plan,
              (std::vector<PlannedRename>{{testID(1), "a/b/scan.pdf", "a/b/Smith & Doe – Deep Learning (2019).pdf"},
                                          {testID(2), "top.PDF", "Deep Learning.PDF"}}));
}

TEST(RenamePlanner, ItemsWithoutATitleGetNoEntryAndTakeNoName)
{
    Folder folder;
    const auto plan = RenamePlanner::plan(
        {renameItem(1, "a.pdf", std::nullopt), renameItem(2, "b.pdf", " \n\t"), renameItem(3, "c.pdf", "Title")},
        NamingTemplate::authorTitleYear, folder.fileExists());
    // A title of only whitespace counts as none, and item 3 still gets the plain name, so items
    // that are skipped reserve no name.
    EXPECT_EQ(plan, (std::vector<PlannedRename>{{testID(3), "c.pdf", "Title.pdf"}}));
}

TEST(RenamePlanner, EqualNamesAreNumberedInIdentifierOrderAndCompareIgnoringCase)
{
    Folder folder;
    const auto plan = RenamePlanner::plan({renameItem(3, "x/c.pdf", "TITLE"), renameItem(1, "x/a.pdf", "Title"),
                                           renameItem(2, "x/b.pdf", "title"), renameItem(4, "y/d.pdf", "Title")},
                                          NamingTemplate::authorTitleYear, folder.fileExists());
    // The input order is 3, 1, 2, 4, but numbering follows the identifiers: 1 keeps the plain
    // name, and 2 and 3 get (2) and (3) while each keeps its own title case. Folder y/ is
    // separate, so 4 starts plain again.
    EXPECT_EQ(plan,
              (std::vector<PlannedRename>{{testID(1), "x/a.pdf", "x/Title.pdf"},
                                          {testID(2), "x/b.pdf", "x/title (2).pdf"},
                                          {testID(3), "x/c.pdf", "x/TITLE (3).pdf"},
                                          {testID(4), "y/d.pdf", "y/Title.pdf"}}));
}

TEST(RenamePlanner, SkipsNamesThatExistAndKeepsNamesThatFit)
{
    Folder folder{.paths = {"Title.pdf", "Other.pdf"}};
    // Title (2).pdf is not among the folder's paths and is held only through item 1's path. Item 4
    // finds Title.pdf existing and Title (2).pdf held, so it reaches Title (3).pdf.
    const auto plan = RenamePlanner::plan({renameItem(1, "Title (2).pdf", "Title"), renameItem(2, "Other.pdf", "Other"),
                                           renameItem(3, "z.pdf", "Other"), renameItem(4, "q.pdf", "Title")},
                                          NamingTemplate::authorTitleYear, folder.fileExists());
    // 1 already carries the numbered name, 2 its name; both names stay taken.
    EXPECT_EQ(
        plan,
        (std::vector<PlannedRename>{{testID(3), "z.pdf", "Other (2).pdf"}, {testID(4), "q.pdf", "Title (3).pdf"}}));
}

TEST(RenamePlanner, ACaseOnlyChangeIsPlannedEvenWhenTheNameAnswersAsExisting)
{
    Folder folder{.paths = {"sub/Title.pdf", "sub/title.pdf"}};
    const auto plan = RenamePlanner::plan({renameItem(1, "sub/title.pdf", "Title")}, NamingTemplate::authorTitleYear,
                                          folder.fileExists());
    // Both spellings answer as existing, yet the change to the new case is still planned.
    ASSERT_EQ(plan, (std::vector<PlannedRename>{{testID(1), "sub/title.pdf", "sub/Title.pdf"}}));
    EXPECT_TRUE(plan.front().isCaseOnly());
    // The planner makes no existence query at all for a case-only change.
    EXPECT_TRUE(folder.asked.empty());
}

TEST(RenamePlanner, GivesUpAfterTheThousandthNumber)
{
    Folder folder{.paths = {"Title.pdf"}};
    for (int n = 2; n <= 1000; ++n)
        folder.paths.insert("Title (" + std::to_string(n) + ").pdf");
    EXPECT_TRUE(
        RenamePlanner::plan({renameItem(1, "a.pdf", "Title")}, NamingTemplate::authorTitleYear, folder.fileExists())
            .empty());
    // One query for Title.pdf plus 999 for (2) through (1000) gives 1000, after which the item
    // gets no entry.
    EXPECT_EQ(folder.asked.size(), 1000U);
}

} // namespace
} // namespace quillbrae
