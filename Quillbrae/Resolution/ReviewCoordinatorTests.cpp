/*
 * Exercises ReviewCoordinator against a temporary store: each case makes a saved document with
 * chosen flags, applies a decision, and checks the flags in memory, the document's derived
 * decision, that nothing is left pending, and the flags a fresh context reads back. Further tests
 * cover one save for a list, an empty list that still saves while acceptVerified with nothing to
 * take does not, which sources count as verified, and the rollback after a refused write. Flags
 * bundles the three review flags so whole states compare and print in one assertion.
 */
#include "Resolution/ReviewCoordinator.h"

#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "QStringPrinting.h"
#include "TemporaryAppStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace quillbrae {
namespace {

struct Flags {
    bool needsReview = false;
    bool reviewedByUser = false;
    bool excludedFromLibrary = false;

    friend bool operator==(const Flags&, const Flags&) = default;
    // Printing lets gtest show both flag sets when a comparison fails.
    friend std::ostream& operator<<(std::ostream& stream, const Flags& flags)
    {
        return stream << "{needsReview " << flags.needsReview << ", reviewedByUser " << flags.reviewedByUser
                      << ", excluded " << flags.excludedFromLibrary << "}";
    }
};

Flags flagsOf(const DocumentEntity& document)
{
    return {document.needsReview(), document.reviewedByUser(), document.excludedFromLibrary()};
}

const char* decisionName(DocumentDecision decision)
{
    // Indexed by the enum's integer value, so the names must stay in the order of
    // DocumentDecision's values.
    const char* names[] = {"accepted", "needsReview", "notYetAccepted", "dismissed"};
    return names[int(decision)];
}

class ReviewCoordinatorTest : public ::testing::Test {
protected:
    // A saved document of the given title (none: untitled), source and flags.
    std::shared_ptr<DocumentEntity> document(std::optional<QString> title, std::optional<QString> source = {},
                                             Flags flags = {})
    {
        // The counter gives each document its own path, which storedFlags relies on to find it
        // again; the other constructor arguments are the same for every document.
        auto made = std::make_shared<DocumentEntity>(QStringLiteral("paper-%1.pdf").arg(++made_), "com.adobe.pdf",
                                                     "pdf", 1000, QString(64, 'a'), 0);
        made->setExtractedTitle(std::move(title));
        made->setEnrichmentSource(std::move(source));
        made->setNeedsReview(flags.needsReview);
        made->setReviewedByUser(flags.reviewedByUser);
        made->setExcludedFromLibrary(flags.excludedFromLibrary);
        context().insert(made);
        // Saving here makes each case start with no pending changes, so hasChanges afterwards
        // reflects only the operation.
        context().save();
        return made;
    }

    // The flags of the document as another window reads them from the store.
    Flags storedFlags(const DocumentEntity& document)
    {
        // A fresh context sees only what was saved, not what is pending in the main context.
        const auto fresh = store.freshContext();
        for (const auto& stored : fresh->fetchAll<DocumentEntity>())
            if (stored->relativePath() == document.relativePath())
                return flagsOf(*stored);
        // Reached only if no stored document has this path; the test fails and default flags come
        // back.
        ADD_FAILURE() << "not stored: " << document.relativePath().toStdString();
        return {};
    }

    StoreContext& context() { return store.context(); }

    testing::TemporaryAppStore store;
    int made_ = 0;
};

TEST_F(ReviewCoordinatorTest, EachDecisionSetsItsFlagsAndSavesThem)
{
    using Operation = std::function<void(DocumentEntity&, StoreContext&)>;
    const Operation accept = [](DocumentEntity& document, StoreContext& context) {
        ReviewCoordinator::accept(document, context);
    };
    const Operation dismiss = [](DocumentEntity& document, StoreContext& context) {
        ReviewCoordinator::setExcluded(document, true, context);
    };
    const Operation restore = [](DocumentEntity& document, StoreContext& context) {
        ReviewCoordinator::setExcluded(document, false, context);
    };
    const Operation acceptAsList = [](DocumentEntity& document, StoreContext& context) {
        // Wraps the single document in a list through shared_from_this, to reach the list overload
        // with the same entity.
        ReviewCoordinator::accept({std::static_pointer_cast<DocumentEntity>(document.shared_from_this())}, context);
    };
    const QString title = QStringLiteral("On Quills");
    struct Case {
        const char* name;
        Operation operation;
        std::optional<QString> title;
        Flags before;
        Flags after;
        DocumentDecision decision;
    };
    // The decision depends on more than the flags: an untitled or blank-titled document stays
    // notYetAccepted even with reviewedByUser set, and an accepted document that is also excluded
    // reads as dismissed.
    const Case cases[] = {
        {"accept a document that needs review",
         accept,
         title,
         {true, false, false},
         {false, true, false},
         DocumentDecision::accepted},
        {"accept from the list",
         acceptAsList,
         title,
         {true, false, false},
         {false, true, false},
         DocumentDecision::accepted},
        {"accept a dismissed document: it stays dismissed",
         accept,
         title,
         {true, false, true},
         {false, true, true},
         DocumentDecision::dismissed},
        {"accept an untitled document: flags set, not accepted",
         accept,
         std::nullopt,
         {true, false, false},
         {false, true, false},
         DocumentDecision::notYetAccepted},
        {"accept a document whose title is blanks",
         accept,
         QStringLiteral("  "),
         {false, false, false},
         {false, true, false},
         DocumentDecision::notYetAccepted},
        {"dismiss an accepted document",
         dismiss,
         title,
         {false, true, false},
         {false, true, true},
         DocumentDecision::dismissed},
        {"dismiss a document that needs review",
         dismiss,
         title,
         {true, false, false},
         {false, true, true},
         DocumentDecision::dismissed},
        {"restore what was dismissed: accepted again",
         restore,
         title,
         {false, true, true},
         {false, true, false},
         DocumentDecision::accepted},
        {"restore touches only the exclusion",
         restore,
         title,
         {true, false, true},
         {true, false, false},
         DocumentDecision::needsReview},
        {"restore a document never dismissed",
         restore,
         title,
         {false, false, false},
         {false, false, false},
         DocumentDecision::notYetAccepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document per case, so cases share no state.
        const auto reviewed = document(c.title, std::nullopt, c.before);
        c.operation(*reviewed, context());
        EXPECT_EQ(flagsOf(*reviewed), c.after);
        EXPECT_EQ(reviewed->decision(), c.decision) << decisionName(reviewed->decision());
        // No pending changes shows the operation saved.
        EXPECT_FALSE(context().hasChanges());
        EXPECT_EQ(storedFlags(*reviewed), c.after);
    }
}

TEST_F(ReviewCoordinatorTest, AcceptingAListTakesEveryDocumentInOneSaveAndAnEmptyListStillSaves)
{
    const auto first = document(QStringLiteral("First"), std::nullopt, {true, false, false});
    const auto second = document(QStringLiteral("Second"));
    // Both documents are marked and then written by the single save in accept.
    ReviewCoordinator::accept({first, second}, context());
    EXPECT_EQ(storedFlags(*first), (Flags{false, true, false}));
    EXPECT_EQ(storedFlags(*second), (Flags{false, true, false}));

    // An edit pending in the same context goes with the save, even when nothing is accepted.
    const auto edited = document(QStringLiteral("Draft"));
    edited->setExtractedYear(QStringLiteral("1843"));
    // The empty list marks nothing but still saves, writing the year edit that was pending.
    ReviewCoordinator::accept({}, context());
    EXPECT_FALSE(context().hasChanges());
    // Relies on the draft being the last document the fresh context fetches.
    EXPECT_EQ(store.freshContext()->fetchAll<DocumentEntity>().back()->extractedYear(), QStringLiteral("1843"));
    EXPECT_EQ(storedFlags(*edited), Flags{}) << "the empty list decides nothing";
}

TEST_F(ReviewCoordinatorTest, AcceptVerifiedTakesOnlyConfirmedDocumentsStillWaiting)
{
    struct Case {
        const char* source; // nullptr: none
        Flags flags;
        bool taken;
    };
    // Only the catalog sources count as verified, compared case-sensitively; model sources and a
    // missing source do not, and a catalog-verified document is left out if it still needs review,
    // was accepted, or is excluded.
    const Case cases[] = {
        {"crossref", {}, true},
        {"pubmed", {}, true},
        {"arxiv", {}, true},
        {"openlibrary", {}, true},
        {"online", {}, true},
        {"crossref-title-search", {}, true},
        {"semantic-scholar", {}, true},
        {"crossref", {true, false, false}, false}, // still needs review
        {"Crossref", {}, false}, // sources compare exactly
        {"foundation-models", {}, false}, // the on-device model verifies nothing
        {"llm-anthropic", {}, false},
        {"corvane", {}, false},
        {nullptr, {}, false},
        {"crossref", {false, true, false}, false}, // already accepted
        {"crossref", {false, true, true}, false}, // dismissed
        {"crossref", {false, false, true}, false}, // excluded without a decision
    };
    std::vector<std::shared_ptr<DocumentEntity>> documents;
    std::vector<std::shared_ptr<DocumentEntity>> expected;
    for (const Case& c : cases) {
        // Every document gets the same title; only the source and flags vary.
        documents.push_back(document(QStringLiteral("Title"),
                                     c.source ? std::optional(QString::fromLatin1(c.source)) : std::nullopt, c.flags));
        if (c.taken)
            expected.push_back(documents.back());
    }

    EXPECT_EQ(ReviewCoordinator::acceptVerified(documents, context()), int(expected.size()));
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.source ? c.source : "no source") + " " + ::testing::PrintToString(c.flags));
        // Taken documents end accepted; the rest keep the flags they were made with, in memory and
        // in the store.
        const Flags after = c.taken ? Flags{false, true, false} : c.flags;
        EXPECT_EQ(flagsOf(*documents[i]), after);
        EXPECT_EQ(storedFlags(*documents[i]), after);
    }
    EXPECT_EQ(ReviewCoordinator::acceptVerified(documents, context()), 0) << "nothing is left waiting";
}

TEST_F(ReviewCoordinatorTest, AcceptVerifiedWithNothingToTakeLeavesTheContextUnsaved)
{
    // Verified by its source but still needing review, so acceptVerified does not take it.
    const auto waiting = document(QStringLiteral("Waiting"), QStringLiteral("crossref"), {true, false, false});
    waiting->setExtractedYear(QStringLiteral("2001"));

    EXPECT_EQ(ReviewCoordinator::acceptVerified({waiting}, context()), 0);
    // The year edit stays pending and unwritten, since acceptVerified returned before saving.
    EXPECT_TRUE(context().hasChanges());
    EXPECT_FALSE(store.freshContext()->fetchAll<DocumentEntity>().front()->extractedYear().has_value());
    // An empty list also returns before any save.
    EXPECT_EQ(ReviewCoordinator::acceptVerified({}, context()), 0);
    EXPECT_TRUE(context().hasChanges());
}

// A failed save leaves nothing pending: the decision and the edits made before it are rolled
// back, so no later save writes half of what the user saw fail.
TEST_F(ReviewCoordinatorTest, AFailedSaveIsThrownAndRollsTheDecisionBack)
{
    using Operation = std::function<void(const std::shared_ptr<DocumentEntity>&, StoreContext&)>;
    // Each operation here saves; the catalog source and default flags make acceptVerified take the
    // document, so it too reaches the save.
    const std::pair<const char*, Operation> operations[] = {
        {"accept", [](const auto& document, StoreContext& context) { ReviewCoordinator::accept(*document, context); }},
        {"accept a list",
         [](const auto& document, StoreContext& context) { ReviewCoordinator::accept({document}, context); }},
        {"accept verified",
         [](const auto& document, StoreContext& context) {
             EXPECT_EQ(ReviewCoordinator::acceptVerified({document}, context), 1);
         }},
        {"dismiss",
         [](const auto& document, StoreContext& context) { ReviewCoordinator::setExcluded(*document, true, context); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const auto reviewed = document(QStringLiteral("Before"), QStringLiteral("crossref"));
        // A pending edit made before the decision, to check that the rollback covers it as well.
        reviewed->setExtractedTitle(QStringLiteral("Edited"));
        // With writes refused, the save inside the operation throws ObjectStoreError.
        store.refuseWrites(true);
        EXPECT_THROW(operation(reviewed, context()), ObjectStoreError);
        store.refuseWrites(false);

        // After the throw the document in memory is back to its saved state: default flags and the
        // saved title.
        EXPECT_EQ(flagsOf(*reviewed), Flags{});
        EXPECT_EQ(reviewed->extractedTitle(), QStringLiteral("Before"));
        EXPECT_FALSE(context().hasChanges());
        // The store holds no trace of the decision either.
        EXPECT_EQ(storedFlags(*reviewed), Flags{});
    }
}

} // namespace
} // namespace quillbrae
