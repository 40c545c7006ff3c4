/*
 * Checks DropShelfSummary's counts and sentence, fingerprintLabel, reading DropShelfVariant from
 * raw values, route titles and tints, the palette's surface colours, and the fixed design-lab
 * sample batch. Items are built from ItemDraft values by small helpers that each change a default
 * draft. Each summary case puts its drafts into a BatchDraft and builds the batch the summary
 * reads.
 */
#include "Capture/DesignLabSampleBatch.h"
#include "Capture/DropShelfSummary.h"
#include "Capture/DropShelfVariant.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"

#include "Workbench/CaptureRoutingPolicy.h"

#include "WorkbenchTestDrafts.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Sets only id, reference and route, keeping the draft's default hash and content type, which
// fingerprintLabel reads as a fingerprinted file.
ItemDraft fileDraft(std::uint8_t n, WorkbenchRoute route)
{
    ItemDraft draft;
    draft.id = testID(n);
    draft.referenceID = "file-" + std::to_string(n);
    draft.route = route;
    return draft;
}

// A local item the intake could not read.
ItemDraft unreadDraft(std::uint8_t n)
{
    // Clears hash and type and sets the capture.read-failed rule, which readRecoveryCount counts;
    // the route is inbox, so it adds to "Needs route".
    ItemDraft draft = fileDraft(n, WorkbenchRoute::inbox);
    draft.sha256.reset();
    draft.contentType.reset();
    draft.confidence = 1.0;
    draft.ruleIdentifier = "capture.read-failed";
    draft.explanation = "Couldn’t read this item: It isn’t a regular file, so its contents weren’t read.";
    return draft;
}

// A folder set aside by the intake: no fingerprint, but nothing to recover either.
ItemDraft folderDraft(std::uint8_t n)
{
    ItemDraft draft = fileDraft(n, WorkbenchRoute::inbox);
    draft.sha256.reset();
    // Like a read failure it has no hash, but its content type and type.container rule keep it out
    // of the recovery count.
    draft.contentType = "public.folder";
    draft.confidence = 1.0;
    draft.ruleIdentifier = "type.container";
    draft.explanation = "This prototype accepts individual files";
    return draft;
}

ItemDraft routedLink(std::uint8_t n, WorkbenchRoute route)
{
    // Starts from linkDraft and overrides only the route.
    ItemDraft draft = linkDraft(n, "https://example.org/" + std::to_string(n));
    draft.route = route;
    return draft;
}

struct SummaryCase {
    const char* description;
    std::vector<ItemDraft> items;
    int links;
    int readRecoveries;
    QString sentence;
};

// In the first case the unread draft is routed to inbox, so three items give Papers 1, Data 1,
// Media 0 and Needs route 1. In the third case one inbox link plus two unread files give Needs
// route 3.
const std::vector<SummaryCase> kSummaryCases{
    {"a paper, a link to data and an unreadable file",
     {fileDraft(1, WorkbenchRoute::papers), routedLink(2, WorkbenchRoute::data), unreadDraft(3)},
     1,
     1,
     "Captured 3 items. Papers, 1; Data, 1; Media, 0; Needs route, 1. 1 link was recorded but not fetched. 1 item "
     "needs read recovery. No files changed."},
    {"one paper",
     {fileDraft(1, WorkbenchRoute::papers)},
     0,
     0,
     "Captured 1 item. Papers, 1; Data, 0; Media, 0; Needs route, 0. No files changed."},
    {"two links and two unreadable files",
     {routedLink(1, WorkbenchRoute::inbox), routedLink(2, WorkbenchRoute::media), unreadDraft(3), unreadDraft(4)},
     2,
     2,
     "Captured 4 items. Papers, 0; Data, 0; Media, 1; Needs route, 3. 2 links were recorded but not fetched. 2 items "
     "need read recovery. No files changed."},
    {"a link alone",
     {routedLink(1, WorkbenchRoute::data)},
     1,
     0,
     "Captured 1 item. Papers, 0; Data, 1; Media, 0; Needs route, 0. 1 link was recorded but not fetched. No files "
     "changed."},
    {"a folder lacks a fingerprint but needs no recovery",
     {folderDraft(1), unreadDraft(2), fileDraft(3, WorkbenchRoute::media)},
     0,
     1,
     "Captured 3 items. Papers, 0; Data, 0; Media, 1; Needs route, 2. 1 item needs read recovery. No files changed."},
};

TEST(DropShelfSummary, CountsAndSpeaksTheBatch)
{
    for (const auto& c : kSummaryCases) {
        // SCOPED_TRACE tags each failure with the case that produced it.
        SCOPED_TRACE(c.description);
        BatchDraft batch;
        batch.items = c.items;
        const DropShelfSummary summary(batch.build());

        EXPECT_EQ(summary.linkCount(), c.links);
        EXPECT_EQ(summary.readRecoveryCount(), c.readRecoveries);
        EXPECT_EQ(summary.accessibilitySummary(), c.sentence);
    }
}

TEST(DropShelfSummary, ALinkNeverNeedsReadRecoveryWhateverItCarries)
{
    ItemDraft odd = routedLink(1, WorkbenchRoute::inbox);
    // A link carrying the read-failed rule still counts 0 for recovery.
    odd.ruleIdentifier = "capture.read-failed";
    BatchDraft batch;
    batch.items = {odd};
    EXPECT_EQ(DropShelfSummary(batch.build()).readRecoveryCount(), 0);
}

TEST(FingerprintLabel, NamesWhatWasFingerprinted)
{
    ItemDraft hashedLink = routedLink(1, WorkbenchRoute::data);
    // A link with a hash must still read "Link only", and a 3-character hash must come back whole.
    hashedLink.sha256 = kHashA;
    ItemDraft shortHash = fileDraft(2, WorkbenchRoute::papers);
    shortHash.sha256 = "abc";

    const std::pair<ItemDraft, QString> cases[] = {
        {routedLink(1, WorkbenchRoute::data), "Link only"},
        {hashedLink, "Link only"},
        {fileDraft(2, WorkbenchRoute::papers), "9f86d08"},
        {shortHash, "abc"},
        {unreadDraft(3), "Unreadable"},
        {folderDraft(4), "Not fingerprinted"},
    };
    for (const auto& [draft, label] : cases)
        EXPECT_EQ(fingerprintLabel(draft.build()), label) << draft.originalName << ' ' << draft.ruleIdentifier;
}

TEST(DropShelfVariant, IsReadFromItsExactRawValue)
{
    EXPECT_EQ(fromRawValue<DropShelfVariant>("custodyTicket"), DropShelfVariant::custodyTicket);
    EXPECT_EQ(fromRawValue<DropShelfVariant>("routingLedger"), DropShelfVariant::routingLedger);
    // Only the exact raw value is accepted; a spaced or differently cased spelling is rejected.
    EXPECT_FALSE(fromRawValue<DropShelfVariant>("Routing Ledger"));
    EXPECT_FALSE(fromRawValue<DropShelfVariant>("custodyticket"));
}

TEST(RoutePresentation, TitlesAndTints)
{
    const struct {
        WorkbenchRoute route;
        QString title;
        QColor tint;
    } cases[] = {
        {WorkbenchRoute::papers, "Papers", QColor::fromRgbF(0.23F, 0.39F, 0.78F)},
        {WorkbenchRoute::data, "Data", QColor::fromRgbF(0.06F, 0.51F, 0.47F)},
        {WorkbenchRoute::media, "Media", QColor::fromRgbF(0.48F, 0.30F, 0.64F)},
        {WorkbenchRoute::inbox, "Needs route", QColor::fromRgbF(0.72F, 0.42F, 0.00F)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.route), c.title);
        EXPECT_EQ(tint(c.route), c.tint) << c.title.toStdString();
        // Every tint is fully opaque.
        EXPECT_EQ(tint(c.route).alphaF(), 1.0F);
    }
    EXPECT_EQ(WorkbenchPalette::inbox(), tint(WorkbenchRoute::inbox)) << "the attention colour";
}

TEST(WorkbenchPalette, SurfacesFollowTheApplicationPalette)
{
    // Saves the application palette and restores it afterwards. The checks use EXPECT, so the
    // restore still runs when they fail.
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Window, QColor(20, 20, 22));
    QGuiApplication::setPalette(dark);

    EXPECT_EQ(WorkbenchPalette::controlBackground(), QColor(30, 30, 32));
    EXPECT_EQ(WorkbenchPalette::windowBackground(), QColor(20, 20, 22));
    QGuiApplication::setPalette(original);
}

TEST(DesignLabSampleBatch, IsTheFixedValidBatchOfSixItems)
{
    const CaptureBatch& sample = designLabSampleBatch();
    EXPECT_NO_THROW(sample.validate());
    // Every call returns the same object.
    EXPECT_EQ(&sample, &designLabSampleBatch()) << "built once";
    EXPECT_EQ(sample.id().lowercaseString(), "73544a48-4e9f-4b4a-933d-55f4ac40f676");
    EXPECT_EQ(sample.capturedAt().time_since_epoch(), std::chrono::seconds(1'785'698'640));
    EXPECT_EQ(sample.intake(), CaptureIntake::drop);
    EXPECT_EQ(sample.state(), CaptureState::ready);
    EXPECT_EQ(sample.intent(), CaptureIntent::proposeRoutes);
    EXPECT_EQ(sample.sourceApplication(), "Drop Shelf Design Lab");

    const struct {
        std::string name;
        std::int64_t byteCount;
        std::string contentType;
        WorkbenchRoute route;
    } files[] = {
        {"field-notes.pdf", 1'840'122, "com.adobe.pdf", WorkbenchRoute::papers},
        {"observations.csv", 842'401, "public.comma-separated-values-text", WorkbenchRoute::data},
        {"measurements.json", 311'902, "public.json", WorkbenchRoute::data},
        {"figure-04.png", 2'104'778, "public.png", WorkbenchRoute::media},
        {"archive.readme", 912, "public.data", WorkbenchRoute::inbox},
    };
    // Six items: the five files in table order, then the link at index 5.
    ASSERT_EQ(sample.items().size(), 6U);
    for (std::size_t index = 0; index < std::size(files); ++index) {
        const auto& item = sample.items()[index];
        const auto& file = files[index];
        // number is index + 1. It fixes the id, the reference "sample-N" and a hash of 64 copies
        // of the digit N; index 0 gives "sample-1" and 64 '1's.
        const auto number = static_cast<std::uint8_t>(index + 1);
        SCOPED_TRACE(file.name);
        EXPECT_EQ(item.id(), testID(number));
        EXPECT_EQ(
            item.source(),
            CaptureSource(CaptureSource::Kind::localAccessReference, "sample-" + std::to_string(number), std::nullopt));
        EXPECT_EQ(item.originalName(), file.name);
        EXPECT_EQ(item.byteCount(), file.byteCount);
        EXPECT_EQ(item.contentType(), file.contentType);
        EXPECT_EQ(item.sha256(), std::string(64, char('0' + number)));
        // Each file's routing must equal what CaptureRoutingPolicy proposes for its name and type,
        // so the sample stays consistent with the policy.
        EXPECT_EQ(item.routing(), CaptureRoutingPolicy().proposal(file.name, file.contentType));
        EXPECT_EQ(item.routing().route(), file.route);
    }
    const auto& link = sample.items()[5];
    EXPECT_EQ(link.id(), testID(6));
    EXPECT_EQ(link.source().kind(), CaptureSource::Kind::remoteReference);
    EXPECT_EQ(link.source().referenceID(), "sample-6");
    EXPECT_EQ(link.source().remoteURI(), "https://example.org/datasets/remote-observations.csv");
    EXPECT_EQ(link.originalName(), "remote-observations.csv");
    EXPECT_EQ(link.byteCount(), 0);
    EXPECT_FALSE(link.contentType());
    EXPECT_FALSE(link.sha256());
    // The link has no type or hash and carries a fixed proposal of data with confidence 0.75.
    EXPECT_EQ(link.routing(),
              RoutingProposal(WorkbenchRoute::data, 0.75, "remote.name.extension.data",
                              "Link only; route inferred from its name. Nothing was downloaded."));
}

} // namespace
} // namespace quillbrae
