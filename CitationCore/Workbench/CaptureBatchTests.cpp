/*
 * Drives CaptureBatch::validate through a table of edits to a valid BatchDraft, grouped by rule in
 * checking order. It also checks route selection, enumeration texts and text equality. Each row
 * rebuilds its batch from a fresh draft. Rows that break two rules at once pin down which rule is
 * checked first.
 */
#include "Workbench/CaptureBatch.h"

#include "WorkbenchTestDrafts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillbrae {
namespace {

using Error = WorkbenchValidationError;

// One row: a label shown on failure, an edit to the default draft, and the expected first error,
// or none when the batch must pass.
struct BatchCase {
    std::string_view name;
    std::function<void(BatchDraft&)> change;
    std::optional<Error> expected;
};

// Differs from the default item by id 2 and reference "grant-2", so it can join a batch without
// tripping the duplicate identifier rule.
ItemDraft secondItem()
{
    ItemDraft item;
    item.id = testID(2);
    item.referenceID = "grant-2";
    return item;
}

// Blank means any whitespace, including tabs, line breaks and the ideographic space, as the name
// rows show. Confidence bounds 0 and 1 are inclusive while NaN fails, and a hash may be upper case
// but must be exactly 64 hex characters: 63, 65, a g or empty all fail.
const BatchCase kBatchCases[] = {
    {"valid as drafted", [](BatchDraft&) {}, std::nullopt},
    // Schema version, emptiness and identifiers come before any single item.
    {"schema version 2 without items",
     [](BatchDraft& b) {
         // Both the schema version and emptiness are broken; only the version is reported.
         b.schemaVersion = 2;
         b.items.clear();
     },
     Error::unsupportedSchemaVersion(2)},
    {"schema version 0", [](BatchDraft& b) { b.schemaVersion = 0; }, Error::unsupportedSchemaVersion(0)},
    {"no items", [](BatchDraft& b) { b.items.clear(); }, Error::emptyCaptureBatch()},
    {"shared id although the first item is invalid",
     [](BatchDraft& b) {
         // The copy keeps id 1, so the duplicate rule fires before the blank name of the first
         // item is looked at.
         b.items[0].originalName = "   ";
         b.items.push_back(b.items[0]);
     },
     Error::duplicateIdentifier()},
    // The item itself.
    {"name of spaces", [](BatchDraft& b) { b.items[0].originalName = "   "; }, Error::invalidCaptureItem(testID(1))},
    {"empty name", [](BatchDraft& b) { b.items[0].originalName = ""; }, Error::invalidCaptureItem(testID(1))},
    {"name of line breaks and ideographic space", [](BatchDraft& b) { b.items[0].originalName = "\n\u3000\u2028"; },
     Error::invalidCaptureItem(testID(1))},
    {"blank reference", [](BatchDraft& b) { b.items[0].referenceID = "\t"; }, Error::invalidCaptureItem(testID(1))},
    {"byte count -1", [](BatchDraft& b) { b.items[0].byteCount = -1; }, Error::invalidCaptureItem(testID(1))},
    {"byte count 0", [](BatchDraft& b) { b.items[0].byteCount = 0; }, std::nullopt},
    {"bad item before bad routing",
     [](BatchDraft& b) {
         // Both the byte count and the confidence are bad; the item rule comes before the routing
         // rule.
         b.items[0].byteCount = -1;
         b.items[0].confidence = 2;
     },
     Error::invalidCaptureItem(testID(1))},
    // The routing proposal.
    {"confidence 0", [](BatchDraft& b) { b.items[0].confidence = 0; }, std::nullopt},
    {"confidence 1", [](BatchDraft& b) { b.items[0].confidence = 1; }, std::nullopt},
    {"confidence 1.0000001", [](BatchDraft& b) { b.items[0].confidence = 1.0000001; },
     Error::invalidRoutingProposal(testID(1))},
    {"confidence -0.0001", [](BatchDraft& b) { b.items[0].confidence = -0.0001; },
     Error::invalidRoutingProposal(testID(1))},
    {"confidence not a number", [](BatchDraft& b) { b.items[0].confidence = std::nan(""); },
     Error::invalidRoutingProposal(testID(1))},
    {"blank rule", [](BatchDraft& b) { b.items[0].ruleIdentifier = " "; }, Error::invalidRoutingProposal(testID(1))},
    {"empty explanation", [](BatchDraft& b) { b.items[0].explanation = ""; }, Error::invalidRoutingProposal(testID(1))},
    {"bad routing before bad hash",
     [](BatchDraft& b) {
         // Both the rule identifier and the hash are bad; routing is checked before the hash.
         b.items[0].ruleIdentifier = "";
         b.items[0].sha256 = "x";
     },
     Error::invalidRoutingProposal(testID(1))},
    // The hash.
    {"upper-case hash",
     [](BatchDraft& b) { b.items[0].sha256 = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08"; },
     std::nullopt},
    {"no hash", [](BatchDraft& b) { b.items[0].sha256.reset(); }, std::nullopt},
    {"hash of 63", [](BatchDraft& b) { b.items[0].sha256 = kHashA.substr(1); }, Error::invalidSHA256(kHashA.substr(1))},
    {"hash of 65", [](BatchDraft& b) { b.items[0].sha256 = kHashA + "0"; }, Error::invalidSHA256(kHashA + "0")},
    {"hash with a g", [](BatchDraft& b) { b.items[0].sha256 = "g" + kHashA.substr(1); },
     Error::invalidSHA256("g" + kHashA.substr(1))},
    {"empty hash", [](BatchDraft& b) { b.items[0].sha256 = ""; }, Error::invalidSHA256("")},
    {"bad hash before bad source",
     [](BatchDraft& b) {
         // The address also breaks the local source, but the empty hash is reported first.
         b.items[0].sha256 = "";
         b.items[0].remoteURI = "https://example.org";
     },
     Error::invalidSHA256("")},
    // The source.
    {"local with an address", [](BatchDraft& b) { b.items[0].remoteURI = "https://example.org/a"; },
     Error::invalidSourceReference("grant-1")},
    {"local with an empty address", [](BatchDraft& b) { b.items[0].remoteURI = ""; },
     Error::invalidSourceReference("grant-1")},
    {"link over https", [](BatchDraft& b) { b.items[0] = linkDraft(1, "https://example.org/paper?id=1"); },
     std::nullopt},
    {"link with an upper-case scheme", [](BatchDraft& b) { b.items[0] = linkDraft(1, "HTTP://Example.org/paper"); },
     std::nullopt},
    {"link to a numeric host", [](BatchDraft& b) { b.items[0] = linkDraft(1, "http://127.0.0.1:8080/x"); },
     std::nullopt},
    {"link over ftp", [](BatchDraft& b) { b.items[0] = linkDraft(1, "ftp://example.org/paper.pdf"); },
     Error::invalidSourceReference("link-1")},
    {"link without a scheme", [](BatchDraft& b) { b.items[0] = linkDraft(1, "example.org/paper"); },
     Error::invalidSourceReference("link-1")},
    {"link without a host", [](BatchDraft& b) { b.items[0] = linkDraft(1, "https://"); },
     Error::invalidSourceReference("link-1")},
    {"link with an empty host and a path", [](BatchDraft& b) { b.items[0] = linkDraft(1, "https:///paper"); },
     Error::invalidSourceReference("link-1")},
    {"link with one slash", [](BatchDraft& b) { b.items[0] = linkDraft(1, "https:/example.org/paper"); },
     Error::invalidSourceReference("link-1")},
    {"link with a space in the host", [](BatchDraft& b) { b.items[0] = linkDraft(1, "https://exa mple.org/"); },
     Error::invalidSourceReference("link-1")},
    {"mail address", [](BatchDraft& b) { b.items[0] = linkDraft(1, "mailto:someone@example.org"); },
     Error::invalidSourceReference("link-1")},
    {"link without an address",
     [](BatchDraft& b) {
         // Without any address a link fails just as it does with a bad one. Upper-case schemes and
         // numeric hosts with ports pass; ftp, mailto, a missing scheme or host, one slash, an
         // empty host before a path and a space in the host all fail.
         b.items[0] = linkDraft(1, "");
         b.items[0].remoteURI.reset();
     },
     Error::invalidSourceReference("link-1")},
    // Items are checked in order, and the error names the failing one.
    {"second item invalid",
     [](BatchDraft& b) {
         // The first item is valid, so the error names the second one by its id 2.
         b.items.push_back(secondItem());
         b.items[1].originalName = "";
     },
     Error::invalidCaptureItem(testID(2))},
    // Fields that validation does not examine.
    {"unexamined fields",
     [](BatchDraft& b) {
         // validate examines none of these: state, intent, source application, an empty content
         // type or the route.
         b.state = CaptureState::cancelled;
         b.intent = CaptureIntent::media;
         b.sourceApplication.reset();
         b.items[0].contentType = "";
         b.items[0].route = WorkbenchRoute::data;
     },
     std::nullopt},
};

TEST(CaptureBatch, ValidationReportsTheFirstFailingRule)
{
    for (const auto& c : kBatchCases) {
        BatchDraft draft;
        c.change(draft);
        auto batch = draft.build();
        // validationError yields the thrown error, or none, and streaming the name labels the
        // failing row.
        EXPECT_EQ(validationError([&] { batch.validate(); }), c.expected) << c.name;
    }
}

TEST(CaptureBatch, ItemsRoutedToARouteKeepBatchOrder)
{
    BatchDraft draft;
    draft.items = {ItemDraft{}, secondItem(), ItemDraft{}};
    draft.items[0].route = WorkbenchRoute::data;
    draft.items[1].route = WorkbenchRoute::papers;
    draft.items[2].route = WorkbenchRoute::data;
    // The first and third items start as identical default drafts, so the third gets id 3 to tell
    // them apart in the assertions.
    draft.items[2].id = testID(3);
    auto batch = draft.build();

    // Both data items come back in batch order, ids 1 and 3, while a route that no item proposes
    // gives an empty list.
    auto data = batch.items(WorkbenchRoute::data);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].id(), testID(1));
    EXPECT_EQ(data[1].id(), testID(3));
    EXPECT_TRUE(batch.items(WorkbenchRoute::media).empty());
}

TEST(CaptureBatch, EnumerationsConvertToAndFromTheirTexts)
{
    // allCases must give exactly these four routes in this order.
    EXPECT_EQ(allCases<WorkbenchRoute>(),
              (std::array{WorkbenchRoute::papers, WorkbenchRoute::data, WorkbenchRoute::media, WorkbenchRoute::inbox}));
    EXPECT_EQ(rawValue(CaptureIntake::bundleImport), "bundleImport");
    EXPECT_EQ(fromRawValue<CaptureIntent>("proposeRoutes"), CaptureIntent::proposeRoutes);
    // Texts match case-sensitively, so "Ready" parses to no state.
    EXPECT_EQ(fromRawValue<CaptureState>("Ready"), std::nullopt);
    EXPECT_EQ(fromRawValue<CaptureSource::Kind>("remoteReference"), CaptureSource::Kind::remoteReference);
    EXPECT_EQ(CaptureBatch::currentSchemaVersion, 1);
}

TEST(CaptureBatch, TextsCompareByCanonicalEquivalence)
{
    ItemDraft composed;
    // The two names spell the same accented letters, precomposed and decomposed; sameText treats
    // them as equal, while a byte count one larger still breaks equality.
    composed.originalName = "r\u00E9sum\u00E9.pdf";
    ItemDraft decomposed = composed;
    decomposed.originalName = "re\u0301sume\u0301.pdf";
    EXPECT_EQ(composed.build(), decomposed.build());
    decomposed.byteCount += 1;
    EXPECT_NE(composed.build(), decomposed.build());
}

} // namespace
} // namespace quillbrae
