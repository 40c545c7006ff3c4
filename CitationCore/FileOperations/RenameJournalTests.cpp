/*
 * Tests PlannedRename's case-only check and JSON form, and RenameJournal's root listing, reverse
 * plan, encoding and decoding, mostly through tables of cases. Dates are built from
 * ReferenceDate::epoch plus milliseconds, so the expected JSON numbers can be checked by hand.
 */
#include "FileOperations/RenameJournal.h"

#include "Platform/JSONReadError.h"
#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

namespace quillbrae {
namespace {

// Written with upper-case hex digits; a later test decodes the same identifier in lower case and
// expects an equal journal.
const UUID kFirst = *UUID::parse("00000000-0000-4000-8000-00000000000A");
const UUID kSecond = *UUID::parse("00000000-0000-4000-8000-00000000000B");

struct CaseOnlyCase {
    std::string_view oldPath;
    std::string_view newPath;
    bool isCaseOnly;
};

// The É/é pair shows letter case is compared beyond ASCII. A numbered suffix or a different folder
// means the rename is not case-only.
constexpr CaseOnlyCase kCaseOnlyCases[] = {
    {"a/paper.pdf", "a/paper.pdf", false}, {"a/paper.pdf", "a/Paper.pdf", true},
    {"a/ÉTUDE.pdf", "a/étude.pdf", true},  {"a/paper.pdf", "a/Paper (2).pdf", false},
    {"a/paper.pdf", "b/paper.pdf", false},
};

TEST(PlannedRename, IsCaseOnlyWhenOnlyTheLetterCaseDiffers)
{
    for (const CaseOnlyCase& c : kCaseOnlyCases) {
        const PlannedRename rename{kFirst, std::string(c.oldPath), std::string(c.newPath)};
        EXPECT_EQ(rename.isCaseOnly(), c.isCaseOnly) << c.oldPath << " -> " << c.newPath;
    }
}

RenameJournal::Entry entry(const UUID& id, int root, std::string oldPath, std::string newPath)
{
    return {id, root, std::move(oldPath), std::move(newPath)};
}

TEST(RenameJournal, ListsItsSourceRootsOnceInAscendingOrder)
{
    // Roots 2, 0, 2, 1 are listed once each, ascending: 0, 1, 2.
    const RenameJournal journal{{entry(kFirst, 2, "a", "b"), entry(kFirst, 0, "a", "b"), entry(kFirst, 2, "c", "d"),
                                 entry(kFirst, 1, "a", "b")},
                                {}};
    EXPECT_EQ(journal.sourceRootIndexes(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(RenameJournal{}.sourceRootIndexes().empty());
}

TEST(RenameJournal, ReversePlanKeepsJournalOrderAndSwapsThePaths)
{
    // Root 0 holds the first and third entries, which keep that order. Root 1 is excluded, and
    // root 5 has no entries.
    const RenameJournal journal{{entry(kFirst, 0, "a.pdf", "A – x.pdf"), entry(kSecond, 1, "c.pdf", "d.pdf"),
                                 entry(kSecond, 0, "b.pdf", "B – y.pdf")},
                                {}};
    EXPECT_EQ(journal.reversePlan(0),
              (std::vector<PlannedRename>{{kFirst, "A – x.pdf", "a.pdf"}, {kSecond, "B – y.pdf", "b.pdf"}}));
    EXPECT_TRUE(journal.reversePlan(5).empty());
}

TEST(RenameJournal, WritesCompactJSONWithEscapedSlashesAndReferenceDates)
{
    // 86,400,500 ms after the epoch is written as 86400.5 seconds, and each "/" in the paths
    // appears as "\/".
    const RenameJournal journal{{entry(kFirst, 1, "x/old.pdf", "x/new.pdf")},
                                ReferenceDate::epoch + std::chrono::milliseconds(86'400'500)};
    EXPECT_EQ(journal.encode(),
              R"({"entries":[{"itemID":"00000000-0000-4000-8000-00000000000A","sourceRootIndex":1,)"
              R"("oldRelativePath":"x\/old.pdf","newRelativePath":"x\/new.pdf"}],"date":86400.5})");
}

TEST(RenameJournal, ReadsBackWhatItWroteAndAcceptsSlashesEitherWay)
{
    // 789,123,456,250 ms is 789123456.25 s, whose fraction a double holds exactly, so the round
    // trip compares equal.
    const RenameJournal journal{
        {entry(kFirst, 0, "a/b/old name.pdf", "a/b/Smith – Title (2020).pdf"), entry(kSecond, 3, "c.pdf", "C.pdf")},
        ReferenceDate::epoch + std::chrono::milliseconds(789'123'456'250)};
    EXPECT_EQ(RenameJournal::decode(journal.encode()), journal);

    // The escaped text also has an extra key, a lower-case identifier and a different key order.
    // None of these change what is decoded.
    constexpr std::string_view escaped =
        R"({"date":0,"extra":true,"entries":[{"itemID":"00000000-0000-4000-8000-00000000000a",)"
        R"("sourceRootIndex":0,"oldRelativePath":"a\/b.pdf","newRelativePath":"a\/c.pdf"}]})";
    constexpr std::string_view plain =
        R"({"date":0,"entries":[{"itemID":"00000000-0000-4000-8000-00000000000A",)"
        R"("sourceRootIndex":0,"oldRelativePath":"a/b.pdf","newRelativePath":"a/c.pdf"}]})";
    EXPECT_EQ(RenameJournal::decode(escaped), RenameJournal::decode(plain));
    EXPECT_EQ(RenameJournal::decode(plain).entries.front().oldRelativePath, "a/b.pdf");
}

struct MalformedJournalCase {
    std::string_view json;
    JSONReadError::Kind kind;
};

// In order: date missing, entries missing, date of the wrong type, an entry without
// sourceRootIndex, an invalid itemID, and text cut off mid-array.
constexpr MalformedJournalCase kMalformedJournals[] = {
    {R"({"entries":[]})", JSONReadError::Kind::keyNotFound},
    {R"({"date":0})", JSONReadError::Kind::keyNotFound},
    {R"({"date":"today","entries":[]})", JSONReadError::Kind::typeMismatch},
    {R"({"date":0,"entries":[{"itemID":"00000000-0000-4000-8000-00000000000A","oldRelativePath":"a","newRelativePath":"b"}]})",
     JSONReadError::Kind::keyNotFound},
    {R"({"date":0,"entries":[{"itemID":"x","sourceRootIndex":0,"oldRelativePath":"a","newRelativePath":"b"}]})",
     JSONReadError::Kind::invalidValue},
    {R"({"date":0,"entries":[)", JSONReadError::Kind::malformedJSON},
};

TEST(RenameJournal, FailsOnAMissingKeyOrAWrongType)
{
    for (const MalformedJournalCase& c : kMalformedJournals) {
        // A decode that returns fails the case. An exception other than JSONReadError escapes and
        // fails the test.
        try {
            RenameJournal::decode(c.json);
            ADD_FAILURE() << "decoded: " << c.json;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.json;
        }
    }
}

TEST(PlannedRename, CodesItsThreeKeys)
{
    const PlannedRename rename{kFirst, "a.pdf", "b.pdf"};
    // A PlannedRename has no sourceRootIndex; its JSON holds only these three keys, in this order.
    EXPECT_EQ(
        nlohmann::ordered_json(rename).dump(),
        R"({"itemID":"00000000-0000-4000-8000-00000000000A","oldRelativePath":"a.pdf","newRelativePath":"b.pdf"})");
    const nlohmann::json parsed = nlohmann::json::parse(nlohmann::ordered_json(rename).dump());
    EXPECT_EQ(PlannedRename::fromJSON(JSONReader(parsed)), rename);
}

} // namespace
} // namespace quillbrae
