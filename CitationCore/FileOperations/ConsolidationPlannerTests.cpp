/*
 * Checks the plan's order by identifier, how items with the same content share one copy, how
 * clashing names are numbered per folder ignoring case, how untitled items fall back to their
 * original name, and how a copy's citation record takes part in the clash checks. The last two
 * tests cover how GeneralRenamePlanner builds fallback names and items. Each planner test passes
 * its items out of order or with clashing names and compares the whole plan, so both the order and
 * every field are checked.
 */
#include "FileOperations/ConsolidationPlanner.h"

#include "FileOperations/GeneralRenamePlanner.h"
#include "Platform/ReferenceDate.h"

#include "TestIDs.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::testID;

// Builds an item whose identifier is testID(n), with extension "pdf" and no journal; author and
// year are absent unless given. The braces follow the field order of ConsolidationItem: id,
// author, title, year, journal, extension, hash, original name.
ConsolidationItem item(int n, std::optional<std::string> title, std::string sha256,
                       std::string originalName = "file.pdf", std::optional<std::string> author = std::nullopt,
                       std::optional<std::int64_t> year = std::nullopt)
{
    return {testID(n), std::move(author), std::move(title),       year, std::nullopt,
            "pdf",     std::move(sha256), std::move(originalName)};
}

// With this scheme every expected copy below has no folder, so only the file names can clash.
const FolderScheme kNoFolders = FolderScheme::of(FolderScheme::none);

TEST(ConsolidationPlanner, AnEmptyListGivesAnEmptyPlan)
{
    EXPECT_TRUE(ConsolidationPlanner::plan({}, NamingTemplate::authorTitleYear, kNoFolders).empty());
}

TEST(ConsolidationPlanner, LaterItemsWithTheSameContentShareTheFirstOnesCopy)
{
    // Items 1, 3 and 4 share "h1". After sorting, item 1 comes first, so it is the canonical copy,
    // and items 3 and 4 take its name "Alpha.pdf" and point at testID(1). The expected order also
    // shows that testID(n) sorts by n.
    const auto plan = ConsolidationPlanner::plan(
        {item(3, "Gamma", "h1"), item(2, "Beta", "h2"), item(1, "Alpha", "h1"), item(4, "Delta", "h1")},
        NamingTemplate::authorTitleYear, kNoFolders);
    EXPECT_EQ(plan,
              (std::vector<PlannedCopy>{{testID(1), "Alpha.pdf", std::nullopt, std::nullopt},
                                        {testID(2), "Beta.pdf", std::nullopt, std::nullopt},
                                        {testID(3), "Alpha.pdf", std::nullopt, testID(1)},
                                        {testID(4), "Alpha.pdf", std::nullopt, testID(1)}}));
}

TEST(ConsolidationPlanner, AnEmptyHashNeverMakesADuplicate)
{
    // Both hashes are empty and therefore equal, yet neither item is a duplicate: each gets its
    // own name and no canonical identifier.
    const auto plan = ConsolidationPlanner::plan({item(1, "Alpha", ""), item(2, "Beta", "")},
                                                 NamingTemplate::authorTitleYear, kNoFolders);
    EXPECT_EQ(plan,
              (std::vector<PlannedCopy>{{testID(1), "Alpha.pdf", std::nullopt, std::nullopt},
                                        {testID(2), "Beta.pdf", std::nullopt, std::nullopt}}));
}

TEST(ConsolidationPlanner, NumbersEqualNamesPerFolderIgnoringCase)
{
    const FolderScheme byAuthor = FolderScheme::of(FolderScheme::author);
    // Item 2's folder "smith" and name "smith - TITLE.pdf" match item 1's "Smith" and "Smith -
    // Title.pdf" once case is ignored, so item 2 is numbered " (2)" but keeps its own casing. Item
    // 3 goes to "Jones", where nothing clashes.
    const auto plan =
        ConsolidationPlanner::plan({item(1, "Title", "h1", "", "Ann Smith"), item(2, "TITLE", "h2", "", "Bo smith"),
                                    item(3, "Title", "h3", "", "Cy Jones")},
                                   NamingTemplate::yearAuthorTitle, byAuthor);
    EXPECT_EQ(plan,
              (std::vector<PlannedCopy>{{testID(1), "Smith - Title.pdf", "Smith", std::nullopt},
                                        {testID(2), "smith - TITLE (2).pdf", "smith", std::nullopt},
                                        {testID(3), "Jones - Title.pdf", "Jones", std::nullopt}}));
}

TEST(ConsolidationPlanner, ItemsWithoutATitleKeepTheirOriginalName)
{
    // Item 2's title " \n" trims to empty, so it falls back to "scan.pdf" like item 1 and becomes
    // "scan (2).pdf". "README" and "readme" clash ignoring case, and a name without an extension
    // is numbered at its end.
    const auto plan =
        ConsolidationPlanner::plan({item(1, std::nullopt, "h1", "scan.pdf"), item(2, " \n", "h2", "scan.pdf"),
                                    item(3, std::nullopt, "h3", "README"), item(4, std::nullopt, "h4", "readme")},
                                   NamingTemplate::authorTitleYear, kNoFolders);
    EXPECT_EQ(plan,
              (std::vector<PlannedCopy>{{testID(1), "scan.pdf", std::nullopt, std::nullopt},
                                        {testID(2), "scan (2).pdf", std::nullopt, std::nullopt},
                                        {testID(3), "README", std::nullopt, std::nullopt},
                                        {testID(4), "readme (2)", std::nullopt, std::nullopt}}));
    // Without a folder, the relative path is just the file name.
    EXPECT_EQ(plan.front().destinationRelativePath(), "scan.pdf");
}

// The second "x.pdf" would be numbered "x (2).pdf", which an earlier item already has as its own
// name: the numbering goes on to a free name instead.
TEST(ConsolidationPlanner, ANameAlreadyEndingInANumberCannotCollide)
{
    // For item 3, count 0 gives "x.pdf" (item 1 has it), count 1 gives "x (2).pdf" (item 2 has
    // it), and count 2 gives "x (3).pdf", which is free.
    const auto plan =
        ConsolidationPlanner::plan({item(1, std::nullopt, "h1", "x.pdf"), item(2, std::nullopt, "h2", "x (2).pdf"),
                                    item(3, std::nullopt, "h3", "x.pdf")},
                                   NamingTemplate::authorTitleYear, kNoFolders);
    EXPECT_EQ(plan,
              (std::vector<PlannedCopy>{{testID(1), "x.pdf", std::nullopt, std::nullopt},
                                        {testID(2), "x (2).pdf", std::nullopt, std::nullopt},
                                        {testID(3), "x (3).pdf", std::nullopt, std::nullopt}}));
}

// Beside every copy lies its citation record, named after the copy without its extension: two
// copies that differ only in extension, or a copy named like another one's record, would share
// one record, and the second record would never be written.
TEST(ConsolidationPlanner, NoTwoCopiesShareTheNameOfTheirCitationRecord)
{
    // Same title as item 4 but a different extension, so both copies would share the record
    // "Paper.citation.json".
    ConsolidationItem inWord = item(5, "Paper", "h5");
    inWord.fileExtension = "docx";
    // Item 1 takes "X.pdf" and the record name "X.citation.json". Item 2's record would be
    // "x.citation.json", so it is numbered. Item 3's own name equals item 1's record, so it
    // becomes "X.citation (2).json". Item 5 clashes with item 4's record, and item 6 keeps its
    // name because neither it nor its record is taken.
    const auto plan =
        ConsolidationPlanner::plan({item(1, std::nullopt, "h1", "X.pdf"), item(2, std::nullopt, "h2", "x.docx"),
                                    item(3, std::nullopt, "h3", "X.citation.json"), item(4, "Paper", "h4"), inWord,
                                    item(6, std::nullopt, "h6", "X.citation.pdf")},
                                   NamingTemplate::authorTitleYear, kNoFolders);
    EXPECT_EQ(plan,
              (std::vector<PlannedCopy>{{testID(1), "X.pdf", std::nullopt, std::nullopt},
                                        {testID(2), "x (2).docx", std::nullopt, std::nullopt},
                                        {testID(3), "X.citation (2).json", std::nullopt, std::nullopt},
                                        {testID(4), "Paper.pdf", std::nullopt, std::nullopt},
                                        {testID(5), "Paper (2).docx", std::nullopt, std::nullopt},
                                        {testID(6), "X.citation.pdf", std::nullopt, std::nullopt}}));
}

TEST(GeneralRenamePlanner, NamesADocumentWithoutTitleByKindDateAndHash)
{
    using namespace std::chrono;
    // Noon UTC on 5 January: flooring to days keeps the date at 2024-01-05.
    const system_clock::time_point noon = sys_days{2024y / January / 5} + 12h;
    // "pdf" and "richDocument" share the word "document", "web" gives "page", an empty extension
    // adds no dot, and a missing date gives "undated".
    EXPECT_EQ(GeneralRenamePlanner::fallbackName(DocumentCategory::pdf, "pdf", noon, "a1b2c3"),
              "document-2024-01-05-a1b2c3.pdf");
    EXPECT_EQ(GeneralRenamePlanner::fallbackName(DocumentCategory::web, "", std::nullopt, "a1b2c3"),
              "page-undated-a1b2c3");
    EXPECT_EQ(GeneralRenamePlanner::fallbackName(DocumentCategory::image, "png", sys_days{1987y / March / 9}, "ff"),
              "image-1987-03-09-ff.png");
    EXPECT_EQ(GeneralRenamePlanner::fallbackName(DocumentCategory::text, "txt", std::nullopt, "0"),
              "text-undated-0.txt");
    EXPECT_EQ(GeneralRenamePlanner::fallbackName(DocumentCategory::richDocument, "docx", std::nullopt, "0"),
              "document-undated-0.docx");
}

TEST(GeneralRenamePlanner, UsesTheTrimmedTitleOrElseTheFallbackNameWithoutAuthor)
{
    // The title is trimmed and the author is kept; year and journal stay absent and the original
    // name is unchanged.
    const ConsolidationItem titled = GeneralRenamePlanner::item(testID(1), "scan.pdf", DocumentCategory::pdf, "pdf",
                                                                "abcdef0123", std::nullopt, "  A Title\n", "Ann Lee");
    EXPECT_EQ(titled,
              (ConsolidationItem{testID(1), "Ann Lee", "A Title", std::nullopt, std::nullopt, "pdf", "abcdef0123",
                                 "scan.pdf"}));

    // A title of only blanks counts as none. The author is then dropped, and the original name is
    // replaced by the fallback built from the first six hash characters, "abcdef", and "undated".
    const ConsolidationItem untitled = GeneralRenamePlanner::item(testID(2), "scan.pdf", DocumentCategory::pdf, "pdf",
                                                                  "abcdef0123", std::nullopt, " ", "Ann Lee");
    EXPECT_EQ(untitled,
              (ConsolidationItem{testID(2), std::nullopt, std::nullopt, std::nullopt, std::nullopt, "pdf", "abcdef0123",
                                 "document-undated-abcdef.pdf"}));
    // A hash shorter than six characters is used whole ("abc").
    EXPECT_EQ(GeneralRenamePlanner::item(testID(3), "a", DocumentCategory::web, "", "abc", std::nullopt, std::nullopt,
                                         std::nullopt)
                  .originalName,
              "page-undated-abc");
}

} // namespace
} // namespace quillbrae
