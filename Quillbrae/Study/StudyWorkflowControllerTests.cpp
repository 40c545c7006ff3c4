/*
 * Tests StudyWorkflowController against a temporary store. The fixture inserts a project and
 * builds its own controller rather than taking one from forProject, so no state is shared between
 * tests. The tests cover the initial state and the refusal of discovery until every accepted
 * document has current study text. They check which stored versions count, how the selection
 * orders spans and emits signals, and how previews share one budget. They also cover page-text
 * formatting, the digest state signals, and extraction: its marking, its failure reporting and its
 * survival of the controller's deletion.
 */
#include "Study/StudyWorkflowController.h"

#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Study/StudyArtifactService.h"
#include "Study/StudyWorkflowError.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillbrae {
namespace {

using testing::acceptedDocument;
using testing::waitForTask;

// Flattens a selection to its page numbers, giving an empty list for no selection.
std::vector<std::int64_t> pages(const std::optional<SynthesisSelection>& selection)
{
    std::vector<std::int64_t> result;
    if (selection)
        for (const PageTextSpan& span : selection->spans)
            result.push_back(span.pageNumber);
    return result;
}

// Fixes the extractor fields so that only the pages and the source hash vary. Storing again under
// a different hash makes a new current version, as the version test shows.
DocumentTextArtifact studyText(std::vector<DocumentPageText> pageTexts, std::string sourceHash = "hash")
{
    return DocumentTextArtifact{.sourceHash = std::move(sourceHash),
                                .extractorHash = "x",
                                .extractionVersion = "1",
                                .pages = std::move(pageTexts)};
}

QCoro::Task<DocumentTextArtifact> returning(DocumentTextArtifact artifact)
{
    co_return artifact;
}

class StudyWorkflowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context().insert(project);
        context().save();
    }

    StoreContext& context() { return store.context(); }

    // A document accepted into the project under `path`.
    std::shared_ptr<DocumentEntity> member(const QString& path)
    {
        // The "Trials/" prefix lets the discovery message show that only the file name is kept.
        auto document = acceptedDocument(context(), path);
        document->setRelativePath("Trials/" + path);
        addAcceptedDocuments({document}, *project, context());
        return document;
    }

    std::shared_ptr<DocumentTextArtifactEntity> storeText(const QUuid& documentID, std::vector<DocumentPageText> text,
                                                          std::string sourceHash = "hash")
    {
        return StudyArtifactService::storeArtifact(studyText(std::move(text), std::move(sourceHash)), documentID,
                                                   context());
    }

    testing::TemporaryAppStore store;
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Trial");
    // Built directly, so it starts empty and is deleted with the fixture.
    StudyWorkflowController workflow;
};

TEST_F(StudyWorkflowControllerTest, StartsEmpty)
{
    EXPECT_TRUE(workflow.extracting().empty());
    EXPECT_TRUE(workflow.documentError().empty());
    EXPECT_FALSE(workflow.discoveryBlockReason());
    EXPECT_FALSE(workflow.synthesisResult());
    EXPECT_FALSE(workflow.synthesisError());
    EXPECT_FALSE(workflow.synthesizing());
    EXPECT_FALSE(workflow.selection());
}

// A project with no accepted documents is not refused; it simply yields no candidates.
TEST_F(StudyWorkflowControllerTest, AProjectWithoutAcceptedDocumentsDiscoversNothingAndIsNotRefused)
{
    EXPECT_TRUE(workflow.documentsMissingStudyText(*project, context()).empty());
    EXPECT_TRUE(workflow.discoverTablesAndFigures(project, context()).empty());
    EXPECT_FALSE(workflow.discoveryBlockReason());
}

TEST_F(StudyWorkflowControllerTest, DiscoveryIsRefusedUntilEveryAcceptedDocumentHasStudyText)
{
    const auto first = member("a.pdf");
    const auto second = member("b.pdf");
    EXPECT_EQ(workflow.documentsMissingStudyText(*project, context()), (std::set<QUuid>{first->id(), second->id()}));

    // The spy starts after the members are added, so the one counted signal comes from setting the
    // block reason.
    QSignalSpy changes(&workflow, &StudyWorkflowController::changed);
    try {
        workflow.discoverTablesAndFigures(project, context());
        FAIL() << "discovered";
    } catch (const StudyWorkflowError& refusal) {
        EXPECT_EQ(refusal.kind(), StudyWorkflowError::Kind::extractionRequired);
        EXPECT_EQ(refusal.message(), "Extract study text for a.pdf, b.pdf before discovering tables and figures.");
    }
    EXPECT_EQ(workflow.discoveryBlockReason(),
              QString("Extract study text for a.pdf, b.pdf before discovering tables and figures."));
    EXPECT_EQ(changes.count(), 1);
    // A fresh context proves that the refused discovery saved no candidates.
    EXPECT_TRUE(store.freshContext()->fetchAll<StudyArtifactCandidateEntity>().empty());

    // The first text holds a "Table 2" caption over a pipe grid, and the second a "Figure 1"
    // caption. Discovery yields one candidate for each, in the documents' order.
    storeText(first->id(), {{1, "Results\nTable 2: Doses\nArm | Dose\nA | 10\nB | 20\n"}});
    storeText(second->id(), {{1, "Figure 1. Flow of participants\n"}});
    // Extracting alone does not clear the reason; the next discovery does.
    EXPECT_TRUE(workflow.documentsMissingStudyText(*project, context()).empty());
    // Storing text alone leaves the old reason in place; only the discovery below clears it.
    EXPECT_TRUE(workflow.discoveryBlockReason());

    const auto candidates = workflow.discoverTablesAndFigures(project, context());
    EXPECT_FALSE(workflow.discoveryBlockReason());
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0]->label(), "Table 2");
    EXPECT_EQ(candidates[1]->label(), "Figure 1");
    // The candidates were saved, since a separate context sees both.
    EXPECT_EQ(store.freshContext()->fetchAll<StudyArtifactCandidateEntity>().size(), 2u);
}

TEST_F(StudyWorkflowControllerTest, OnlyTheCurrentVersionCountsAsStudyText)
{
    const auto document = member("a.pdf");
    // The hashes h1 and h2 make the second store a new version, so the first one stops being
    // current.
    const auto old = storeText(document->id(), {{1, "Old"}}, "h1");
    storeText(document->id(), {{1, "New"}}, "h2");
    EXPECT_FALSE(old->isCurrent());
    EXPECT_TRUE(workflow.documentsMissingStudyText(*project, context()).empty());
    // A version of a document outside the project counts for nothing.
    storeText(QUuid::createUuid(), {{1, "Other"}});
    // The outsider has no stored text, so it is the only document missing one; the text stored for
    // an unrelated id counts for nothing.
    const auto outsider = member("c.pdf");
    EXPECT_EQ(workflow.documentsMissingStudyText(*project, context()), std::set<QUuid>{outsider->id()});
}

TEST_F(StudyWorkflowControllerTest, TheSelectionKeepsDifferentSpansOfOneArtifactByPage)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QSignalSpy selectionChanges(&workflow, &StudyWorkflowController::selectionChanged);

    // Pages selected in the order 5, 2, 9 are kept as 2, 5, 9, and each of the three selections
    // emits once.
    for (const std::int64_t page : {5, 2, 9})
        workflow.setPageSelected(true, {page, 0, 10}, a);
    EXPECT_EQ(pages(workflow.selection()), (std::vector<std::int64_t>{2, 5, 9}));
    EXPECT_TRUE(workflow.isPageSelected({5, 0, 10}, a));
    // A different end offset is a different span, so it is not selected.
    EXPECT_FALSE(workflow.isPageSelected({5, 0, 11}, a));
    EXPECT_FALSE(workflow.isPageSelected({5, 0, 10}, b));
    EXPECT_EQ(selectionChanges.count(), 3);

    workflow.setPageSelected(true, {5, 0, 10}, a);
    EXPECT_EQ(pages(workflow.selection()), (std::vector<std::int64_t>{2, 5, 9}));
    EXPECT_EQ(selectionChanges.count(), 3) << "nothing changed";

    // Two spans of one page keep their order.
    workflow.setPageSelected(true, {5, 20, 30}, a);
    ASSERT_EQ(workflow.selection()->spans.size(), 4u);
    EXPECT_EQ(workflow.selection()->spans[1], (PageTextSpan{5, 0, 10}));
    EXPECT_EQ(workflow.selection()->spans[2], (PageTextSpan{5, 20, 30}));

    // Selecting in artifact b drops a's four spans, leaving only page 3.
    workflow.setPageSelected(true, {3, 0, 4}, b);
    ASSERT_TRUE(workflow.selection());
    EXPECT_EQ(workflow.selection()->artifactID, b);
    EXPECT_EQ(pages(workflow.selection()), (std::vector<std::int64_t>{3}));

    workflow.setPageSelected(false, {3, 0, 4}, b);
    EXPECT_FALSE(workflow.selection());

    workflow.setPageSelected(true, {3, 0, 4}, b);
    // Deselecting {7,0,4} in artifact a starts from a's empty span list, so b's selection is
    // dropped even though nothing of a was selected.
    workflow.setPageSelected(false, {7, 0, 4}, a);
    EXPECT_FALSE(workflow.selection()) << "deselecting in another artifact drops the selection";
}

TEST_F(StudyWorkflowControllerTest, PreviewsShareOneBudgetInPageOrder)
{
    const auto document = member("a.pdf");
    // The three pages have 8000, 7000 and 100 characters. With a budget of 12000, page 1 is taken
    // whole, page 2 is cut to 12000 − 8000 = 4000, and page 3 is left out.
    const auto record = storeText(
        document->id(), {{1, std::string(8000, 'a')}, {2, std::string(7000, 'b')}, {3, std::string(100, 'c')}});
    EXPECT_TRUE(workflow.evidencePreviews(context(), 12000).empty()) << "no selection";
    // Selected as 3, 1, 2 but resolved in page order.
    for (const std::int64_t page : {3, 1, 2})
        workflow.setPageSelected(true, {page, 0, page == 1 ? 8000 : page == 2 ? 7000 : 100}, record->id());

    const auto previews = workflow.evidencePreviews(context(), 12000);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].pageNumber, 1);
    EXPECT_EQ(previews[0].text.size(), 8000u);
    EXPECT_EQ(previews[1].pageNumber, 2);
    EXPECT_EQ(previews[1].text.size(), 4000u);
    EXPECT_TRUE(workflow.evidencePreviews(context(), 0).empty());
    EXPECT_TRUE(workflow.evidencePreviews(context(), -5).empty());

    // A superseded version still gives its pages; a version that is gone gives nothing.
    storeText(document->id(), {{1, "Other"}}, "h2");
    EXPECT_EQ(workflow.evidencePreviews(context(), 12000).size(), 2u);
    workflow.setPageSelected(true, {1, 0, 5}, QUuid::createUuid());
    EXPECT_TRUE(workflow.evidencePreviews(context(), 12000).empty());
}

TEST(StudyWorkflowControllerText, PageTextBlocksAreTrimmedAndSeparatedByAnEmptyLine)
{
    // "  Results\n" is trimmed to "Results", and the two blocks are joined by one empty line.
    EXPECT_EQ(waitForTask(StudyWorkflowController::pageTextBlocks({{2, "  Results\n"}, {5, "Methods"}})),
              "Page 2: Results\n\nPage 5: Methods");
    EXPECT_EQ(waitForTask(StudyWorkflowController::pageTextBlocks({})), "");
}

TEST_F(StudyWorkflowControllerTest, TheDigestStateIsWrittenByItsRunAndAnnounced)
{
    QSignalSpy changes(&workflow, &StudyWorkflowController::changed);
    // Four calls give three signals, because setting the error to none matches its initial value.
    workflow.setSynthesizing(true);
    workflow.setSynthesisError(std::nullopt);
    workflow.setSynthesisResult(StudySynthesisResult{"Page 1: x", {{1, "x"}}});
    workflow.setSynthesizing(false);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(workflow.synthesisResult(), (StudySynthesisResult{"Page 1: x", {{1, "x"}}}));
    // A failure after a success keeps the earlier result.
    workflow.setSynthesisError(QString("Failed."));
    EXPECT_EQ(workflow.synthesisError(), QString("Failed."));
    EXPECT_TRUE(workflow.synthesisResult()) << "kept until a later success";
}

TEST_F(StudyWorkflowControllerTest, AnExtractionIsMarkedWhileItRunsAndStoresTheText)
{
    const auto document = member("a.pdf");
    QSignalSpy changes(&workflow, &StudyWorkflowController::changed);
    bool sawRunning = false;
    // Runs inside the extraction, so it sees the id marked as in flight and no error.
    auto extractor = [&](std::shared_ptr<DocumentEntity> extracted) -> QCoro::Task<DocumentTextArtifact> {
        sawRunning = workflow.isExtracting(extracted->id()) && !workflow.documentError(extracted->id());
        return returning(studyText({{1, "Results"}}));
    };
    QCoro::waitFor(workflow.extractStudyText(document, context(), extractor));

    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(workflow.extracting().empty());
    EXPECT_TRUE(workflow.documentError().empty());
    // At least the start and the end each emit once.
    EXPECT_GE(changes.count(), 2);
    // A fresh context shows that the text was saved, not just inserted.
    const auto reader = store.freshContext();
    const auto current = StudyArtifactService::currentArtifact(document->id(), *reader);
    ASSERT_TRUE(current);
    EXPECT_EQ(StudyArtifactService::decodeTextArtifact(*current).pages,
              (std::vector<DocumentPageText>{{1, "Results"}}));
}

TEST_F(StudyWorkflowControllerTest, AFailedExtractionBecomesTheDocumentsErrorUntilItsNextStart)
{
    const auto first = member("a.pdf");
    const auto second = member("b.pdf");
    // Throws before any task exists; the throw escapes from the extractor call inside
    // runExtraction's try and is caught there.
    auto failing = [](std::shared_ptr<DocumentEntity>) -> QCoro::Task<DocumentTextArtifact> {
        throw std::runtime_error("no file");
    };
    QCoro::waitFor(workflow.extractStudyText(first, context(), failing));
    QCoro::waitFor(workflow.extractStudyText(second, context(), failing));
    // This failure is reported with the generic sentence.
    EXPECT_EQ(workflow.documentError(first->id()), QString("The operation couldn't be completed."));
    EXPECT_TRUE(workflow.documentError(second->id()));
    EXPECT_TRUE(workflow.extracting().empty());

    // A failure to store is reported the same way.
    store.refuseWrites(true);
    QCoro::waitFor(workflow.extractStudyText(second, context(), [](std::shared_ptr<DocumentEntity>) {
        return returning(studyText({{1, "x"}}));
    }));
    store.refuseWrites(false);
    EXPECT_TRUE(workflow.documentError(second->id()));

    // Starting from "unset" shows that the extractor really read the error and found none, because
    // beginExtraction had already erased it.
    std::optional<QString> errorAtStart = QString("unset");
    QCoro::waitFor(workflow.extractStudyText(first, context(), [&](std::shared_ptr<DocumentEntity> extracted) {
        errorAtStart = workflow.documentError(extracted->id());
        return returning(studyText({{1, "Results"}}));
    }));
    EXPECT_FALSE(errorAtStart);
    EXPECT_FALSE(workflow.documentError(first->id()));
    // Each start clears only its own document's error.
    EXPECT_TRUE(workflow.documentError(second->id())) << "other documents keep theirs";
}

TEST_F(StudyWorkflowControllerTest, AnExtractionOutlivesItsController)
{
    const auto document = member("a.pdf");
    auto controller = std::make_unique<StudyWorkflowController>();
    // The controller is deleted while its extraction runs. The finish callback's QPointer is then
    // null, so nothing touches the deleted object, and the text is still stored through the
    // fixture's context.
    auto extracting = controller->extractStudyText(document, context(), [&](std::shared_ptr<DocumentEntity>) {
        controller.reset();
        return returning(studyText({{1, "Results"}}));
    });
    QCoro::waitFor(std::move(extracting));
    EXPECT_TRUE(StudyArtifactService::currentArtifact(document->id(), context()));
}

} // namespace
} // namespace quillbrae
