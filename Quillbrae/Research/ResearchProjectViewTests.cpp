#include "Research/ResearchProjectView.h"

#include "Research/LocalAnalysisError.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "TemporaryAppStore.h"

#include "Analysis/LocalDatasetAnalyzer.h"

#include <QApplication>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::acceptedDocument;

// A service call that waits until the test lets it answer (with the real analyzer's contract) or
// until it is cancelled.
struct HeldService {
    // Replaced on each call of the executor, so it always belongs to the latest analysis; tests
    // wait for it to become non-null to know the service has been reached.
    std::shared_ptr<QPromise<void>> end;
    ResearchAnalysisController::ProgressHandler report;

    // The lambda captures this, so the fixture's service must outlive every page made with it;
    // pages are locals of each test and are destroyed first.
    ResearchAnalysisController::Executor executor()
    {
        return [this](std::string rows, ResearchAnalysisController::ProgressHandler onProgress, std::stop_token stop) {
            return answer(this, std::move(rows), std::move(onProgress), std::move(stop));
        };
    }

    // A static coroutine given the service pointer explicitly, so the frame holds its own copies
    // of the rows, handler and stop token while it is suspended.
    static QCoro::Task<TalvikContract> answer(HeldService* service, std::string rows,
                                              ResearchAnalysisController::ProgressHandler onProgress,
                                              std::stop_token stop)
    {
        // A started but unfinished promise keeps the returned future pending, so the coroutine
        // stays suspended until the test or a cancellation finishes it.
        auto end = std::make_shared<QPromise<void>>();
        end->start();
        QFuture<void> ended = end->future();
        service->end = end;
        service->report = std::move(onProgress);
        // The callback lives in the coroutine frame for the whole wait; a stop request finishes
        // the promise and resumes the coroutine. If stop was already requested, std::stop_callback
        // runs it at once, and the await below does not block.
        std::stop_callback cancel(stop, [end] { end->finish(); });
        co_await ended;
        // Both ways out of the wait look the same, so the token decides: cancelled runs raise the
        // error the page reports as cancelled, others get the real profile.
        if (stop.stop_requested())
            throw LocalAnalysisError(LocalAnalysisError::Kind::cancelled);
        // Produces the result the real analyzer would give for the same rows, so counts such as
        // duplicate groups and field completeness come from the actual citation data.
        co_return LocalDatasetAnalyzer::profile(rows, "citations.json", [](double) {}, {});
    }
};

template <class T>
T* findNamed(const QWidget& page, const QString& accessibleName)
{
    // Searches all descendants, not only direct children, and returns the first match of type T;
    // null means no widget of that type has that accessible name.
    for (T* widget : page.findChildren<T*>())
        if (widget->accessibleName() == accessibleName)
            return widget;
    return nullptr;
}

QPushButton* findButton(const QWidget& page, const QString& text)
{
    // Matches the visible text exactly, so "Retry" and "Retry…" would be different buttons.
    for (QPushButton* button : page.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QString capitalized(const QString& status)
{
    // Turns a stored status such as "failed" into "Failed"; an empty status stays empty.
    return status.left(1).toUpper() + status.mid(1);
}

bool showsText(const QWidget& page, const QString& text)
{
    // Only QLabels are searched, so text shown on a button never makes this true.
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

class ResearchProjectViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project is stored before any page exists, so each page starts from a saved project.
        project = std::make_shared<ResearchProject>("Survey");
        context().insert(project);
        context().save();
    }

    StoreContext& context() { return app.context(); }

    std::unique_ptr<ResearchProjectView> makePage()
    {
        // No data workbench factory is given, so pages here have none.
        auto page = std::make_unique<ResearchProjectView>(
            project,
            ResearchProjectViewServices{.context = context(),
                                        .changes = app.store().changeNotifier(),
                                        .makeDataWorkbench = {},
                                        .openVisualizationStudio =
                                            [this](QWidget* window, std::shared_ptr<ResearchProject>,
                                                   std::shared_ptr<DatasetVersionEntity> version) {
                                                openedVersions.push_back(version);
                                                // The sheet deletes itself on close, and the
                                                // QPointer then becomes null; tests use this to
                                                // check that the page forgets the open version.
                                                sheet = new QDialog(window);
                                                sheet->setAttribute(Qt::WA_DeleteOnClose);
                                                sheet->open();
                                                return sheet.data();
                                            },
                                        .execute = service.executor()});
        // A fixed size so every section can be laid out at once.
        page->resize(900, 1200);
        return page;
    }

    std::vector<std::shared_ptr<DocumentEntity>> addCitations(const QStringList& titles)
    {
        std::vector<std::shared_ptr<DocumentEntity>> documents;
        // The documents are saved as accepted library entries before they are linked, and are
        // returned in title order.
        for (const QString& title : titles)
            documents.push_back(acceptedDocument(context(), title));
        context().save();
        addAcceptedDocuments(documents, *project, context());
        return documents;
    }

    // A profile run of the project, as the analysis stores it.
    std::shared_ptr<AnalysisRunEntity> storedRun(const QString& status, QDateTime createdAt)
    {
        // One dataset and version are made on the first call; every later run shares that version.
        if (!dataset) {
            dataset = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::citations);
            version = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
            version->setFormat(DatasetVersionFormat::citationRecords);
            context().insert(version);
        }
        // The run's scope is the literal "scope", unlike the project's current scope, so stored
        // runs are always shown as stale.
        auto run = std::make_shared<AnalysisRunEntity>(version, "scope");
        run->setStatus(status);
        run->setCreatedAt(std::move(createdAt));
        context().insert(run);
        context().save();
        return run;
    }

    testing::TemporaryAppStore app;
    HeldService service;
    std::shared_ptr<ResearchProject> project;
    std::shared_ptr<DatasetEntity> dataset;
    std::shared_ptr<DatasetVersionEntity> version;
    std::vector<std::shared_ptr<DatasetVersionEntity>> openedVersions;
    QPointer<QDialog> sheet; // the stand-in for the studio opened last
};

TEST_F(ResearchProjectViewTest, AnEmptyProjectShowsItsPlaceholdersAndCannotBeAnalyzed)
{
    const auto page = makePage();
    // A selection set on an empty project shows no filter bar, as the missing Clear Filter button
    // checks.
    page->setResultSelection(ResearchResultModel::Duplicates{});

    EXPECT_NE(findNamed<QWidget>(*page, "No accepted citations"), nullptr);
    EXPECT_TRUE(showsText(*page, "Add accepted citations from the library, or use Add All Accepted."));
    EXPECT_TRUE(showsText(
        *page, "Run an analysis to see completeness, distributions, duplicates, alerts, and metadata details."));
    EXPECT_EQ(page->table(), nullptr);
    EXPECT_EQ(findButton(*page, "Clear Filter"), nullptr);
    EXPECT_EQ(page->analyzeButton().text(), "Analyze Citations");
    EXPECT_FALSE(page->analyzeButton().isEnabled());
    // The actions menu stays usable on an empty project, because adding citations is how it stops
    // being empty.
    EXPECT_TRUE(page->actionsButton().isEnabled());
    EXPECT_EQ(page->analyzeButton().shortcut(), QKeySequence("Ctrl+Shift+R"));

    // The menu's one item fills the project from the library.
    acceptedDocument(context(), "Found later");
    context().save();
    page->actionsButton().menu()->actions().front()->trigger();
    ASSERT_NE(page->table(), nullptr);
    EXPECT_EQ(page->table()->rowCount(), 1);
    EXPECT_TRUE(page->analyzeButton().isEnabled());
}

TEST_F(ResearchProjectViewTest, TableCellsShowWhatIsStoredAndMissingOnlyForAbsentValues)
{
    // Absent values show "Missing", and a stored empty string is kept: the first row's empty
    // author shows as empty. An empty DOI alone still gives "Missing" identifiers, but beside a
    // PMID of 77 it keeps its empty place and shows ", 77".
    const auto documents = addCitations({"Only identifiers", "Nothing known", "Empty DOI", "Empty DOI and PMID"});
    documents[0]->setExtractedPMID("123");
    documents[0]->setExtractedISBN("978-0");
    documents[0]->setExtractedAuthor("");
    documents[2]->setExtractedDOI("");
    documents[3]->setExtractedDOI("");
    documents[3]->setExtractedPMID("77");
    context().save();
    const auto page = makePage();

    struct Row {
        QString citation, authors, identifiers;
    };
    const Row expected[] = {{"Only identifiers", "", "123, 978-0"},
                            {"Nothing known", "Missing", "Missing"},
                            {"Empty DOI", "Missing", "Missing"},
                            {"Empty DOI and PMID", "Missing", ", 77"}};
    ASSERT_EQ(page->table()->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(page->table()->item(row, 0)->text(), expected[row].citation);
        EXPECT_EQ(page->table()->item(row, 1)->text(), expected[row].authors);
        // No citation here has a year, so the third column is "Missing" on every row.
        EXPECT_EQ(page->table()->item(row, 2)->text(), "Missing");
        EXPECT_EQ(page->table()->item(row, 4)->text(), expected[row].identifiers);
    }

    // Removing a row unlinks its document, which stays in the library.
    auto* remove = qobject_cast<QToolButton*>(page->table()->cellWidget(1, 5));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), "Remove from project");
    remove->click();
    // The removal's rebuild is scheduled, so the loop must turn once before the table has three
    // rows.
    QTest::qWait(0);
    ASSERT_EQ(page->table()->rowCount(), 3);
    EXPECT_EQ(page->table()->item(1, 0)->text(), "Empty DOI");
    // All four documents remain in the library; only the link to the project is gone.
    EXPECT_EQ(context().fetchAll<DocumentEntity>().size(), 4u);
}

TEST_F(ResearchProjectViewTest, AnalyzeTurnsIntoCancelWithTheLiveBarUntilTheRunEnds)
{
    addCitations({"First", "Second"});
    const auto page = makePage();
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // A button's shortcut presses it as a click would be seen, a moment later.
    QTest::keySequence(page->windowHandle(), QKeySequence("Ctrl+Shift+R"));
    // The shortcut's click comes a moment after the key press, so the test waits instead of
    // checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->analysis().running(); }, 5000));
    QTest::qWait(0);
    EXPECT_EQ(page->analyzeButton().text(), "Cancel");
    // The shortcut is taken off while the button means Cancel, so pressing it again cannot cancel
    // by mistake.
    EXPECT_TRUE(page->analyzeButton().shortcut().isEmpty());
    auto* live = page->findChild<QProgressBar*>("liveProgress");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->accessibleName(), "Starting analysis");
    EXPECT_EQ(live->accessibleDescription(), "0 percent");
    auto* stored = page->findChild<QProgressBar*>("runProgress");
    ASSERT_NE(stored, nullptr);
    // Two bars are shown while running: the live progress of the service call and the progress
    // stored on the run.
    EXPECT_EQ(stored->accessibleDescription(), "0 percent");
    auto* status = findNamed<QLabel>(*page, "Analysis status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Running");

    // Cancelling requests a stop; the held service then finishes its wait and raises the cancelled
    // error, which the page stores and shows with Retry.
    page->analyzeButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->analysis().running(); }, 5000));
    QTest::qWait(0);
    EXPECT_EQ(page->analyzeButton().text(), "Analyze Citations");
    EXPECT_EQ(page->findChild<QProgressBar*>("liveProgress"), nullptr);
    EXPECT_EQ(page->findChild<QProgressBar*>("runProgress"), nullptr);
    EXPECT_TRUE(showsText(*page, "Analysis cancelled"));
    EXPECT_TRUE(showsText(*page, "The analysis was cancelled."));
    EXPECT_NE(findButton(*page, "Retry"), nullptr);
}

TEST_F(ResearchProjectViewTest, ACompletedRunShowsItsResultAndOpensTheStudioOnItsVersion)
{
    const auto documents = addCitations({"First", "Second", "Third", "Fourth", "Fifth", "Sixth"});
    // Two groups of shared content: three and two citations; the sixth stands alone.
    for (int index : {0, 1, 2})
        documents[index]->setSha256(QString(64, 'c'));
    for (int index : {3, 4})
        documents[index]->setSha256(QString(64, 'd'));
    documents[5]->setSha256(QString(64, 'e'));
    documents[0]->setExtractedYear("2021");
    documents[1]->setExtractedYear("2019");
    context().save();
    const auto page = makePage();
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->analyzeButton().click();
    // The executor has been called once the promise exists; finishing it without a stop lets the
    // real profile be returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.end != nullptr; }, 5000));
    service.end->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->analysis().running(); }, 5000));
    QTest::qWait(0);

    auto* duplicates = findButton(*page, "5 citations in 2 duplicate groups");
    ASSERT_NE(duplicates, nullptr);
    EXPECT_TRUE(duplicates->isEnabled());
    EXPECT_TRUE(showsText(*page, "Accepted citation scope · 6 citations · quillbrae-local 1.0.0"));
    EXPECT_EQ(findNamed<QLabel>(*page, "Analysis status")->text(), "Completed");
    EXPECT_EQ(findButton(*page, "Retry"), nullptr);
    EXPECT_NE(findNamed<QPushButton>(*page, "year completeness"), nullptr);

    duplicates->click();
    EXPECT_TRUE(showsText(*page, "Duplicate citations"));
    // The duplicate selection narrows the table to the 5 grouped citations.
    EXPECT_EQ(page->table()->rowCount(), 5);
    auto* back = findButton(*page, "Analysis Summary");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::Key_Escape));
    back->click();
    // Escape on the back button is how a keyboard user leaves a drill-down; the click clears the
    // selection and brings back all 6 rows.
    EXPECT_FALSE(page->resultSelection().has_value());
    EXPECT_EQ(page->table()->rowCount(), 6);

    auto* year = findNamed<QPushButton>(*page, "Filter title by Second");
    ASSERT_NE(year, nullptr);
    year->click();
    EXPECT_TRUE(showsText(*page, "title: Second"));
    ASSERT_EQ(page->table()->rowCount(), 1);
    EXPECT_EQ(page->table()->item(0, 0)->text(), "Second");
    findButton(*page, "Clear Filter")->click();
    EXPECT_EQ(page->table()->rowCount(), 6);

    auto* visualize = findButton(*page, "Visualize Research Body");
    ASSERT_NE(visualize, nullptr);
    visualize->click();
    ASSERT_EQ(openedVersions.size(), 1u);
    // The studio opens on the version of the latest run, and the page keeps that version until the
    // sheet closes.
    EXPECT_EQ(openedVersions[0], page->analysis().latestRun()->datasetVersion());
    EXPECT_EQ(page->visualizationVersion(), openedVersions[0]);
    sheet->reject();
    EXPECT_EQ(page->visualizationVersion(), nullptr);

    // A completeness tile selects the citations without the field.
    auto* yearTile = findNamed<QPushButton>(*page, "year completeness");
    ASSERT_NE(yearTile, nullptr);
    // Only two citations have a year, so the tile reads 2 of 6, and selecting it leaves the 6 − 2
    // = 4 without one.
    EXPECT_EQ(yearTile->accessibleDescription(), "2 of 6 present; select to show citations missing this metadata");
    yearTile->click();
    EXPECT_TRUE(showsText(*page, "Missing year"));
    EXPECT_EQ(page->table()->rowCount(), 4);

    // The metadata disclosure stays open while the page is built again.
    auto* metadata = findNamed<QToolButton>(*page, "Analysis metadata");
    ASSERT_NE(metadata, nullptr);
    metadata->click();
    page->rebuild();
    // Widgets added to a page that is already shown become visible only once the loop turns.
    QTest::qWait(0); // sections added to a shown page are shown once the event loop runs
    metadata = findNamed<QToolButton>(*page, "Analysis metadata");
    // The page keeps the expanded flag across rebuilds, so the new disclosure starts checked.
    EXPECT_TRUE(metadata->isChecked());
    auto* rows = findNamed<QLabel>(*page, "Rows");
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->isVisibleTo(page.get()));
    EXPECT_EQ(rows->text(), "6");
    EXPECT_EQ(findNamed<QLabel>(*page, "Scope")->text(), page->analysis().latestRun()->scopeHash());
}

TEST_F(ResearchProjectViewTest, TheLatestRunShowsItsFailureOrNothingWhenItsResultCannotBeRead)
{
    addCitations({"First"});
    struct Case {
        QString status;
        std::optional<QString> errorCode;
        std::optional<QByteArray> resultData;
        QString cardTitle; // empty: no failure card
        QString cardText;
    };
    const Case cases[] = {
        // The card says why in a sentence, never with the stored code.
        {"failed", "interrupted", std::nullopt, "Analysis failed",
         "The previous analysis was interrupted before completion."},
        {"failed", "timeout", std::nullopt, "Analysis failed", "Local analysis timed out."},
        {"failed", "unavailable", std::nullopt, "Analysis failed", "Local analysis is unavailable."},
        {"failed", "ObjectStoreError.saveFailed", std::nullopt, "Analysis failed",
         "The analysis could not be completed. Try it again."},
        {"cancelled", "cancelled", std::nullopt, "Analysis cancelled", "The analysis was cancelled."},
        {"cancelled", std::nullopt, std::nullopt, "Analysis cancelled", "No result was produced."},
        {"completed", std::nullopt, QByteArray("not a contract"), "", ""},
    };
    QDateTime created = QDateTime::currentDateTimeUtc();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.status.toStdString());
        // Each run is a minute newer than the one before, so the run made in this pass is the
        // latest for its page.
        created = created.addSecs(60);
        const auto run = storedRun(test.status, created);
        run->setErrorCode(test.errorCode);
        run->setResultData(test.resultData);
        context().save();
        // A new page per case, built after the run is saved, so it reads the stored state alone.
        const auto page = makePage();
        EXPECT_EQ(findNamed<QLabel>(*page, "Analysis status")->text(), capitalized(test.status));
        // The unreadable completed result shows neither a failure card nor a Visualize button.
        EXPECT_EQ(findNamed<QWidget>(*page, "Analysis failure") != nullptr, !test.cardTitle.isEmpty());
        if (!test.cardTitle.isEmpty()) {
            EXPECT_TRUE(showsText(*page, test.cardTitle));
            EXPECT_TRUE(showsText(*page, test.cardText)) << test.cardText.toStdString();
            if (test.errorCode) {
                EXPECT_FALSE(showsText(*page, *test.errorCode));
            }
        }
        // The run was made from another scope than the project's current one.
        EXPECT_NE(findNamed<QLabel>(*page, "Stale"), nullptr);
        EXPECT_NE(findButton(*page, "Retry"), nullptr);
        EXPECT_EQ(findButton(*page, "Visualize Research Body"), nullptr);
    }
}

TEST_F(ResearchProjectViewTest, TheSummaryAddsRunningAndNeedsAttentionTilesOnlyWhenThereAreSuch)
{
    addCitations({"First", "Second"});
    const auto tiles = [](const QWidget& page) {
        QStringList titles;
        for (QFrame* tile : findNamed<QWidget>(page, "Project summary")->findChildren<QFrame*>())
            if (!tile->accessibleName().isEmpty())
                titles.push_back(tile->accessibleName() + "=" + tile->accessibleDescription());
        return titles;
    };
    EXPECT_EQ(tiles(*makePage()),
              QStringList({"Citations=2", "Study items=0", "Datasets=0", "Analyses=0", "Visualizations=0"}));
    // One running run adds Running=1 and the cancelled one adds Needs attention=1; with neither,
    // those tiles are left out, and the tiles keep this order.
    storedRun("running", QDateTime::currentDateTimeUtc());
    storedRun("cancelled", QDateTime::currentDateTimeUtc().addSecs(-60));
    EXPECT_EQ(tiles(*makePage()),
              QStringList({"Citations=2", "Study items=0", "Datasets=0", "Analyses=2", "Visualizations=0", "Running=1",
                           "Needs attention=1"}));
}

TEST_F(ResearchProjectViewTest, SelectionTitlesAndPercentages)
{
    // Distribution selections read "field: value", missing ones read "Missing field".
    EXPECT_EQ(ResearchProjectView::selectionTitle(ResearchResultModel::Distribution{"year", "2021"}), "year: 2021");
    EXPECT_EQ(ResearchProjectView::selectionTitle(ResearchResultModel::Missing{"doi"}), "Missing doi");
    EXPECT_EQ(ResearchProjectView::selectionTitle(ResearchResultModel::Duplicates{}), "Duplicate citations");
    const std::pair<double, QString> percents[] = {
        {0.29, "28 percent"}, {0.999, "99 percent"}, {1.0, "100 percent"}, {0.5, "50 percent"}, {0.456, "45 percent"}};
    for (const auto& [fraction, text] : percents)
        EXPECT_EQ(ResearchProjectView::percentText(fraction), text) << fraction;
}

TEST_F(ResearchProjectViewTest, EarlierRunsAreListedUnderTheLatestOne)
{
    addCitations({"First"});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto oldest = storedRun("completed", now.addSecs(-300));
    oldest->setEngineName("quillbrae-local");
    storedRun("failed", now.addSecs(-200));
    const auto latest = storedRun("pending", now.addSecs(-100));
    // The stored progress shows as 28 percent, because percentText truncates 0.29 × 100.
    latest->setProgress(0.29);
    context().save();
    const auto page = makePage();

    // The two older runs are grouped under the latest one, with their count in the name.
    auto* group = findNamed<QToolButton>(*page, "Previous analyses (2)");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(page->findChild<QProgressBar*>("runProgress")->accessibleDescription(), "28 percent");
    EXPECT_TRUE(showsText(*page, "Failed"));
    EXPECT_TRUE(showsText(*page, "No result"));
    EXPECT_TRUE(showsText(*page, "quillbrae-local"));

    // Showing the page closes the run an earlier launch left pending.
    page->show();
    // The pending run is marked failed as interrupted when the page is shown, not when it is
    // built.
    ASSERT_TRUE(QTest::qWaitFor([&] { return latest->status() == "failed"; }, 5000));
    QTest::qWait(0);
    EXPECT_TRUE(showsText(*page, "Analysis failed"));
    EXPECT_TRUE(showsText(*page, "The previous analysis was interrupted before completion."));
    EXPECT_NE(findButton(*page, "Retry"), nullptr);
}

// A table's profile is shown with its version in the data workbench: the page's latest analysis
// stays the citations', and so does the table its drill-down narrows.
TEST_F(ResearchProjectViewTest, ATablesProfileLeavesTheCitationAnalysisCardAlone)
{
    // The table's run is newer and failed with a timeout, yet the card, the failure and the
    // earlier runs consider only the citation versions.
    addCitations({"First"});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto citationRun = storedRun("completed", now.addSecs(-100));
    citationRun->setEngineName("quillbrae-local");
    const auto table = std::make_shared<DatasetEntity>(project, "Trial", DatasetOrigin::imported);
    const auto tableVersion = std::make_shared<DatasetVersionEntity>(table, 1, "table scope");
    tableVersion->setFormat(DatasetVersionFormat::csv);
    tableVersion->setIsAccepted(true);
    const auto tableRun = std::make_shared<AnalysisRunEntity>(tableVersion, "table scope");
    tableRun->setStatus("failed");
    tableRun->setErrorCode("timeout");
    tableRun->setCreatedAt(now);
    context().insert(tableRun);
    context().save();

    const auto page = makePage();
    EXPECT_EQ(findNamed<QLabel>(*page, "Analysis status")->text(), "Completed");
    EXPECT_EQ(findNamed<QWidget>(*page, "Analysis failure"), nullptr);
    EXPECT_EQ(findNamed<QToolButton>(*page, "Previous analyses (1)"), nullptr);
    EXPECT_FALSE(showsText(*page, "Local analysis timed out."));
}

TEST_F(ResearchProjectViewTest, AFailedStartIsToldInTheAlert)
{
    addCitations({"First"});
    const auto page = makePage();
    // With writes refused, the analysis cannot be started, so the page shows the alert and no
    // analysis runs.
    app.refuseWrites(true);
    page->analyzeButton().click();
    ASSERT_NE(page->alert(), nullptr);
    EXPECT_EQ(page->alert()->windowTitle(), "Research Workbench");
    EXPECT_FALSE(page->analysis().running());
    page->alert()->done(QMessageBox::Ok);
    // Once the alert is done, the page's pointer to it is cleared.
    EXPECT_EQ(page->alert(), nullptr);
}

TEST_F(ResearchProjectViewTest, TheNameFieldRenamesAtOnceAndReturnSaves)
{
    const auto page = makePage();
    const QDateTime before = project->updatedAt();
    page->nameField().clear();
    QTest::keyClicks(&page->nameField(), "Reading list");
    // Typing renames at once in the window title and the project, but does not save.
    EXPECT_EQ(page->windowTitle(), "Reading list");
    EXPECT_EQ(project->name(), "Reading list");
    // A short wait so the saved update time can be told apart from the one read before.
    QTest::qWait(5);
    QTest::keyClick(&page->nameField(), Qt::Key_Return);
    EXPECT_GT(project->updatedAt(), before);
    // A fresh context reads from the store, so the name it sees is the saved one, not the page's
    // copy of the object.
    StoreContext reader(app.store());
    EXPECT_EQ(reader.fetchAll<ResearchProject>().front()->name(), "Reading list");
}

} // namespace
} // namespace quillbrae
