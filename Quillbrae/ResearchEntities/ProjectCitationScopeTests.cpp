/*
 * Tests the citation scope functions against a temporary app store. The fixture stores one project
 * whose updatedAt is set far in the past, so any touch of that date shows up. The tests cover four
 * areas: adding and removing links with their save and date rules, a save that fails, the
 * document-to-input mapping, and when the scope hash changes. storedUpdatedAt reads through a
 * separate context, so it sees only what was really saved.
 */
#include "ResearchEntities/ProjectCitationScope.h"

#include "Store/ObjectStoreError.h"
#include "TemporaryAppStore.h"

#include "Platform/UUID.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::acceptedDocument;

// A fixed past instant, earlier than any current time used in these tests.
const QDateTime kLongAgo = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);

class ProjectCitationScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Survey");
        project->setUpdatedAt(kLongAgo);
        context().insert(project);
        context().save();
    }

    StoreContext& context() { return app.context(); }

    // Dereferences the title without a check; every document passed here is made with a title.
    std::vector<QString> titles(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
    {
        std::vector<QString> result;
        for (const auto& document : documents)
            result.push_back(*document->extractedTitle());
        return result;
    }

    std::vector<QString> scopeTitles() { return titles(acceptedDocuments(*project, context())); }

    // The project's updatedAt as stored, read through a context of its own.
    QDateTime storedUpdatedAt()
    {
        // A fresh context sees only saved data, not the pending edits in the fixture's context.
        StoreContext reader(app.store());
        for (const auto& stored : reader.fetchAll<ResearchProject>()) {
            if (stored->id() == project->id())
                return stored->updatedAt();
        }
        // A null date if the project is not in the store.
        return {};
    }

    testing::TemporaryAppStore app;
    std::shared_ptr<ResearchProject> project;
};

TEST_F(ProjectCitationScopeTest, AddingLinksEachQualifyingNewDocumentOnce)
{
    const auto accepted = acceptedDocument(context(), "Accepted");
    const auto dismissed = acceptedDocument(context(), "Dismissed");
    dismissed->setExcludedFromLibrary(true);
    const auto blank = acceptedDocument(context(), "Blank");
    blank->setExtractedTitle(" \t\n");
    const auto unreviewed = acceptedDocument(context(), "Unreviewed");
    unreviewed->setReviewedByUser(false);
    const auto second = acceptedDocument(context(), "Second");
    context().save();

    // Only the first "accepted" and "second" qualify. The duplicate is counted once, and the
    // dismissed, blank-titled and unreviewed documents are skipped.
    EXPECT_EQ(addAcceptedDocuments({accepted, accepted, dismissed, blank, unreviewed, second}, *project, context()), 2);
    EXPECT_FALSE(context().hasChanges());
    const QDateTime touched = storedUpdatedAt();
    EXPECT_GT(touched, kLongAgo);
    EXPECT_EQ(memberships(*project, context()).size(), 2u);

    // Both are already members, so no save happens and the project date stays as it was.
    EXPECT_EQ(addAcceptedDocuments({second, accepted}, *project, context()), 0);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(project->updatedAt(), touched);
    EXPECT_EQ(memberships(*project, context()).size(), 2u);
}

TEST_F(ProjectCitationScopeTest, TheScopeHoldsTheQualifyingMembersInStoreOrder)
{
    const auto first = acceptedDocument(context(), "First");
    const auto elsewhere = acceptedDocument(context(), "Elsewhere");
    const auto third = acceptedDocument(context(), "Third");
    const auto fourth = acceptedDocument(context(), "Fourth");
    const auto other = std::make_shared<ResearchProject>("Other");
    context().insert(other);
    context().save();
    // The documents are added in reverse order, yet the scope lists them in store order.
    addAcceptedDocuments({fourth, third, first}, *project, context());
    addAcceptedDocuments({elsewhere}, *other, context());
    EXPECT_EQ(scopeTitles(), (std::vector<QString>{"First", "Third", "Fourth"}));

    // A member dismissed later drops out; its membership stays.
    third->setExcludedFromLibrary(true);
    // A member whose document is deleted contributes nothing.
    context().remove(fourth);
    context().save();
    // The removed document and the dismissed one both drop out of the scope, while all three
    // memberships remain.
    EXPECT_EQ(scopeTitles(), std::vector<QString>{"First"});
    EXPECT_EQ(memberships(*project, context()).size(), 3u);
    EXPECT_EQ(titles(acceptedDocuments(*other, context())), std::vector<QString>{"Elsewhere"});
}

TEST_F(ProjectCitationScopeTest, RemovingUnlinksEveryMembershipOfTheDocumentAndAlwaysTouchesTheProject)
{
    const auto twice = acceptedDocument(context(), "Twice");
    const auto kept = acceptedDocument(context(), "Kept");
    // Two memberships of the same document are made directly, which addAcceptedDocuments would
    // never do.
    context().insert(std::make_shared<ProjectDocumentMembership>(project->id(), twice->id()));
    context().insert(std::make_shared<ProjectDocumentMembership>(project->id(), twice->id()));
    context().insert(std::make_shared<ProjectDocumentMembership>(project->id(), kept->id()));
    context().save();

    removeDocument(twice->id(), *project, context());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(scopeTitles(), std::vector<QString>{"Kept"});
    EXPECT_EQ(memberships(*project, context()).size(), 1u);
    EXPECT_GT(storedUpdatedAt(), kLongAgo);

    // The date is reset, so the next call must change it again.
    project->setUpdatedAt(kLongAgo);
    context().save();
    // An id that matches no membership still updates the date and saves.
    removeDocument(QUuid::createUuid(), *project, context());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_GT(storedUpdatedAt(), kLongAgo);
    EXPECT_EQ(memberships(*project, context()).size(), 1u);
}

TEST_F(ProjectCitationScopeTest, AFailedSaveLeavesNothingOfTheEditPending)
{
    const auto accepted = acceptedDocument(context(), "Accepted");
    context().save();
    // Every save now fails, so both calls throw after making their changes in the context.
    app.refuseWrites(true);
    EXPECT_THROW(addAcceptedDocuments({accepted}, *project, context()), ObjectStoreError);
    EXPECT_THROW(removeDocument(accepted->id(), *project, context()), ObjectStoreError);
    EXPECT_FALSE(context().hasChanges());
    // The rollback also restores the in-memory project's date, not only the store's.
    EXPECT_EQ(project->updatedAt(), kLongAgo);
    app.refuseWrites(false);
    // Reads again once writes are allowed; the failed add left no membership behind.
    EXPECT_TRUE(memberships(*project, context()).empty());
}

struct AuthorCase {
    std::optional<QString> text;
    std::vector<std::string> expected;
};

struct YearCase {
    std::optional<QString> text;
    std::optional<std::int64_t> expected;
};

TEST_F(ProjectCitationScopeTest, AnalysisInputSplitsAuthorsAndReadsOnlyWholeYears)
{
    // For example, "Ada; ; Bo" keeps a blank author for the space-only piece, while "Ada;;Bo"
    // drops the empty piece. A newline is not trimmed, and commas inside a name are kept.
    const AuthorCase authorCases[] = {
        {std::nullopt, {}},
        {"Ada; ; Bo", {"Ada", "", "Bo"}},
        {"Ada;;Bo", {"Ada", "Bo"}},
        {";", {}},
        {" Ada\t;Bo ; ", {"Ada", "Bo", ""}},
        {"Ada\n", {"Ada\n"}},
        {"Lovelace, Ada", {"Lovelace, Ada"}},
    };
    const auto document = acceptedDocument(context(), "Title");
    for (const auto& c : authorCases) {
        document->setExtractedAuthor(c.text);
        EXPECT_EQ(analysisInput(*document).authors, c.expected) << c.text.value_or("(absent)").toStdString();
    }

    // A year counts only as a whole signed decimal. Surrounding spaces, a lone or doubled sign,
    // non-ASCII digits and a value too large for int64 all give no year.
    const YearCase yearCases[] = {
        {"2019", 2019},
        {"+2019", 2019},
        {"-12", -12},
        {"2019 ", std::nullopt},
        {" 2019", std::nullopt},
        {"c. 2019", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"２０１９", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : yearCases) {
        document->setExtractedYear(c.text);
        EXPECT_EQ(analysisInput(*document).year, c.expected) << c.text.value_or("(absent)").toStdString();
    }
}

TEST_F(ProjectCitationScopeTest, AnalysisInputCarriesTheDocumentsFactsAsTheyAre)
{
    // This document is never inserted in a store; analysisInput works on the object alone. Its
    // sha256 starts empty.
    auto document = std::make_shared<DocumentEntity>("a.pdf", "com.adobe.pdf", "pdf", 4096, "", 0);
    document->setExtractedTitle("  Untrimmed title ");
    document->setExtractedContainer("Journal");
    document->setExtractedDOI(" ");
    document->setExtractedArxiv("");
    document->setExtractedISBN("9780262033848");
    document->setEnrichmentSource("crossref");
    document->setReviewedByUser(true);

    const CitationAnalysisInput input = analysisInput(*document);
    EXPECT_EQ(input.id.lowercaseString(), document->id().toString(QUuid::WithoutBraces).toStdString());
    EXPECT_EQ(input.title, "  Untrimmed title ");
    EXPECT_EQ(input.venue, "Journal");
    EXPECT_EQ(input.publisher, std::nullopt);
    EXPECT_EQ(input.contentType, "com.adobe.pdf");
    EXPECT_EQ(input.category, "pdf");
    EXPECT_EQ(input.byteCount, 4096);
    // A single space is a present identifier; an empty text and an absent one are none.
    EXPECT_EQ(input.identifiers, (std::map<std::string, std::string>{{"doi", " "}, {"isbn", "9780262033848"}}));
    EXPECT_EQ(input.enrichmentSource, "crossref");
    EXPECT_TRUE(input.catalogVerified);
    EXPECT_TRUE(input.isAccepted);
    // An empty hash is still carried as the duplicate hash, but groups nothing.
    EXPECT_EQ(input.duplicateSHA, "");
    EXPECT_EQ(input.duplicateGroup, std::nullopt);

    // After these three changes the document is neither verified nor accepted, and a non-empty
    // hash now also forms a duplicate group.
    document->setSha256(QString(64, 'c'));
    document->setNeedsReview(true);
    document->setExcludedFromLibrary(true);
    const CitationAnalysisInput changed = analysisInput(*document);
    EXPECT_EQ(changed.duplicateSHA, std::string(64, 'c'));
    EXPECT_EQ(changed.duplicateGroup, std::string(64, 'c'));
    EXPECT_FALSE(changed.catalogVerified);
    EXPECT_FALSE(changed.isAccepted);

    // An absent title becomes an empty string.
    document->setExtractedTitle(std::nullopt);
    EXPECT_EQ(analysisInput(*document).title, "");
}

TEST_F(ProjectCitationScopeTest, TheScopeHashDependsOnTheDocumentsAndTheirFactsOnly)
{
    // An empty scope still has a hash, which must differ from the hash of a non-empty one.
    const CitationAnalysisScope empty = citationScope(*project, context());
    EXPECT_TRUE(empty.records.empty());
    EXPECT_EQ(empty.recordsJSON, "[]");

    // The same two documents, stored in the opposite order in a second store.
    const auto alpha = acceptedDocument(context(), " Alpha ");
    const auto beta = acceptedDocument(context(), "Beta");
    context().save();
    addAcceptedDocuments({alpha, beta}, *project, context());
    testing::TemporaryAppStore second;
    const auto betaAgain = acceptedDocument(second.context(), "Beta");
    const auto alphaAgain = acceptedDocument(second.context(), " Alpha ");
    // Copying the ids makes the two stores hold the same documents. The projects differ in id and
    // name, which must not affect the hash.
    betaAgain->setId(beta->id());
    alphaAgain->setId(alpha->id());
    const auto sameProject = std::make_shared<ResearchProject>("Another name");
    second.context().insert(sameProject);
    second.context().save();
    addAcceptedDocuments({betaAgain, alphaAgain}, *sameProject, second.context());

    const CitationAnalysisScope scope = citationScope(*project, context());
    EXPECT_EQ(citationScope(*sameProject, second.context()).scopeHash, scope.scopeHash);
    ASSERT_EQ(scope.records.size(), 2u);
    // The records are ordered by id, whatever the store order.
    EXPECT_LT(scope.records[0].id, scope.records[1].id);
    for (const auto& record : scope.records)
        EXPECT_TRUE(record.title == "Alpha" || record.title == "Beta") << record.title;
    EXPECT_EQ(scope.scopeHash.size(), 64u);
    EXPECT_NE(scope.scopeHash, empty.scopeHash);
}

TEST_F(ProjectCitationScopeTest, AVersionIsStaleOnceTheScopeHasChanged)
{
    const auto member = acceptedDocument(context(), "Member");
    const auto candidate = acceptedDocument(context(), "Candidate");
    candidate->setReviewedByUser(false);
    // A member that is not accepted: it is linked but outside the scope until it is reviewed.
    context().insert(std::make_shared<ProjectDocumentMembership>(project->id(), candidate->id()));
    context().save();
    addAcceptedDocuments({member}, *project, context());

    const DatasetVersionEntity version(nullptr, 1,
                                       QString::fromStdString(citationScope(*project, context()).scopeHash));
    EXPECT_FALSE(isStale(version, *project, context()));

    acceptedDocument(context(), "Not a member");
    EXPECT_FALSE(isStale(version, *project, context())) << "a document outside the project";

    // Changes are made without a save; the scope is read from the context's current objects.
    member->setExtractedDOI("10.1000/xyz");
    EXPECT_TRUE(isStale(version, *project, context())) << "a new identifier of a member";
    // Removing the DOI restores the original hash, so staleness depends only on the current facts,
    // not on their history.
    member->setExtractedDOI(std::nullopt);
    EXPECT_FALSE(isStale(version, *project, context()));

    candidate->setReviewedByUser(true);
    EXPECT_TRUE(isStale(version, *project, context())) << "one more member accepted";
}

} // namespace
} // namespace quillbrae
