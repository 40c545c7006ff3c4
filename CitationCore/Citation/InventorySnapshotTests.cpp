/*
 * Tests three things: the snapshot's distinct-content count over a table of cases, that its JSON
 * puts documents before exactDuplicateGroups and reads back equal, and which read error each
 * malformed input gives. Small builders keyed by a number make the documents and groups.
 */
#include "Citation/InventorySnapshot.h"

#include "JSONRecordReading.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

DocumentDescriptor document(int number)
{
    // The number goes into the last byte of the id, so documents with different numbers below 256
    // get different ids.
    UUID::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(number);
    return {.id = UUID{bytes},
            .relativePath = "doc" + std::to_string(number) + ".txt",
            .contentType = "public.plain-text",
            .category = DocumentCategory::text,
            .byteCount = number,
            .sha256 = std::string(64, 'a')};
}

ExactDuplicateGroup group(int memberCount)
{
    // Every group shares one id. Its members are the ids of documents 0 to memberCount - 1, the
    // same ids that documents(memberCount) builds.
    ExactDuplicateGroup result{.id = std::string(64, 'b'), .memberIDs = {}};
    for (int index = 0; index < memberCount; ++index)
        result.memberIDs.push_back(document(index).id);
    return result;
}

std::vector<DocumentDescriptor> documents(int count)
{
    std::vector<DocumentDescriptor> result;
    for (int index = 0; index < count; ++index)
        result.push_back(document(index));
    return result;
}

struct CountCase {
    const char* name;
    int documentCount;
    std::vector<int> groupSizes;
    std::int64_t expected;
};

// The last case has two documents, and each group of three removes two: 2 - 2 - 2 = -2.
const CountCase kCountCases[] = {
    {"five documents, groups of three and two", 5, {3, 2}, 2},
    {"five documents, no groups", 5, {}, 5},
    {"empty", 0, {}, 0},
    {"an empty group lowers nothing", 5, {0}, 5},
    {"a group of one lowers nothing", 5, {1}, 5},
    {"groups naming more members than there are documents", 2, {3, 3}, -2},
};

TEST(InventorySnapshot, CountsEachGroupAsOneContent)
{
    for (const auto& c : kCountCases) {
        InventorySnapshot snapshot{.documents = documents(c.documentCount), .exactDuplicateGroups = {}};
        for (const int size : c.groupSizes)
            snapshot.exactDuplicateGroups.push_back(group(size));
        EXPECT_EQ(snapshot.uniqueContentCount(), c.expected) << c.name;
    }
}

TEST(InventorySnapshot, WritesItsListsInOrderAndReadsThemBack)
{
    const InventorySnapshot snapshot{.documents = documents(2), .exactDuplicateGroups = {group(2), group(0)}};
    const auto text = encodeJSON(nlohmann::ordered_json(snapshot));

    EXPECT_TRUE(text.starts_with(R"({"documents":[{"id":"00000000-0000-0000-0000-000000000000","relativePath")"))
        << text;
    // The second group is empty, so the match ends with the first group's closing brace and the
    // comma before the next group.
    EXPECT_NE(text.find(R"(],"exactDuplicateGroups":[{"id":")" + std::string(64, 'b')
                        + R"(","memberIDs":["00000000-0000-0000-0000-000000000000",)"
                          R"("00000000-0000-0000-0000-000000000001"]},)"),
              std::string::npos)
        << text;
    EXPECT_EQ(readRecord<InventorySnapshot>(text), snapshot);
    EXPECT_EQ(encodeJSON(nlohmann::ordered_json(InventorySnapshot{})), R"({"documents":[],"exactDuplicateGroups":[]})");
    EXPECT_EQ(readRecord<InventorySnapshot>(R"({"documents":[],"exactDuplicateGroups":[]})"), InventorySnapshot{});
}

TEST(InventorySnapshot, FailsOnAMissingListOrAnyBadDocument)
{
    // A missing list or a group without memberIDs gives keyNotFound. A member id that is not a
    // UUID gives invalidValue, and an object where a list belongs gives typeMismatch.
    const auto failure = readFailure<InventorySnapshot>;
    EXPECT_EQ(failure(R"({"documents":[]})"), JSONReadError::Kind::keyNotFound);
    EXPECT_EQ(failure(R"({"documents":[],"exactDuplicateGroups":[{"id":"x"}]})"), JSONReadError::Kind::keyNotFound);
    EXPECT_EQ(failure(R"({"documents":[],"exactDuplicateGroups":[{"id":"x","memberIDs":["nope"]}]})"),
              JSONReadError::Kind::invalidValue);
    EXPECT_EQ(failure(R"({"documents":{},"exactDuplicateGroups":[]})"), JSONReadError::Kind::typeMismatch);
}

} // namespace
} // namespace quillbrae
