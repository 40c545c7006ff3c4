/*
 * Tests drive the sheet against a temporary store that holds one project and two accepted versions
 * of a small papers table. Each studio is built directly, shown, and settled so that its queued
 * opening, deferred deletions and preview drawing have run. The tests then work the editor's
 * controls and check the visible widgets, the model's state, and what a fresh store context reads
 * back after saving. The helpers below wrap the common steps: choosing a preset, picking a combo
 * item, pressing Ctrl+S and dismissing the alert.
 */
#include "Studio/VisualizationStudioSheet.h"

#include "Foundation/StoredEntityUUID.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "Store/StoreContext.h"
#include "Studio/StudioControls.h"
#include "Studio/VisualizationDatasetVersionSection.h"
#include "Studio/VisualizationFilterSection.h"
#include "Studio/VisualizationMappingSection.h"
#include "Studio/VisualizationPersistence.h"
#include "Studio/VisualizationPresentationSection.h"
#include "Studio/VisualizationRecommendationsSection.h"
#include "Studio/VisualizationSaveActions.h"
#include "Studio/VisualizationStudioEditorColumn.h"
#include "Studio/VisualizationStudioPreviewColumn.h"
#include "Studio/VisualizationTransformSection.h"

#include "ChartPayloads.h"
#include "StudioPreviewWaiting.h"
#include "TabularValueShorthands.h"
#include "TemporaryAppStore.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using testing::boolean;
using testing::chartTable;
using testing::integer;
using testing::real;
using testing::TemporaryAppStore;
using testing::text;

// Three rows with one column of each kind the studio maps: text, two integers, a double and a
// boolean. Picker labels show row counts, so "3 rows" means this table.
const TabularDataset kSheetPapers =
    chartTable({{"venue", TabularType::string},
                {"year", TabularType::integer},
                {"citations", TabularType::integer},
                {"score", TabularType::double_},
                {"openAccess", TabularType::boolean}},
               {{text("Nature"), integer(2019), integer(12), real(0.5), boolean(true)},
                {text("Science"), integer(2020), integer(30), real(1.25), boolean(false)},
                {text("Cell"), integer(2021), integer(7), real(2.0), boolean(true)}});

// The same columns with one paper more: another version of the same dataset.
const TabularDataset kMorePapers = chartTable(kSheetPapers.columns(), [] {
    // Copying the rows and appending one keeps the columns identical, so the version differs from
    // the first only in its row count (4).
    auto rows = kSheetPapers.rows();
    rows.push_back({text("PNAS"), integer(2022), integer(3), real(0.75), boolean(false)});
    return rows;
}());

// Builds on kMorePapers rather than kSheetPapers, giving 5 rows.
const TabularDataset kMostPapers = chartTable(kSheetPapers.columns(), [] {
    auto rows = kMorePapers.rows();
    rows.push_back({text("eLife"), integer(2023), integer(9), real(1.5), boolean(true)});
    return rows;
}());

// Returns the item texts in order, placeholder items included.
QStringList itemsOf(const QComboBox& picker)
{
    QStringList items;
    for (int index = 0; index < picker.count(); ++index)
        items << picker.itemText(index);
    return items;
}

// Lets the sheet's queued work run: the opening, the deletion of rows it replaced, and the drawing
// of its preview.
void settle()
{
    // One pass is not enough: opening finishes in a queued call, which can replace rows and post
    // their deletions, which in turn can queue more work. processEvents does not deliver
    // DeferredDelete events posted at the current loop level, so they are sent explicitly each
    // round.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Preview drawing is asynchronous, so settling also waits for every studio preview to finish.
    EXPECT_TRUE(testing::waitForStudioPreviews());
}

class VisualizationStudioSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context().insert(project);
        // Accepted in this order, the two versions are numbered 1 and 2, which the picker labels
        // below rely on. Both are written with save=false and committed by the single save that
        // follows.
        version1 = accept(kSheetPapers);
        version2 = accept(kMorePapers);
        context().save();
    }

    StoreContext& context() { return store.context(); }

    // Every accepted table is added to the same project under the same name, so the versions
    // belong to one dataset and number consecutively.
    std::shared_ptr<DatasetVersionEntity> accept(const TabularDataset& table)
    {
        return AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table,
            {.name = "Papers", .sourceName = "papers.csv", .format = DatasetVersionFormat::csv, .origin = "imported"},
            project, /*save=*/false, context());
    }

    // The studio as the data workbench opens it on the version, shown and opened.
    std::unique_ptr<VisualizationStudioSheet> studio(std::shared_ptr<DatasetVersionEntity> version,
                                                     std::vector<std::shared_ptr<DatasetVersionEntity>> available,
                                                     std::shared_ptr<VisualizationSpecEntity> existing = nullptr)
    {
        // Built with the constructor rather than open, so there is no WA_DeleteOnClose; the
        // unique_ptr owns the sheet, and a closed sheet can still be inspected.
        auto sheet = std::make_unique<VisualizationStudioSheet>(
            context(),
            VisualizationStudioInputs{project, std::move(version), std::move(available), std::move(existing)});
        // Showing the sheet triggers showEvent, which queues openStudio; settle then runs it and
        // builds the columns.
        sheet->show();
        settle();
        return sheet;
    }

    // The studio as the project page opens it: the version alone, no saved visualization.
    std::unique_ptr<VisualizationStudioSheet> studio(std::shared_ptr<DatasetVersionEntity> version)
    {
        // The project-page form: the opened version is the only version available.
        return studio(version, {version});
    }

    // A saved bar chart of citations per venue, bound to the version.
    std::shared_ptr<VisualizationSpecEntity>
    savedChart(const DatasetVersionEntity& version,
               VisualizationPalette palette = VisualizationPalette::singleRoot(VisualizationPaletteRoot::blue))
    {
        // x is the text venue and y the integer citations, which fits the bar template. The spec's
        // version ID is set explicitly so it matches the version passed in.
        VisualizationSpec chart =
            testing::chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "citations"}},
                             visualizationDataset(version));
        chart.datasetVersionID = uuidOf(version.id());
        chart.title = "Citations per venue";
        chart.palette = palette;
        auto saved = VisualizationPersistence::saveNew(chart, project, context());
        context().save();
        return saved;
    }

    // The saved visualizations as another window reads them.
    std::vector<VisualizationSpec> storedCharts()
    {
        // A new context each call sees only what has been committed to the store, so unsaved edits
        // in the test's context never show up here. The previous reader is replaced.
        reader = store.freshContext();
        std::vector<VisualizationSpec> charts;
        for (const auto& saved : reader->fetchAll<VisualizationSpecEntity>())
            charts.push_back(decodedSpecification(*saved));
        return charts;
    }

    // The store is declared first so it is destroyed last, after the reader context and the
    // entities that use it.
    TemporaryAppStore store;
    std::unique_ptr<StoreContext> reader;
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Bibliometrics");
    std::shared_ptr<DatasetVersionEntity> version1;
    std::shared_ptr<DatasetVersionEntity> version2;
};

// The sections of an opened studio.
VisualizationStudioEditorColumn& editor(const VisualizationStudioSheet& sheet)
{
    return *sheet.editorColumn();
}

QPushButton& saveButton(const VisualizationStudioSheet& sheet)
{
    return *editor(sheet).saveActions()->saveButton();
}

// The alert's text; closes it.
QString dismissAlert(VisualizationStudioSheet& sheet)
{
    // The "no alert" text makes a missing alert show up as a readable mismatch instead of a crash.
    if (!sheet.alert())
        return "no alert";
    const QString text = sheet.alert()->text();
    // Clicking Ok finishes the box, which dismisses the model's message. The box then deletes
    // itself, and settle runs that deletion so alert() reads null afterwards.
    sheet.alert()->button(QMessageBox::Ok)->click();
    settle();
    return text;
}

void chooseRecommendation(const VisualizationStudioSheet& sheet, VisualizationTemplate chartTemplate)
{
    // Only rows whose template matches are clicked. Rows are not looked up by label, so renamed
    // presets do not break the helper.
    for (VisualizationRecommendationRow* row : editor(sheet).recommendationsSection()->rows()) {
        if (row->recommendation().template_ == chartTemplate)
            row->click();
    }
    settle();
}

void pick(QComboBox& picker, const QString& choice)
{
    const int index = picker.findText(choice);
    // An ASSERT in a void helper returns only from the helper; the test carries on, but the
    // failure is still recorded.
    ASSERT_GE(index, 0) << choice.toStdString();
    picker.setCurrentIndex(index);
    settle();
}

void pressSave(VisualizationStudioSheet& sheet)
{
    // Ctrl+S reaches the save shortcut only through the active window, so the helper waits for
    // activation before sending the key.
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QTest::keyClick(&sheet, Qt::Key_S, Qt::ControlModifier);
    settle();
}

TEST_F(VisualizationStudioSheetTest, ShowsItsProgressThenSplitsIntoEditorAndPreview)
{
    VisualizationStudioSheet sheet(context(), {project, version1, {version1}, nullptr});
    sheet.show();
    const auto visibleTexts = [&sheet] {
        QStringList texts;
        for (const QLabel* label : sheet.findChildren<QLabel*>())
            if (label->isVisibleTo(&sheet))
                texts << label->text();
        return texts;
    };
    // Before settle the queued opening has not run, so the busy page is visible and no column
    // exists yet.
    EXPECT_TRUE(visibleTexts().contains("Opening visualization studio"));
    EXPECT_EQ(sheet.editorColumn(), nullptr);

    settle();
    ASSERT_NE(sheet.editorColumn(), nullptr);
    // After settling, the stack shows the splitter. The texts checked afterwards come from the
    // editor column: its heading and its guidance line.
    EXPECT_FALSE(visibleTexts().contains("Opening visualization studio"));
    EXPECT_EQ(sheet.windowTitle(), "Visualization studio");
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.minimumSize(), QSize(900, 680));
    ASSERT_EQ(sheet.splitter()->count(), 2);
    EXPECT_EQ(sheet.splitter()->widget(0)->minimumWidth(), 370);
    EXPECT_EQ(sheet.splitter()->widget(1)->minimumWidth(), 460);
    EXPECT_FALSE(sheet.splitter()->childrenCollapsible());
    EXPECT_EQ(sheet.previewColumn()->accessibleName(), "Visualization preview");
    EXPECT_TRUE(visibleTexts().contains("Visualization studio"));
    EXPECT_TRUE(visibleTexts().contains(
        "Choose a recommendation, then review every mapping. Quillbrae never selects a chart silently."));
}

// The rows are parsed and proven off the main thread: opening returns at once, the studio still
// unopened, and opens when the main thread's events run again.
TEST_F(VisualizationStudioSheetTest, LoadsItsRowsWithoutHoldingTheMainThread)
{
    // The sheet is never shown, so showEvent queues nothing and the test starts the load itself.
    VisualizationStudioSheet sheet(context(), {project, version1, {version1}, nullptr});
    VisualizationStudioModel& model = sheet.model();
    model.openStudio();
    // Right after the call the model is opening but not ready, so the load runs off the main
    // thread and openStudio returns before the rows are parsed.
    EXPECT_TRUE(model.isOpening());
    EXPECT_FALSE(model.isReady());
    model.openStudio(); // a second call while opening starts nothing
    // Waits up to 20 seconds while the event loop runs, since the load's result is delivered back
    // on the main thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.isReady(); }, 20000));
    EXPECT_FALSE(model.isOpening());
    EXPECT_EQ(model.dataset()->rowCount(), kSheetPapers.rowCount());
}

TEST_F(VisualizationStudioSheetTest, TheOpeningShowsAWindowModalSheetOverTheWindowThatGoesWhenClosed)
{
    QWidget window;
    // 1600×1000 is large enough that the 85% size is clipped to the preferred width but not the
    // preferred height; see the expected 1200×850.
    window.resize(1600, 1000);
    window.show();
    QPointer<VisualizationStudioSheet> sheet =
        VisualizationStudioSheet::open(&window, context(), {project, version1, {version1}, nullptr});
    settle();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(1200, 850));
    EXPECT_NE(sheet->editorColumn(), nullptr);

    // Cancel rejects the dialog. The sheet came from open, so it deletes itself, and the QPointer
    // goes null once settle delivers the deferred delete.
    editor(*sheet).saveActions()->cancelButton()->click();
    settle();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(VisualizationStudioSheetTest, ASavedVisualizationThatDoesNotDecodeLeavesTheStudioUnopened)
{
    // A truncated JSON body that cannot decode as a spec, stored as a saved visualization of the
    // project.
    auto damaged = std::make_shared<VisualizationSpecEntity>(project, "Damaged", QByteArray("{\"version\":"));
    context().insert(damaged);
    context().save();
    auto sheet = studio(version1, {version1}, damaged);

    // A failed decode leaves the model unready, so showOpened never builds the columns; the sheet
    // stays on its busy page with only the alert shown.
    EXPECT_EQ(dismissAlert(*sheet), "The stored data of this visualization or its dataset version could not be read.");
    EXPECT_EQ(sheet->editorColumn(), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->alert(), nullptr);
}

TEST_F(VisualizationStudioSheetTest, OffersTheVersionsInOrderAndAnnouncesANewerOne)
{
    // Accepted third, this is version 3 with five rows. Version 4 is built directly with number 4
    // and no records, so its label reads 0 rows.
    auto version3 = accept(kMostPapers);
    // Never loaded unless picked.
    auto version4 = std::make_shared<DatasetVersionEntity>(version1->dataset(), 4, QString());
    context().save();
    // The available list is deliberately scrambled; the expected labels show the picker sorting by
    // version number.
    auto sheet = studio(version2, {version3, version1, version4, version2});
    auto& section = *editor(*sheet).datasetVersionSection();

    EXPECT_EQ(itemsOf(*section.versionPicker()),
              (QStringList{"Version 1 \u00B7 3 rows", "Version 2 \u00B7 4 rows", "Version 3 \u00B7 5 rows",
                           "Version 4 \u00B7 0 rows"}));
    EXPECT_EQ(section.versionPicker()->currentText(), "Version 2 \u00B7 4 rows");
    EXPECT_EQ(section.versionPicker()->accessibleName(), "Dataset version");
    EXPECT_EQ(section.versionPicker()->accessibleDescription(),
              "Rebinding keeps the original visualization and saves a new specification after review");
    // The newer notice names the highest available version, 4, even though the opened version is
    // 2.
    ASSERT_TRUE(section.newerVersionNotice()->isVisibleTo(sheet.get()));
    EXPECT_EQ(section.newerVersionNotice()->text(),
              "A newer accepted dataset version (4) is available. Select it "
              "above to review and rebind as a new visualization.");
    EXPECT_FALSE(section.staleNotice()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(section.datasetNotice()->isVisibleTo(sheet.get()));

    pick(*section.versionPicker(), "Version 3 \u00B7 5 rows");
    EXPECT_EQ(sheet->model().activeVersion().id(), version3->id());
    EXPECT_EQ(sheet->model().state()->rowCount, 5);
    EXPECT_FALSE(section.staleNotice()->isVisibleTo(sheet.get()));
    // After moving to version 3, version 4 is still newer, so the notice stays.
    EXPECT_TRUE(section.newerVersionNotice()->isVisibleTo(sheet.get()));

    // From the project page: one version, never a newer one.
    auto single = studio(version1);
    EXPECT_EQ(itemsOf(*editor(*single).datasetVersionSection()->versionPicker()),
              QStringList{"Version 1 \u00B7 3 rows"});
    EXPECT_FALSE(editor(*single).datasetVersionSection()->newerVersionNotice()->isVisibleTo(single.get()));
}

TEST_F(VisualizationStudioSheetTest, AFailedRebindLeavesTheStudioStaleAndUnsaveable)
{
    // Version 3 gets version 1's records under its own accepted identity, so loading it fails the
    // check of rows against accepted content.
    auto altered = accept(kMostPapers);
    altered->setRecordsData(version1->recordsData()); // rows that are not the ones accepted
    context().save();
    auto sheet = studio(version2, {version1, version2, altered});
    auto& section = *editor(*sheet).datasetVersionSection();
    chooseRecommendation(*sheet, VisualizationTemplate::bar);
    QTest::keyClicks(editor(*sheet).presentationSection()->titleField(), " of 2022");
    ASSERT_TRUE(saveButton(*sheet).isEnabled());

    // Picking version 3 triggers the rebind, which fails and raises the alert.
    pick(*section.versionPicker(), "Version 3 \u00B7 5 rows");
    EXPECT_EQ(dismissAlert(*sheet),
              "The rows of this dataset version no longer match the content it was accepted with.");
    // The picker is not reverted to version 2; instead the stale notice shows and saving is
    // disabled, while the model's state keeps the version 2 edit.
    EXPECT_EQ(section.versionPicker()->currentText(), "Version 3 \u00B7 5 rows");
    ASSERT_TRUE(section.staleNotice()->isVisibleTo(sheet.get()));
    EXPECT_EQ(section.staleNotice()->text(),
              "This visualization belongs to an earlier dataset version. Review mappings "
              "and save a new visualization for the current version.");
    EXPECT_EQ(section.staleNotice()->accessibleName(), "Stale visualization. " + section.staleNotice()->text());
    EXPECT_FALSE(saveButton(*sheet).isEnabled());
    // Still the edit of version 2.
    EXPECT_EQ(sheet->model().state()->datasetVersionID, uuidOf(version2->id()));
    EXPECT_EQ(sheet->model().state()->rowCount, 4);
    // The default title "Visualization" plus the typed " of 2022".
    EXPECT_EQ(sheet->model().state()->title, "Visualization of 2022");

    // A successful rebind to version 1 clears the stale state and keeps the chosen template and
    // the typed title.
    pick(*section.versionPicker(), "Version 1 \u00B7 3 rows");
    EXPECT_EQ(sheet->alert(), nullptr);
    EXPECT_FALSE(section.staleNotice()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(saveButton(*sheet).isEnabled());
    EXPECT_EQ(sheet->model().state()->datasetVersionID, uuidOf(version1->id()));
    EXPECT_EQ(sheet->model().state()->selectedTemplate, VisualizationTemplate::bar);
    EXPECT_EQ(sheet->model().state()->title, "Visualization of 2022");
}

TEST_F(VisualizationStudioSheetTest, TheSaveButtonSaysWhetherItStoresUpdatesOrAddsAVisualization)
{
    // From the project page: always a new visualization.
    auto fresh = studio(version2);
    // With no saved visualization to update, the label stays the same before and after a preset is
    // chosen.
    EXPECT_EQ(saveButton(*fresh).text(), "Save Visualization");
    chooseRecommendation(*fresh, VisualizationTemplate::bar);
    EXPECT_EQ(saveButton(*fresh).text(), "Save Visualization");
    saveButton(*fresh).click();
    settle();
    EXPECT_EQ(fresh->result(), QDialog::Accepted);
    EXPECT_FALSE(fresh->isVisible());
    // One stored chart after the project-page save; savedChart adds a second, which is index 1
    // below.
    ASSERT_EQ(storedCharts().size(), 1U);

    // On a saved visualization of the version: that one is updated.
    const auto saved = savedChart(*version2);
    // Same version as the saved chart, so saving updates it in place and the stored count stays at
    // 2.
    auto edit = studio(version2, {version1, version2}, saved);
    EXPECT_EQ(saveButton(*edit).text(), "Update Visualization");
    QTest::keyClicks(edit->editorColumn()->presentationSection()->titleField(), ", reviewed");
    saveButton(*edit).click();
    settle();
    EXPECT_EQ(edit->result(), QDialog::Accepted);
    auto charts = storedCharts();
    ASSERT_EQ(charts.size(), 2U);
    EXPECT_EQ(charts[1].title, "Citations per venue, reviewed");
    EXPECT_EQ(charts[1].datasetVersionID, uuidOf(version2->id()));

    // Rebound to another version: a new one beside it, which stays as it was.
    auto rebound = studio(version2, {version1, version2}, saved);
    // This studio opens the saved chart again, now carrying the ", reviewed" title; rebinding it
    // to version 1 makes the save add a third chart.
    pick(*editor(*rebound).datasetVersionSection()->versionPicker(), "Version 1 \u00B7 3 rows");
    EXPECT_EQ(saveButton(*rebound).text(), "Save as New Visualization");
    saveButton(*rebound).click();
    settle();
    EXPECT_EQ(rebound->result(), QDialog::Accepted);
    charts = storedCharts();
    ASSERT_EQ(charts.size(), 3U);
    // The rebound save does not touch index 1: it keeps version 2 and its earlier content.
    EXPECT_EQ(charts[1].datasetVersionID, uuidOf(version2->id()));
    EXPECT_EQ(charts[2].datasetVersionID, uuidOf(version1->id()));
    EXPECT_EQ(charts[2].title, "Citations per venue, reviewed");
}

TEST_F(VisualizationStudioSheetTest, ASavedVisualizationOfAnEarlierVersionCannotBeSavedUntilRebound)
{
    const auto saved = savedChart(*version1);
    // The chart is bound to version 1 but opened on version 2, so the studio starts stale.
    auto sheet = studio(version2, {version1, version2}, saved);
    auto& section = *editor(*sheet).datasetVersionSection();

    EXPECT_TRUE(section.staleNotice()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(saveButton(*sheet).isEnabled());
    // The columns and rows come from the opened version 2 (4 rows), not from the version the chart
    // was saved against.
    EXPECT_EQ(sheet->model().state()->rowCount, 4) << "the columns and rows of the version opened";
    // The saved template is chosen before any click.
    const auto& rows = editor(*sheet).recommendationsSection()->rows();
    // Index 0 is the bar row; the saved chart's template is shown as selected without any click.
    EXPECT_TRUE(rows[0]->isSelected());
    EXPECT_EQ(rows[0]->accessibleName(), "Distribution bar, selected");

    // Rebinding to the chart's own version turns the save into an update; going back to version 2
    // turns it into a save as new, and both are enabled.
    pick(*section.versionPicker(), "Version 1 \u00B7 3 rows");
    EXPECT_FALSE(section.staleNotice()->isVisibleTo(sheet.get()));
    EXPECT_EQ(saveButton(*sheet).text(), "Update Visualization");
    EXPECT_TRUE(saveButton(*sheet).isEnabled());
    pick(*section.versionPicker(), "Version 2 \u00B7 4 rows");
    EXPECT_EQ(saveButton(*sheet).text(), "Save as New Visualization");
    EXPECT_TRUE(saveButton(*sheet).isEnabled());
}

TEST_F(VisualizationStudioSheetTest, NinetyNineFiltersSaveAndAHundredDoNot)
{
    // 99 is the largest count the specification accepts and 100 the first it refuses; each count
    // runs in a fresh studio on version 1.
    for (const std::size_t count : {std::size_t{99}, std::size_t{100}}) {
        SCOPED_TRACE(count);
        const std::size_t storedBefore = storedCharts().size();
        auto sheet = studio(version1);
        chooseRecommendation(*sheet, VisualizationTemplate::bar);
        auto& filters = *editor(*sheet).filterSection();
        pick(*filters.newFieldPicker(), "venue");
        // Adding with venue chosen and an empty text value succeeds, so each click adds one more
        // comparison.
        for (std::size_t added = 0; added < count; ++added)
            filters.addButton()->click();
        settle();
        ASSERT_EQ(sheet->model().state()->filters.size(), count);
        EXPECT_EQ(filters.rows().size(), count);
        // The editor never disables saving for the filter count; the limit is applied only when
        // saving.
        ASSERT_TRUE(saveButton(*sheet).isEnabled()) << "the editor sets no limit of its own";

        saveButton(*sheet).click();
        settle();
        if (count == 99) {
            EXPECT_EQ(sheet->result(), QDialog::Accepted);
            const auto charts = storedCharts();
            ASSERT_EQ(charts.size(), storedBefore + 1);
            ASSERT_TRUE(charts.back().filters.has_value());
            // Stored filters have one node more than the filters entered: 99 filters give 100
            // nodes.
            EXPECT_EQ(charts.back().filters->nodeCount(), 100U);
        } else {
            // At 100 the save is refused with an alert; the sheet stays open, keeps all 100
            // filters and stores nothing.
            EXPECT_EQ(dismissAlert(*sheet),
                      "This visualization has too many filters. Remove filters until no more than 99 remain.");
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->model().state()->filters.size(), 100U) << "every edit stays";
            EXPECT_EQ(storedCharts().size(), storedBefore);
        }
    }
}

TEST_F(VisualizationStudioSheetTest, KnownDefectsDisableSavingWhileOtherFaultsAreReportedOnSaving)
{
    // Two kinds of fault are covered. Some disable the save button, so Ctrl+S does nothing. Others
    // leave it enabled and are reported in an alert when saving.
    auto sheet = studio(version1);
    // Without a template the button is enabled; saving says what is missing and stays open.
    ASSERT_TRUE(saveButton(*sheet).isEnabled());
    // A missing template does not disable the button; saving raises an alert instead.
    pressSave(*sheet);
    EXPECT_EQ(dismissAlert(*sheet), "Choose a recommendation before saving the visualization.");
    EXPECT_TRUE(sheet->isVisible());

    chooseRecommendation(*sheet, VisualizationTemplate::bar);
    auto& filters = *editor(*sheet).filterSection();
    pick(*filters.newFieldPicker(), "year");
    // Choosing the integer year as the new filter field with an empty value disables saving.
    // Ctrl+S then neither saves nor raises an alert.
    EXPECT_FALSE(saveButton(*sheet).isEnabled()) << "a number field without a number";
    pressSave(*sheet);
    EXPECT_EQ(sheet->alert(), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClicks(filters.newValueField(), "2020");
    EXPECT_TRUE(saveButton(*sheet).isEnabled());

    auto& transform = *editor(*sheet).transformSection();
    // Count without group-by fields would drop both mapped channels, so a warning names them and
    // saving is disabled.
    pick(*transform.aggregationPicker(), "Count");
    ASSERT_TRUE(transform.aggregationWarning()->isVisibleTo(sheet.get()));
    EXPECT_EQ(transform.aggregationWarning()->text(),
              "Aggregation removes mapped fields: "
                  + QString::fromStdString(sheet->model().state()->mappings.at(Channel::x)) + ", "
                  + QString::fromStdString(sheet->model().state()->mappings.at(Channel::y))
                  + ". Add category mappings to Group by or revise the mappings.");
    EXPECT_FALSE(saveButton(*sheet).isEnabled());
    // Turning on every group-by toggle keeps the mapped fields, which clears the warning.
    for (QPushButton* toggle : transform.groupByToggles())
        toggle->click();
    EXPECT_FALSE(transform.aggregationWarning()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(saveButton(*sheet).isEnabled());

    // A row limit the specification refuses is taken by the field and reported on saving.
    QTest::keyClicks(transform.rowLimitField(), "20000");
    // The field accepts 20000 into the model's state, and only the save refuses it.
    EXPECT_EQ(sheet->model().state()->limit, 20000);
    pressSave(*sheet);
    // The refused save leaves the sheet open; a limit of 10, inside 1 to 10,000, then saves and
    // accepts the dialog.
    EXPECT_EQ(dismissAlert(*sheet), "Enter a row limit from 1 to 10,000, or leave it empty.");
    transform.rowLimitField()->clear();
    QTest::keyClicks(transform.rowLimitField(), "10");
    pressSave(*sheet);
    EXPECT_EQ(sheet->alert(), nullptr);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    ASSERT_EQ(storedCharts().size(), 1U);
    EXPECT_EQ(storedCharts()[0].limit, 10);
}

TEST_F(VisualizationStudioSheetTest, CancelLeavesWithoutStoringAnything)
{
    // As in the rebind test, version 3 carries version 1's records, so picking it fails and leaves
    // the studio stale and unsaveable.
    auto altered = accept(kMostPapers);
    altered->setRecordsData(version1->recordsData());
    context().save();
    auto sheet = studio(version1, {version1, altered});
    chooseRecommendation(*sheet, VisualizationTemplate::bar);
    pick(*editor(*sheet).datasetVersionSection()->versionPicker(), "Version 3 \u00B7 5 rows");
    dismissAlert(*sheet);
    // Cancel works from this stale state too.
    ASSERT_FALSE(saveButton(*sheet).isEnabled());

    editor(*sheet).saveActions()->cancelButton()->click();
    settle();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(storedCharts().empty());
    // A failed rebind and the editor's changes leave the shared context with no pending changes
    // after a cancel.
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(VisualizationStudioSheetTest, ListsEveryPresetAndAppliesOneOnlyWhenClicked)
{
    auto sheet = studio(version1);
    const auto& rows = editor(*sheet).recommendationsSection()->rows();
    // One row per template, in the enum's order, so a row's index converts to its template as the
    // loop checks.
    ASSERT_EQ(rows.size(), 6U);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const VisualizationRecommendation& recommendation = rows[index]->recommendation();
        // No row starts selected. Enabled rows carry a fixed description, and disabled ones carry
        // their incompatibility reason instead.
        EXPECT_EQ(recommendation.template_, VisualizationTemplate(index));
        EXPECT_FALSE(rows[index]->isSelected());
        EXPECT_EQ(rows[index]->isEnabled(), recommendation.isCompatible);
        EXPECT_GE(rows[index]->height(), 44);
        EXPECT_EQ(rows[index]->accessibleDescription(),
                  recommendation.isCompatible ? "Selects this preset and fills suggested mappings for review"
                                              : QString::fromStdString(*recommendation.incompatibilityReason));
    }
    EXPECT_FALSE(editor(*sheet).mappingSection()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->model().state()->selectedTemplate);

    // The treemap preset does not fit the papers table, so its row is disabled and a real mouse
    // click on it selects nothing.
    const auto treemap = rows[std::size_t(VisualizationTemplate::treemap)];
    ASSERT_FALSE(treemap->isEnabled());
    QTest::mouseClick(treemap, Qt::LeftButton);
    settle();
    EXPECT_FALSE(sheet->model().state()->selectedTemplate);

    // Choosing scatter selects it, shows the mapping section, and lists the five channel pickers
    // in the order shown.
    chooseRecommendation(*sheet, VisualizationTemplate::scatter);
    EXPECT_TRUE(rows[std::size_t(VisualizationTemplate::scatter)]->isSelected());
    EXPECT_EQ(sheet->model().state()->selectedTemplate, VisualizationTemplate::scatter);
    const auto& mappingRows = editor(*sheet).mappingSection()->rows();
    QStringList channels;
    for (const auto& row : mappingRows)
        channels << row.picker->accessibleName();
    EXPECT_EQ(channels,
              (QStringList{"x field mapping", "y field mapping", "color field mapping", "size field mapping",
                           "label field mapping"}));
    EXPECT_TRUE(editor(*sheet).mappingSection()->isVisibleTo(sheet.get()));
}

TEST_F(VisualizationStudioSheetTest, TellsWhenTheDatasetHasNoRowsOrNoPresetFitsIt)
{
    // Each case persists a new dataset version with save=true and opens it from the project page,
    // returning the notice text or "none" when it is hidden.
    const auto noticeOf = [this](const TabularDataset& table, const QString& name) {
        auto version = AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table, {.name = name, .sourceName = name, .format = DatasetVersionFormat::csv, .origin = "imported"},
            project, /*save=*/true, context());
        auto sheet = studio(version);
        const StudioNotice& notice = *editor(*sheet).datasetVersionSection()->datasetNotice();
        return notice.isVisibleTo(sheet.get()) ? notice.text() : QString("none");
    };
    // The same columns with no rows gives the no-rows notice.
    EXPECT_EQ(noticeOf(chartTable(kSheetPapers.columns(), {}), "Empty"),
              "This accepted dataset has no rows to visualize.");
    // Two text columns fit no preset.
    EXPECT_EQ(noticeOf(chartTable({{"title", TabularType::string}, {"author", TabularType::string}},
                                  {{text("On growth"), text("Thompson")}}),
                       "Texts"),
              "No curated preset matches these field types. Import a category with a numeric measure, two numeric "
              "measures, two categories with a measure, explicit source and target fields, or a hierarchy field.");
    // The papers table fits presets and has rows, so no notice shows.
    EXPECT_EQ(noticeOf(kSheetPapers, "Papers again"), "none");
}

TEST_F(VisualizationStudioSheetTest, MappingPickersOfferEveryColumnAndWriteTheirChannel)
{
    // A second dataset with only two integer columns and two rows; it is also version 1, so its
    // label reads "Version 1 · 2 rows".
    const TabularDataset fewer = chartTable({{"year", TabularType::integer}, {"citations", TabularType::integer}},
                                            {{integer(2020), integer(4)}, {integer(2021), integer(9)}});
    auto other = AcceptedDatasetVersionWriter::persistAcceptedVersion(
        fewer, {.name = "Years", .sourceName = "years.csv", .format = DatasetVersionFormat::csv, .origin = "imported"},
        project, /*save=*/true, context());
    auto sheet = studio(version1, {version1, other});
    chooseRecommendation(*sheet, VisualizationTemplate::bar);
    auto& x = *editor(*sheet).mappingSection()->rows()[0].picker;
    auto& color = *editor(*sheet).mappingSection()->rows()[2].picker;
    // Every column is offered after the "Choose field" placeholder, and an unmapped channel shows
    // the placeholder.
    EXPECT_EQ(itemsOf(color), (QStringList{"Choose field", "venue", "year", "citations", "score", "openAccess"}));
    EXPECT_EQ(color.currentText(), "Choose field");

    pick(color, "openAccess");
    EXPECT_EQ(sheet->model().state()->mappings.at(Channel::color), "openAccess");
    // Picking the placeholder removes the channel from the mappings rather than storing an empty
    // field.
    pick(color, "Choose field");
    EXPECT_FALSE(sheet->model().state()->mappings.contains(Channel::color));

    pick(x, "venue");
    // Rebinding to the two-column version rebuilds the mapping rows.
    pick(*editor(*sheet).datasetVersionSection()->versionPicker(), "Version 1 \u00B7 2 rows");
    auto& reboundX = *editor(*sheet).mappingSection()->rows()[0].picker;
    // The x mapping keeps "venue" in the state even though the new version lacks it, so its picker
    // shows no current item.
    EXPECT_EQ(reboundX.currentIndex(), -1) << "the new version has no venue";
    EXPECT_EQ(sheet->model().state()->mappings.at(Channel::x), "venue");
    EXPECT_EQ(itemsOf(reboundX), (QStringList{"Choose field", "year", "citations"}));
}

TEST_F(VisualizationStudioSheetTest, TransformAndPresentationStartPlainAndWriteTheirFields)
{
    // The previous default locale is kept here and restored at the end of the test.
    const QLocale previous;
    // German number formatting, where "1.000" reads as one thousand.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto saved = savedChart(*version1, VisualizationPalette::singleRoot(VisualizationPaletteRoot::pink));
    auto fresh = studio(version1);
    auto& transform = *editor(*fresh).transformSection();
    auto& presentation = *editor(*fresh).presentationSection();
    EXPECT_EQ(itemsOf(*transform.aggregationPicker()),
              (QStringList{"None", "Count", "Sum", "Mean", "Minimum", "Maximum"}));
    EXPECT_EQ(transform.aggregationPicker()->currentText(), "None");
    EXPECT_EQ(transform.aggregateFieldPicker()->currentText(), "None");
    EXPECT_EQ(transform.sortFieldPicker()->currentText(), "None");
    EXPECT_EQ(itemsOf(*transform.sortDirectionPicker()), (QStringList{"Ascending", "Descending"}));
    EXPECT_EQ(transform.sortDirectionPicker()->currentText(), "Ascending");
    EXPECT_EQ(transform.rowLimitField()->text(), "");
    EXPECT_EQ(presentation.titleField()->text(), "Visualization");
    EXPECT_EQ(presentation.subtitleField()->text(), "");
    EXPECT_EQ(presentation.notesField()->toPlainText(), "");
    EXPECT_EQ(presentation.summaryField()->toPlainText(), "Reviewed data visualization");
    EXPECT_EQ(itemsOf(*presentation.palettePicker()), (QStringList{"Blue", "Gold", "Blue and orange"}));
    EXPECT_EQ(presentation.palettePicker()->currentText(), "Blue");

    // Group by keeps the order the toggles were turned on in.
    const auto& toggles = transform.groupByToggles();
    // One toggle per column, in column order, so index 2 is citations and index 0 is venue.
    ASSERT_EQ(toggles.size(), 5U);
    toggles[2]->click(); // citations
    toggles[0]->click(); // venue
    // Turning a toggle off removes only that field and keeps the order of the rest.
    EXPECT_EQ(fresh->model().state()->groupBy, (std::vector<std::string>{"citations", "venue"}));
    toggles[2]->click();
    EXPECT_EQ(fresh->model().state()->groupBy, std::vector<std::string>{"venue"});
    EXPECT_FALSE(toggles[2]->isChecked());

    pick(*transform.aggregateFieldPicker(), "score");
    pick(*transform.aggregateFieldPicker(), "None");
    EXPECT_EQ(fresh->model().state()->aggregationField, std::nullopt);
    pick(*transform.sortDirectionPicker(), "Descending");
    EXPECT_EQ(fresh->model().state()->sortDirection, VisualizationSortDirection::descending);

    // The limit reads and shows in the user's number format.
    QTest::keyClicks(transform.rowLimitField(), "1.000");
    // The German thousands separator parses, so "1.000" gives 1000.
    EXPECT_EQ(fresh->model().state()->limit, 1000);
    // The text becomes "1.000x", which does not parse, so the last valid limit is kept.
    QTest::keyClicks(transform.rowLimitField(), "x");
    EXPECT_EQ(fresh->model().state()->limit, 1000) << "not a number: the limit stays";
    transform.rowLimitField()->clearFocus();
    emit transform.rowLimitField()->editingFinished();
    // When editing finishes, the field is rewritten from the state in the locale's format.
    EXPECT_EQ(transform.rowLimitField()->text(), "1.000");

    QTest::keyClicks(presentation.notesField(), "Two lines");
    QTest::keyClick(presentation.notesField(), Qt::Key_Return);
    // The height with two lines is recorded, and the third line must not shrink the field.
    const int oneLine = presentation.notesField()->height();
    QTest::keyClicks(presentation.notesField(), "of notes");
    EXPECT_EQ(fresh->model().state()->notes, "Two lines\nof notes");
    EXPECT_GE(presentation.notesField()->height(), oneLine);
    pick(*presentation.palettePicker(), "Blue and orange");
    EXPECT_EQ(fresh->model().state()->palette,
              VisualizationPalette::twoRoot(VisualizationPaletteRoot::blue, VisualizationPaletteRoot::orange));

    // A palette none of the choices stands for shows no choice and is saved back as it was.
    auto pink = studio(version1, {version1}, saved);
    // The saved chart's pink palette matches none of the three choices, so the picker shows
    // nothing, and saving writes the pink palette back unchanged.
    EXPECT_EQ(editor(*pink).presentationSection()->palettePicker()->currentIndex(), -1);
    saveButton(*pink).click();
    settle();
    EXPECT_EQ(storedCharts().back().palette, VisualizationPalette::singleRoot(VisualizationPaletteRoot::pink));
    // This restores the default locale so later tests see the one they started with.
    QLocale::setDefault(previous);
}

TEST_F(VisualizationStudioSheetTest, FiltersAreEnteredAndEditedThroughTheirRows)
{
    auto sheet = studio(version1);
    auto& filters = *editor(*sheet).filterSection();
    // The new-filter picker puts a "Choose" placeholder first, and adding is disabled until a
    // field is chosen. With text the default kind, the value field is named "Text".
    EXPECT_EQ(itemsOf(*filters.newFieldPicker()),
              (QStringList{"Choose", "venue", "year", "citations", "score", "openAccess"}));
    EXPECT_FALSE(filters.addButton()->isEnabled());
    EXPECT_EQ(filters.newValueField()->accessibleName(), "Text");

    // Choosing the integer year switches the value field to Number, offers the ordering
    // comparisons, and reports the empty number.
    pick(*filters.newFieldPicker(), "year");
    EXPECT_EQ(filters.newValueField()->accessibleName(), "Number");
    EXPECT_EQ(itemsOf(*filters.newOperatorPicker()),
              (QStringList{"equal", "notEqual", "lessThan", "lessThanOrEqual", "greaterThan", "greaterThanOrEqual"}));
    ASSERT_TRUE(filters.newFilterMessage()->isVisibleTo(sheet.get()));
    EXPECT_EQ(filters.newFilterMessage()->accessibleName(), "Filter input error. Enter a number for year.");
    EXPECT_FALSE(filters.addButton()->isEnabled());

    // Once "2020" is typed the message hides. Adding turns the inputs into a row and clears the
    // value field.
    pick(*filters.newOperatorPicker(), "greaterThanOrEqual");
    QTest::keyClicks(filters.newValueField(), "2020");
    EXPECT_FALSE(filters.newFilterMessage()->isVisibleTo(sheet.get()));
    filters.addButton()->click();
    settle();
    ASSERT_EQ(filters.rows().size(), 1U);
    // A row's field picker has no placeholder: it lists only the columns.
    EXPECT_EQ(filters.newValueField()->text(), "");
    const VisualizationFilterRowView& row = *filters.rows()[0];
    EXPECT_EQ(row.fieldPicker()->currentText(), "year");
    EXPECT_EQ(itemsOf(*row.fieldPicker()), (QStringList{"venue", "year", "citations", "score", "openAccess"}));
    EXPECT_EQ(row.operatorPicker()->currentText(), "greaterThanOrEqual");
    EXPECT_EQ(row.valueField()->text(), "2020");
    EXPECT_EQ(row.removeButton()->accessibleName(), "Remove filter for year");

    // An invalid value stays in the field but shows the row's message and disables saving;
    // backspace restores "2020".
    QTest::keyClicks(row.valueField(), "x");
    EXPECT_EQ(row.valueField()->text(), "2020x");
    ASSERT_TRUE(row.message()->isVisibleTo(sheet.get()));
    EXPECT_EQ(row.message()->text(), "Enter a whole number within the supported range for year.");
    EXPECT_FALSE(saveButton(*sheet).isEnabled());
    QTest::keyClick(row.valueField(), Qt::Key_Backspace);
    EXPECT_FALSE(row.message()->isVisibleTo(sheet.get()));

    // Switching to the missing-value form hides the value field and limits the operators to equal
    // and notEqual. Switching back resets the value to "0".
    row.missingToggle()->click();
    EXPECT_TRUE(row.missingButton()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(row.valueField()->isVisibleTo(sheet.get()));
    EXPECT_EQ(itemsOf(*row.operatorPicker()), (QStringList{"equal", "notEqual"}));
    row.missingButton()->click();
    EXPECT_TRUE(row.valueField()->isVisibleTo(sheet.get()));
    EXPECT_EQ(row.valueField()->text(), "0");

    // A boolean field replaces the value field with a toggle, and clicking it sets the comparison
    // to true.
    pick(*row.fieldPicker(), "openAccess");
    EXPECT_TRUE(row.valueToggle()->isVisibleTo(sheet.get()));
    row.valueToggle()->click();
    EXPECT_EQ(sheet->model().state()->filters[0],
              VisualizationFilter::comparison("openAccess", VisualizationComparison::equal,
                                              VisualizationScalar::boolean(true)));

    // Removing the only row leaves both the section and the state with no filters.
    row.removeButton()->click();
    settle();
    EXPECT_TRUE(filters.rows().empty());
    EXPECT_TRUE(sheet->model().state()->filters.empty());
}

TEST_F(VisualizationStudioSheetTest, EveryControlIsReachableByKeyboardAndNamed)
{
    // This opens a saved chart with two versions and one filter row so that the version picker,
    // the mapping rows and a filter row are all present.
    const auto saved = savedChart(*version1);
    auto sheet = studio(version1, {version1, version2}, saved);
    auto& filters = *editor(*sheet).filterSection();
    pick(*filters.newFieldPicker(), "venue");
    filters.addButton()->click();
    settle();

    int controls = 0;
    for (QWidget* widget : sheet->findChildren<QWidget*>()) {
        // Only visible widgets that take focus from Tab are counted; each must expose a non-empty
        // accessible name.
        if (!widget->isVisibleTo(sheet.get()) || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        ++controls;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << widget->metaObject()->className();
    }
    // More than 30 controls confirms the walk reached the whole editor and preview.
    EXPECT_GT(controls, 30);
}

} // namespace
} // namespace quillbrae
