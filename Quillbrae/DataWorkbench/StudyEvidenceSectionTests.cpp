/*
 * Widget tests of the study side of the research data workbench view: the per-document study-text
 * rows, the evidence section with its page toggles and digest, and the discovery of tables. The
 * fixture shows a top-level page and inserts a ResearchDataWorkbenchView into its layout. The view
 * is built with the bench's services or with replaced ones, such as a gated extraction coroutine.
 * Documents and study-text artifacts are saved through the store context, before or after the view
 * is placed. Tests drive the screen by clicks and read state back from both widgets and the
 * workflow controller, using settle and qWaitFor to let store changes and coroutines finish.
 */
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/EvidenceSection.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "DataWorkbench/StudyTextRow.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/StoreContext.h"
#include "Study/ModelSynthesisPanel.h"
#include "Study/StudyArtifactService.h"
#include "Study/StudyWorkflowController.h"

#include "DataWorkbench/WorkbenchText.h"

#include "DataWorkbenchTesting.h"

#include "Platform/Text.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quillbrae {
namespace {

using testing::acceptedDocument;

// Fixed extractor fields with one changeable source hash; tests pass distinct hashes when a
// document gets several texts in turn.
DocumentTextArtifact studyText(std::vector<DocumentPageText> pages, std::string sourceHash = "hash")
{
    return DocumentTextArtifact{
        .sourceHash = std::move(sourceHash), .extractorHash = "x", .extractionVersion = "1", .pages = std::move(pages)};
}

// The study side of a project's workbench, on its page, with documents accepted into the project.
class StudyEvidenceSectionTest : public ::testing::Test, protected testing::DataWorkbenchTestBench {
protected:
    // The stretch sits at index 0 before any view, so a view inserted at 0 lands above it.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&page);
        layout->addStretch(1);
        page.resize(1000, 900);
        page.show();
        page.activateWindow();
        // Visibility checks and mouse clicks rely on an active, shown window; the test stops here
        // if the window is never activated.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    // A document accepted into the project, saved.
    std::shared_ptr<DocumentEntity> member(const QString& title)
    {
        auto document = acceptedDocument(context(), title);
        // The relative path gives the file name that discovery messages quote, as in "Sleep and
        // memory.pdf".
        document->setRelativePath(title + ".pdf");
        addAcceptedDocuments({document}, *project, context());
        // Saved so that the view, built afterwards or notified, reads the document from the store.
        context().save();
        return document;
    }

    std::shared_ptr<DocumentTextArtifactEntity> storeText(const std::shared_ptr<DocumentEntity>& document,
                                                          std::vector<DocumentPageText> pages,
                                                          std::string sourceHash = "hash")
    {
        return StudyArtifactService::storeArtifact(studyText(std::move(pages), std::move(sourceHash)), document->id(),
                                                   context());
    }

    void placeView(ResearchDataWorkbenchModel::Services services)
    {
        // The store's change notifier lets texts stored after placement reach the view, as the
        // re-extraction test relies on.
        view = new ResearchDataWorkbenchView(project, settings, context(), app.store().changeNotifier(),
                                             std::move(services));
        static_cast<QVBoxLayout*>(page.layout())->insertWidget(0, view);
        // Expanded so that the group's contents are shown and clickable; processing events then
        // lets the first layout and reads happen.
        view->group().setExpanded(true);
        QCoreApplication::processEvents();
    }
    void placeView() { placeView(services()); }

    // Lets the store's changes reach the view.
    static void settle()
    {
        // A fixed number of rounds, since events handled in one round can post further events for
        // the next.
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
    }

    StudyWorkflowController& workflow() { return view->model().workflow(); }
    EvidenceSection& evidence()
    {
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(view->evidenceSection(), nullptr);
        return *view->evidenceSection();
    }

    static std::vector<std::int64_t> selectedPages(const StudyWorkflowController& workflow)
    {
        // Page numbers in the selection's span order; empty when nothing is selected.
        std::vector<std::int64_t> pages;
        if (workflow.selection())
            for (const PageTextSpan& span : workflow.selection()->spans)
                pages.push_back(span.pageNumber);
        return pages;
    }

    QWidget page;
    // A QPointer, so it becomes null once the view is deleted, as one test does.
    QPointer<ResearchDataWorkbenchView> view;
};

TEST_F(StudyEvidenceSectionTest, WithoutDocumentsThereAreNoRowsAndNoEvidence)
{
    // No document: no rows, no evidence section, and discovery enabled with no notice.
    placeView();
    EXPECT_TRUE(view->studyRows().isEmpty());
    EXPECT_EQ(view->evidenceSection(), nullptr);
    EXPECT_FALSE(view->discoveryNotice().isVisible());
    EXPECT_TRUE(view->discoverButton().isEnabled());
}

TEST_F(StudyEvidenceSectionTest, EachDocumentTellsWhetherItsStudyTextIsExtracted)
{
    const auto plain = member("Sleep and memory");
    const auto extracted = member("Diet trial");
    storeText(extracted, {{1, "a"}}, "v1");
    storeText(extracted, {{1, "b"}}, "v2");
    // Three extractions of one document leave version 3 as its current text.
    const auto third = storeText(extracted, {{1, "c"}}, "v3");
    ASSERT_EQ(third->versionNumber(), 3);
    placeView();

    const auto rows = view->studyRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->titleLabel().text(), "Sleep and memory");
    EXPECT_EQ(rows[0]->statusLabel().text(), "Study text not extracted");
    EXPECT_EQ(rows[0]->extractButton().text(), "Extract Study Text");
    EXPECT_EQ(rows[0]->extractButton().accessibleDescription(),
              "Reads the source document using its saved folder permission and preserves page boundaries");
    EXPECT_FALSE(rows[0]->errorLabel().isVisible());
    EXPECT_FALSE(rows[0]->spinner().isVisible());
    EXPECT_EQ(rows[1]->statusLabel().text(), "Extracted from the document's text layer · version 3");
    EXPECT_EQ(rows[1]->extractButton().text(), "Re-extract Study Text");

    // Discovery waits for the first document's study text.
    EXPECT_FALSE(view->discoverButton().isEnabled());
    // The evidence block lists the current text of the second.
    EXPECT_EQ(evidence().artifactTitles(), QStringList({"Diet trial"}));
    // The pages group starts collapsed.
    EXPECT_FALSE(evidence().pagesGroup().isExpanded());
    EXPECT_TRUE(evidence().synthesisPanel().isVisible());
}

TEST_F(StudyEvidenceSectionTest, HowTheStudyTextWasReadIsSaidInWordsNotByItsStoredName)
{
    // Each expected status is also used as the document's title, so the loop below compares each
    // row's status with its own title.
    const std::pair<DocumentTextExtractionMethod, QString> cases[] = {
        {DocumentTextExtractionMethod::embeddedText, "Extracted from the document's text layer · version 1"},
        {DocumentTextExtractionMethod::opticalCharacterRecognition,
         "Extracted by text recognition of the page images · version 1"},
        {DocumentTextExtractionMethod::mixed, "Extracted from the text layer and by text recognition · version 1"},
    };
    for (const auto& [method, expected] : cases) {
        DocumentTextArtifact text = studyText({{1, "Results"}});
        text.extractionMethod = method;
        StudyArtifactService::storeArtifact(text, member(expected)->id(), context());
    }
    placeView();
    const auto rows = view->studyRows();
    ASSERT_EQ(rows.size(), 3);
    for (StudyTextRow* row : rows)
        EXPECT_EQ(row->statusLabel().text(), row->titleLabel().text());
}

TEST_F(StudyEvidenceSectionTest, DocumentsWithoutStudyTextShowNoEvidenceBlockNorSynthesisPanel)
{
    member("Sleep and memory");
    placeView();
    EXPECT_EQ(view->studyRows().size(), 1);
    EXPECT_EQ(view->evidenceSection(), nullptr);
    EXPECT_EQ(view->findChild<ModelSynthesisPanel*>(), nullptr);
}

TEST_F(StudyEvidenceSectionTest, AnExtractionShowsItsProgressThenItsTextOrItsError)
{
    const auto document = member("Sleep and memory");
    // The gate holds the fake extraction until the test starts the timer, so the in-progress state
    // can be checked.
    QTimer gate;
    gate.setSingleShot(true);
    // Captured by reference, so flipping it makes the second extraction throw.
    bool fails = false;
    auto services = this->services();
    services.extractStudyText = [&](std::shared_ptr<DocumentEntity>) -> QCoro::Task<DocumentTextArtifact> {
        co_await qCoro(&gate, &QTimer::timeout);
        if (fails)
            throw std::runtime_error("unreadable");
        co_return studyText({{1, "Results"}, {2, "Methods"}});
    };
    placeView(std::move(services));
    StudyTextRow* row = view->studyRows().at(0);

    QTest::mouseClick(&row->extractButton(), Qt::LeftButton);
    EXPECT_TRUE(row->spinner().isVisible());
    EXPECT_EQ(row->spinner().accessibleName(), "Extracting study text");
    EXPECT_FALSE(row->extractButton().isEnabled());
    // A zero interval fires on the next event-loop turn, releasing the awaiting coroutine.
    gate.start(0);
    // The re-enabled button marks the end of the extraction; settle then lets the stored text
    // reach the rows and the evidence block.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->extractButton().isEnabled(); }, 2000));
    settle();
    EXPECT_FALSE(row->spinner().isVisible());
    EXPECT_EQ(row->statusLabel().text(), "Extracted from the document's text layer · version 1");
    EXPECT_EQ(row->extractButton().text(), "Re-extract Study Text");
    ASSERT_NE(view->evidenceSection(), nullptr) << "the new study text brings the evidence block";
    EXPECT_TRUE(view->discoverButton().isEnabled());

    // The second run throws, which must end in a visible error label in the error colour.
    fails = true;
    QTest::mouseClick(&row->extractButton(), Qt::LeftButton);
    gate.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->extractButton().isEnabled(); }, 2000));
    EXPECT_TRUE(row->errorLabel().isVisible());
    EXPECT_FALSE(row->errorLabel().text().isEmpty());
    EXPECT_EQ(row->errorLabel().accessibleName(), "Extraction error: " + row->errorLabel().text());
    EXPECT_EQ(row->errorLabel().palette().color(QPalette::WindowText), WorkbenchText::errorColour());
}

TEST_F(StudyEvidenceSectionTest, PageTogglesChooseWholePagesOfOneStudyText)
{
    const auto first = member("Sleep and memory");
    const auto second = member("Diet trial");
    // Page 1 is 200 characters long: its preview shows 180 of them, and its span below covers the
    // whole page.
    const std::string long200(200, 'x');
    const auto one = storeText(first, {{1, long200}, {2, "Two"}, {3, "Three"}});
    const auto other = storeText(second, {{1, "Other"}, {2, "More"}});
    placeView();
    EvidenceSection& section = evidence();
    EXPECT_EQ(section.artifactTitles(), QStringList({"Sleep and memory", "Diet trial"}));
    QCheckBox* page3 = section.pageToggle(one->id(), 3);
    ASSERT_NE(page3, nullptr);
    EXPECT_EQ(page3->text(), "Page 3");
    EXPECT_EQ(page3->accessibleDescription(), "Includes this page as a source reference in the evidence digest");
    EXPECT_EQ(section.pagePreview(one->id(), 1)->text(), QString::fromStdString(std::string(180, 'x')));
    EXPECT_FALSE(section.digestButton().isEnabled());
    EXPECT_EQ(section.digestButton().text(), "Create Evidence Digest");
    EXPECT_EQ(
        section.note().text(),
        "Evidence Digest stays offline. Model Synthesis is a separate, evidence-cited workflow configured below.");

    // Expanded so that the selection note is shown.
    section.pagesGroup().setExpanded(true);
    // Where the boxes are, the screen says that they tick pages of one document at a time.
    const QString rule = "Evidence comes from one document at a time: ticking a page of another document unticks "
                         "the pages already ticked.";
    EXPECT_TRUE(section.selectionNote().isVisible());
    EXPECT_EQ(section.selectionNote().text(), rule);
    // Ticked as 3, then 1, yet the selection lists pages in page order.
    page3->click();
    section.pageToggle(one->id(), 1)->click();
    EXPECT_EQ(selectedPages(workflow()), (std::vector<std::int64_t>{1, 3}));
    // Page 1 is selected whole: its span is 1, 0, 200 for the 200-character page.
    EXPECT_EQ(workflow().selection()->spans[0], (PageTextSpan{1, 0, 200}));
    EXPECT_TRUE(section.digestButton().isEnabled());

    // A page of another text starts a new selection, and the screen says what it unticked.
    section.pageToggle(other->id(), 1)->click();
    EXPECT_EQ(workflow().selection()->artifactID, other->id());
    EXPECT_EQ(selectedPages(workflow()), (std::vector<std::int64_t>{1}));
    EXPECT_FALSE(page3->isChecked());
    EXPECT_TRUE(section.pageToggle(other->id(), 1)->isChecked());
    EXPECT_EQ(section.selectionNote().text(),
              "Unticked the 2 pages ticked in \u201CSleep and memory\u201D: "
              "evidence comes from one document at a time.");
    EXPECT_EQ(section.selectionNote().accessibleName(), section.selectionNote().text());
    // Ticking more pages of the same text keeps the notice; ticking another's tells anew.
    section.pageToggle(other->id(), 2)->click();
    EXPECT_TRUE(section.selectionNote().text().startsWith("Unticked the 2 pages ticked in \u201CSleep"));
    // Unticking that page leaves one page of "Diet trial" ticked. Ticking page 3 of the first text
    // then unticks it, so the notice now speaks of one page, in the singular.
    section.pageToggle(other->id(), 2)->click();
    page3->click();
    EXPECT_EQ(section.selectionNote().text(),
              "Unticked the page ticked in \u201CDiet trial\u201D: evidence comes "
              "from one document at a time.");

    // Unticking the last page clears the selection, disables the digest and restores the rule
    // text.
    page3->click();
    EXPECT_FALSE(workflow().selection().has_value());
    EXPECT_FALSE(section.digestButton().isEnabled());
    EXPECT_EQ(section.selectionNote().text(), rule);
}

TEST_F(StudyEvidenceSectionTest, OneStudyTextNeedsNoWordAboutOthers)
{
    const auto text = storeText(member("Sleep and memory"), {{1, "Results"}});
    placeView();
    evidence().pagesGroup().setExpanded(true);
    evidence().pageToggle(text->id(), 1)->click();
    // With a single text there is nothing to untick elsewhere, so no note is shown.
    EXPECT_FALSE(evidence().selectionNote().isVisible());
}

TEST_F(StudyEvidenceSectionTest, TheTicksAndTheDigestAreThereAgainWhenTheUserComesBack)
{
    const auto document = member("Sleep and memory");
    const auto text = storeText(document, {{1, "Results"}, {2, "Methods"}});
    placeView();
    evidence().pageToggle(text->id(), 2)->click();
    evidence().digestButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workflow().synthesisResult().has_value(); }, 2000));

    // The user goes to another screen, Settings for instance, and comes back to a new workbench.
    delete view.data();
    settle();
    placeView();
    // The tick and the digest come back in the new view.
    EXPECT_TRUE(evidence().pageToggle(text->id(), 2)->isChecked());
    EXPECT_FALSE(evidence().pageToggle(text->id(), 1)->isChecked());
    EXPECT_TRUE(evidence().digestBox().isVisible());
    EXPECT_EQ(evidence().digestText().text(), "Page 2: Methods");
    EXPECT_TRUE(evidence().digestButton().isEnabled());
}

TEST_F(StudyEvidenceSectionTest, TheDigestKeepsToTwelveThousandCharactersWithOneReferencePerExcerpt)
{
    const auto document = member("Sleep and memory");
    // 8000 + 5000 + 3000 characters exceed the 12,000 limit. Page 1 is kept whole, page 2 is cut
    // to 4000 to reach 12,000, and page 3 is dropped; the "Page N: " prefixes are not counted.
    const auto text = storeText(
        document,
        {{1, std::string(8000, 'a')}, {2, std::string(5000, 'b')}, {3, std::string(3000, 'c')}, {4, "  \n "}});
    placeView();
    EvidenceSection& section = evidence();
    for (int number : {1, 2, 3})
        section.pageToggle(text->id(), number)->click();

    section.digestButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workflow().synthesisResult().has_value(); }, 2000));
    EXPECT_FALSE(workflow().synthesizing());
    const StudySynthesisResult& result = *workflow().synthesisResult();
    ASSERT_EQ(result.evidence.size(), 2u);
    EXPECT_EQ(result.evidence[0].text.size(), 8000u);
    EXPECT_EQ(result.evidence[1].text.size(), 4000u);
    EXPECT_EQ(result.text,
              QString::fromStdString("Page 1: " + std::string(8000, 'a') + "\n\nPage 2: " + std::string(4000, 'b')));
    EXPECT_TRUE(section.digestBox().isVisible());
    EXPECT_EQ(section.digestBox().title(), "Evidence digest");
    EXPECT_EQ(section.digestText().text(), result.text);
    EXPECT_TRUE(section.digestText().textInteractionFlags() & Qt::TextSelectableByMouse);
    const auto lines = section.referenceLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->accessibleName(), "Evidence reference from page 1");
    EXPECT_EQ(lines[1]->accessibleName(), "Evidence reference from page 2");
    QStringList texts;
    for (const QLabel* label : lines[0]->findChildren<QLabel*>())
        texts.append(label->text());
    // Each reference line previews 120 characters of its excerpt.
    EXPECT_TRUE(texts.contains(QString::fromStdString("Page reference 1: " + std::string(120, 'a'))));

    // A blank page is an excerpt too, of nothing.
    for (int number : {1, 2, 3})
        section.pageToggle(text->id(), number)->click();
    section.pageToggle(text->id(), 4)->click();
    section.digestButton().click();
    // Waits for the new result by its size, since the earlier result already has a value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workflow().synthesisResult()->evidence.size() == 1; }, 2000));
    // The blank page's text comes out empty after its label.
    EXPECT_EQ(workflow().synthesisResult()->text, "Page 4: ");
    EXPECT_EQ(section.referenceLines().size(), 1);
}

TEST_F(StudyEvidenceSectionTest, ADigestWithoutSelectionOrEvidenceIsToldAndKeepsTheLastDigest)
{
    const auto document = member("Sleep and memory");
    const auto text = storeText(document, {{1, "Results"}, {2, "Methods"}});
    placeView();
    // Called directly, bypassing the disabled button, to reach the no-selection message.
    view->model().createEvidenceDigest();
    ASSERT_TRUE(view->model().message().has_value());
    EXPECT_EQ(*view->model().message(), "Select at least one page of evidence before synthesizing.");
    EXPECT_FALSE(workflow().synthesizing());
    view->model().dismissMessage();

    evidence().pageToggle(text->id(), 1)->click();
    evidence().digestButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workflow().synthesisResult().has_value(); }, 2000));
    const StudySynthesisResult first = *workflow().synthesisResult();
    EXPECT_EQ(first.text, "Page 1: Results");

    // The selected version is gone: the digest fails and the last one stays.
    context().remove(text);
    context().save();
    evidence().digestButton().click();
    // The failure shows only as a message, while the previous result stays as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model().message().has_value(); }, 2000));
    EXPECT_EQ(workflow().synthesisResult(), first);
    EXPECT_FALSE(workflow().synthesizing());
}

TEST_F(StudyEvidenceSectionTest, AfterAReExtractionTheTicksStayOnTheFormerVersion)
{
    const auto document = member("Sleep and memory");
    const auto former = storeText(document, {{1, "Old results"}}, "old");
    placeView();
    // The tick is placed on the former text before the new extraction.
    evidence().pageToggle(former->id(), 1)->click();

    const auto current = storeText(document, {{1, "New results"}}, "new");
    settle();
    ASSERT_NE(evidence().pageToggle(current->id(), 1), nullptr);
    // The evidence lists only the current text, so the former page's toggle is gone.
    EXPECT_EQ(evidence().pageToggle(former->id(), 1), nullptr) << "only current text is listed";
    EXPECT_FALSE(evidence().pageToggle(current->id(), 1)->isChecked());
    EXPECT_TRUE(evidence().digestButton().isEnabled());
    evidence().digestButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workflow().synthesisResult().has_value(); }, 2000));
    // The digest still reads the former text that stayed selected.
    EXPECT_EQ(workflow().synthesisResult()->text, "Page 1: Old results");
}

TEST_F(StudyEvidenceSectionTest, DiscoveryBeforeStudyTextTellsWhichDocumentsLackIt)
{
    member("Sleep and memory");
    placeView();
    EXPECT_FALSE(view->discoverButton().isEnabled());
    // Run directly, bypassing the disabled button, to see the message that names the file lacking
    // text.
    view->model().runDiscovery();
    ASSERT_TRUE(view->model().message().has_value());
    EXPECT_EQ(*view->model().message(),
              "Extract study text for Sleep and memory.pdf before discovering tables and figures.");
    EXPECT_TRUE(view->discoveryNotice().isVisible());
    EXPECT_EQ(view->discoveryNoticeText().text(), *view->model().message());
}

TEST_F(StudyEvidenceSectionTest, DiscoveryOverStudyTextBringsItsCandidatesToReview)
{
    const auto document = member("Sleep and memory");
    // Page 2 holds a table with "|" separators and page 3 a table separated by spaces: only the
    // first yields a candidate, while the second is reported as seen.
    storeText(document,
              {{2, "Results\nTable 1 Doses by arm\nArm | Dose\nA | 10\nB | 20\nAfterwards"},
               {3, "Table 2: Adverse events\nArm Events Patients\nA 3 12\nB 5 11"}});
    placeView();
    StudyTextRow* row = view->studyRows().at(0);
    EXPECT_FALSE(row->unreadTablesLabel().isVisible());
    ASSERT_TRUE(view->discoverButton().isEnabled());
    view->discoverButton().click();
    // On failure the message is printed to explain it.
    EXPECT_FALSE(view->model().message().has_value()) << view->model().message().value_or("").toStdString();
    // Discovery finishes asynchronously; the test waits for the first candidate card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->candidateCards().isEmpty(); }, 2000));
    EXPECT_FALSE(view->discoveryNotice().isVisible());
    EXPECT_EQ(view->candidateCards().size(), 1);
    // The typeset table was seen and not read: the document's row says so.
    EXPECT_TRUE(row->unreadTablesLabel().isVisible());
    EXPECT_EQ(row->unreadTablesLabel().text(),
              "Seen but not read as a table: Table 2 (page 3). Only tables whose columns are separated by "
              "\u201C|\u201D in the page text can be read.");
}

} // namespace
} // namespace quillbrae
