/*
 * Tests the studio's preview pane and its export panel through a whole studio sheet on a temporary
 * store. Each test accepts a dataset version, opens the sheet on it and edits the model's state.
 * It then checks which pages and labels are visible, what the data table holds and what the
 * exports write. settle() follows each edit, because the preview is drawn off the main thread and
 * shown through queued signals. Save panels are answered by scripted choosers. In one test the
 * desktop's contrast comes from a settings portal on a private session bus.
 */
#include "Studio/VisualizationStudioPreviewPane.h"

#include "Foundation/FileSaveChoosing.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "Store/StoreContext.h"
#include "Studio/DesktopChartAppearance.h"
#include "Studio/StudioControls.h"
#include "Studio/VisualizationAsyncExportController.h"
#include "Studio/VisualizationDataTable.h"
#include "Studio/VisualizationDatasetProvenance.h"
#include "Studio/VisualizationStudioExportPanel.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioPreviewColumn.h"
#include "Studio/VisualizationStudioSheet.h"

#include "ChartPayloads.h"
#include "DesktopPortalTesting.h"
#include "StudioPreviewWaiting.h"
#include "TabularValueShorthands.h"
#include "TemporaryAppStore.h"
#include "TemporaryDirectory.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Format = VisualizationExportFormat;
using testing::boolean;
using testing::chartTable;
using ::testing::HasSubstr;
using testing::integer;
using ::testing::Not;
using testing::null;
using testing::readFile;
using ::testing::StartsWith;
using testing::TemporaryAppStore;
using testing::TemporaryDirectory;
using testing::text;

// Three papers whose citations, 12, 30 and 7, sort by citations into the order Cell, Nature,
// Science.
const TabularDataset kPapers = chartTable({{"venue", TabularType::string},
                                           {"year", TabularType::integer},
                                           {"citations", TabularType::integer},
                                           {"openAccess", TabularType::boolean}},
                                          {{text("Nature"), integer(2019), integer(12), boolean(true)},
                                           {text("Science"), integer(2020), integer(30), boolean(false)},
                                           {text("Cell"), integer(2021), integer(7), boolean(true)}});

// Answers the save panel from the test: the file it names, or a dismissal.
class ScriptedSaveChooser final : public FileSaveChoosing {
public:
    // Records each request and answers with the scripted file; an empty answer stands for a
    // dismissed panel.
    QCoro::Task<std::optional<QUrl>> chooseFile(SavePanelRequest request) override
    {
        requests.push_back(std::move(request));
        co_return answer;
    }

    std::optional<QUrl> answer;
    std::vector<SavePanelRequest> requests;
};

// Answers only after a while, as a person at a save panel does.
class SlowSaveChooser final : public FileSaveChoosing {
public:
    explicit SlowSaveChooser(std::vector<QUrl> answers) : answers_(std::move(answers)) { }

    QCoro::Task<std::optional<QUrl>> chooseFile(SavePanelRequest) override
    {
        // Takes the next answer in order before waiting; at() throws once more panels are asked
        // for than answers were given.
        const QUrl answer = answers_.at(static_cast<std::size_t>(asked++));
        // The answer comes 50 ms later, and answered counts only answers already given. A test can
        // therefore wait for one that arrives after the studio has closed.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        ++answered;
        co_return answer;
    }

    int asked = 0;
    int answered = 0;

private:
    std::vector<QUrl> answers_;
};

// Lets the sheet's queued work run: the opening, the deletion of rows it replaced, and the drawing
// of its preview.
void settle()
{
    // Three rounds let work posted by other posted work run too. DeferredDelete is sent by hand
    // because processEvents alone does not run deleteLater calls.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Marks the test failed, without stopping it, when testing::waitForStudioPreviews reports
    // false.
    EXPECT_TRUE(testing::waitForStudioPreviews());
}

TEST(VisualizationDatasetProvenance, NamesAVersionWithoutSourceOrHash)
{
    DatasetVersionEntity version(nullptr, 12345, "scope");
    version.setSourceName(std::nullopt);
    version.setContentHash(std::nullopt);
    // Without a source name the provenance says "accepted dataset"; without a content hash it ends
    // with an empty field after the last separator.
    EXPECT_EQ(exportProvenance(version), "accepted dataset \u00b7 version 12345 \u00b7 ");
    // The source line names the hash it is given, the one the chart was drawn from, even though
    // the version here has none.
    EXPECT_EQ(previewSourceLine(version, "3fa2c9d1"),
              "Source: accepted dataset \u00b7 version 12345 \u00b7 hash 3fa2c9d1");

    version.setSourceName("Caf\u00e9 %1.csv");
    version.setContentHash("3fa2c9d1e5b7a9c0ffee");
    EXPECT_EQ(exportProvenance(version), "Caf\u00e9 %1.csv \u00b7 version 12345 \u00b7 3fa2c9d1e5b7a9c0ffee");
    // The "%1" in the name stays as written. The source line cuts the hash to its first 12
    // characters, 3fa2c9d1e5b7, while the provenance keeps all 20; the 8-character hash above was
    // shown whole.
    EXPECT_EQ(previewSourceLine(version, "3fa2c9d1e5b7a9c0ffee"),
              "Source: Caf\u00e9 %1.csv \u00b7 version 12345 \u00b7 hash 3fa2c9d1e5b7");
}

class VisualizationStudioPreviewPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context().insert(project);
        version1 = accept(kPapers);
        // accept() persists without saving, so the fixture saves once, after both the project and
        // the version are in the context.
        context().save();
    }

    StoreContext& context() { return store.context(); }

    std::shared_ptr<DatasetVersionEntity> accept(const TabularDataset& table)
    {
        return AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table,
            {.name = "Papers", .sourceName = "papers.csv", .format = DatasetVersionFormat::csv, .origin = "imported"},
            project, /*save=*/false, context());
    }

    // The studio opened on the version, shown, with the test's save panel.
    std::unique_ptr<VisualizationStudioSheet> studio(std::vector<std::shared_ptr<DatasetVersionEntity>> available = {})
    {
        // Unless a test says otherwise, the studio offers only the fixture's version.
        if (available.empty())
            available = {version1};
        auto sheet = std::make_unique<VisualizationStudioSheet>(
            context(), VisualizationStudioInputs{project, version1, std::move(available), nullptr}, nullptr, chooser);
        sheet->show();
        settle();
        return sheet;
    }

    // A bar chart of citations per venue, titled as given.
    static void barChart(VisualizationStudioModel& model, std::string title = "Citations per venue")
    {
        // Gives the bar template both of its required channels, so the state makes a chart; the
        // summary is the text the pane's summary label shows.
        model.editState([&](VisualizationStudioState& state) {
            state.selectedTemplate = VisualizationTemplate::bar;
            state.mappings = {{Channel::x, "venue"}, {Channel::y, "citations"}};
            state.title = std::move(title);
            state.accessibilitySummary = "Citations of three venues";
        });
        settle();
    }

    std::string hash() const { return version1->contentHash()->toStdString(); }

    TemporaryAppStore store;
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Bibliometrics");
    std::shared_ptr<DatasetVersionEntity> version1;
    std::shared_ptr<ScriptedSaveChooser> chooser = std::make_shared<ScriptedSaveChooser>();
};

VisualizationStudioPreviewPane& pane(const VisualizationStudioSheet& sheet)
{
    return *sheet.previewColumn()->pane();
}

VisualizationStudioExportPanel& panel(const VisualizationStudioSheet& sheet)
{
    return *pane(sheet).exportPanel();
}

// Visible relative to the sheet: false for a widget on a stacked page that is not current, or
// under a hidden parent, whether or not the window is on screen.
bool shown(const QWidget* widget, const VisualizationStudioSheet& sheet)
{
    return widget->isVisibleTo(&sheet);
}

void chooseFormat(VisualizationStudioExportPanel& panel, Format format)
{
    // The format picker's button IDs are the formats' integer values.
    panel.formatPicker()->button(static_cast<int>(format))->click();
}

void typeInto(QLineEdit& field, const QString& typed)
{
    // Focusing the field and selecting all first makes the typed text replace the field's text, as
    // a person retyping would.
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, typed);
}

// Runs the export panel's Export button and waits for the export to end.
void exportWith(VisualizationStudioSheet& sheet)
{
    panel(sheet).exportButton()->click();
    auto& controller = sheet.model().exportController();
    // Waits up to 20 seconds for the controller to stop, whatever the outcome, then lets the pane
    // show the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isRunning(); }, 20000));
    settle();
}

// No chart, table or export box appears until the state names a template and a field for each of
// its required channels.
TEST_F(VisualizationStudioPreviewPaneTest, AsksForReviewedMappingsUntilTheStateMakesAChart)
{
    auto sheet = studio();
    const VisualizationStudioPreviewPane& preview = pane(*sheet);
    EXPECT_EQ(preview.titleLabel()->text(), "Visualization");
    EXPECT_FALSE(shown(preview.subtitleLabel(), *sheet));
    EXPECT_TRUE(shown(preview.needsMappings(), *sheet));
    EXPECT_EQ(preview.needsMappings()->title(), "Preview needs reviewed mappings");
    EXPECT_EQ(preview.needsMappings()->description(), "Choose a template and all required fields.");
    EXPECT_FALSE(shown(preview.exportBox(), *sheet)) << "nothing to export";
    EXPECT_FALSE(shown(preview.dataTableView(), *sheet));

    // A required channel left without a field: still no chart.
    sheet->model().editState([](VisualizationStudioState& state) {
        state.selectedTemplate = VisualizationTemplate::bar;
        state.mappings = {{Channel::x, "venue"}};
    });
    settle();
    EXPECT_TRUE(shown(preview.needsMappings(), *sheet));
}

TEST_F(VisualizationStudioPreviewPaneTest, ShowsTheChartWithItsSummaryMappingsSourceAndRows)
{
    auto sheet = studio();
    barChart(sheet->model());
    // Adds a colour channel and a sort, so the mappings line lists three channels and the rows
    // come in the order the chart sorts them.
    sheet->model().editState([](VisualizationStudioState& state) {
        state.mappings[Channel::color] = "openAccess";
        state.sortField = "citations";
    });
    settle();
    const VisualizationStudioPreviewPane& preview = pane(*sheet);
    ASSERT_TRUE(shown(preview.chartPreview(), *sheet));
    EXPECT_FALSE(shown(preview.needsMappings(), *sheet));
    EXPECT_TRUE(shown(preview.chart(), *sheet));
    EXPECT_FALSE(shown(preview.unavailable(), *sheet));
    // The preview image is 960 by 560 pixels, whatever size the widget draws it at.
    EXPECT_EQ(preview.chart()->image().size(), QSize(960, 560));
    EXPECT_EQ(preview.titleLabel()->text(), "Citations per venue");
    EXPECT_EQ(preview.summaryLabel()->text(), "Citations of three venues");
    EXPECT_EQ(preview.summaryLabel()->accessibleName(), "Visualization summary: Citations of three venues");
    // The channels are listed in the specification's order, color before x and y, not in the order
    // the test set them.
    EXPECT_EQ(preview.mappingsLabel()->text(), "Mappings: color is openAccess, x is venue, y is citations");
    // Only the first 12 characters of the dataset's content hash appear in the source line.
    EXPECT_EQ(preview.sourceLabel()->text(),
              QString::fromStdString("Source: papers.csv \u00b7 version 1 \u00b7 hash " + hash().substr(0, 12)));

    // The projected rows, sorted as the chart sorts them, start unsorted in the table.
    const VisualizationDataTable& table = *preview.dataTable();
    EXPECT_EQ(table.sortColumn(), std::nullopt);
    ASSERT_EQ(table.rowCount(), 3);
    // The chart sorts by citations (7, 12, then 30), so Cell comes first and Science last, while
    // the table itself has no sort column.
    EXPECT_EQ(table.data(table.index(0, 0)).toString(), "Cell");
    EXPECT_EQ(table.data(table.index(2, 0)).toString(), "Science");
    EXPECT_TRUE(shown(preview.exportBox(), *sheet));
    EXPECT_EQ(preview.exportBox()->title(), "Export");
    EXPECT_EQ(preview.preview().payload->specification().title, "Citations per venue");
}

TEST_F(VisualizationStudioPreviewPaneTest, ShowsASubtitleOfBlanksButNotAnEmptyOne)
{
    auto sheet = studio();
    const QLabel& subtitle = *pane(*sheet).subtitleLabel();
    const struct {
        std::string subtitle;
        bool shown;
    } cases[] = {{"Since 2019", true}, {"", false}, {"  ", true}};
    for (const auto& c : cases) {
        sheet->model().editState([&](VisualizationStudioState& state) { state.subtitle = c.subtitle; });
        settle();
        EXPECT_EQ(shown(&subtitle, *sheet), c.shown) << "'" << c.subtitle << "'";
        if (c.shown) {
            EXPECT_EQ(subtitle.text().toStdString(), c.subtitle);
        }
    }
}

// Blank cells of a measure cannot be placed: the preview and the export say which field has how
// many, and how to filter them out; once they are, the chart is drawn and the failed export's line
// goes.
TEST_F(VisualizationStudioPreviewPaneTest, SaysWhyAChartCannotBeDrawnAndWhatToDo)
{
    // Two of the three citations are blank, the count the reason below gives.
    version1 = accept(chartTable(kPapers.columns(),
                                 {{text("Nature"), integer(2019), null, boolean(true)},
                                  {text("Science"), integer(2020), integer(30), boolean(false)},
                                  {text("Cell"), integer(2021), null, boolean(true)}}));
    context().save();
    auto sheet = studio();
    barChart(sheet->model());
    const VisualizationStudioPreviewPane& preview = pane(*sheet);
    const QString reason = "citations has 2 blank cells, which a chart cannot place. To leave their rows out, add a "
                           "filter: citations, notEqual, Missing.";
    EXPECT_TRUE(shown(preview.unavailable(), *sheet));
    EXPECT_FALSE(shown(preview.chart(), *sheet));
    EXPECT_EQ(preview.unavailable()->title(), "Preview unavailable");
    EXPECT_EQ(preview.unavailable()->description(), reason);
    EXPECT_EQ(preview.unavailable()->accessibleDescription(), reason);
    // The box keeps its fixed 340 pixels whatever the reason's length.
    EXPECT_EQ(preview.unavailable()->height(), 340);
    EXPECT_TRUE(shown(preview.summaryLabel(), *sheet));
    EXPECT_TRUE(shown(preview.dataTableView(), *sheet));
    EXPECT_TRUE(shown(preview.exportBox(), *sheet));

    TemporaryDirectory folder;
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "chart.svg").string()));
    exportWith(*sheet);
    // The export fails for the same reason the preview gives, with "Export failed: " before it.
    EXPECT_EQ(sheet->model().exportController().phase(), VisualizationExportPhase::failed);
    EXPECT_EQ(panel(*sheet).status()->text(), "Export failed: " + reason);
    EXPECT_TRUE(shown(panel(*sheet).status(), *sheet));

    // A change that still cannot be drawn keeps the failure in view.
    sheet->model().editState([](VisualizationStudioState& state) { state.title = "Citations"; });
    // The title change makes a new payload that still draws no image, so the pane does not dismiss
    // the failed export's line.
    settle();
    EXPECT_TRUE(shown(panel(*sheet).status(), *sheet));

    sheet->model().editState([](VisualizationStudioState& state) {
        state.filters = {VisualizationFilter::comparison("citations", VisualizationComparison::notEqual,
                                                         VisualizationScalar::null())};
    });
    settle();
    EXPECT_TRUE(shown(preview.chart(), *sheet));
    EXPECT_FALSE(shown(preview.unavailable(), *sheet));
    // The filtered chart draws an image, so the pane dismisses the failed export's line when it
    // shows the new payload.
    EXPECT_FALSE(shown(panel(*sheet).status(), *sheet)) << "the failure was about the chart before";
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "filtered.svg").string()));
    exportWith(*sheet);
    EXPECT_EQ(sheet->model().exportController().phase(), VisualizationExportPhase::succeeded)
        << sheet->model().exportController().lastStatus().toStdString();
    EXPECT_TRUE(shown(panel(*sheet).status(), *sheet));
}

// A bar for each of 100,000 rows, the chart the first preset makes of a large table, is drawn: no
// limit of a document's size stands between the rows and the preview.
TEST_F(VisualizationStudioPreviewPaneTest, DrawsABarForEachOfAHundredThousandRows)
{
    std::vector<TabularRow> rows;
    // Forty venues, thirty years and 500 citation values repeat over the rows, and openAccess
    // alternates from row to row.
    for (int row = 0; row < 100'000; ++row)
        rows.push_back({text("Venue " + std::to_string(row % 40)), integer(1990 + row % 30), integer(row % 500),
                        boolean(row % 2 == 0)});
    version1 = accept(chartTable(kPapers.columns(), std::move(rows)));
    context().save();
    auto sheet = studio();
    // Applies the first recommendation the state offers for this table.
    sheet->model().editState([](VisualizationStudioState& state) { state.apply(state.recommendations.front()); });
    settle();
    const VisualizationStudioPreviewPane& preview = pane(*sheet);
    ASSERT_TRUE(preview.preview().payload);
    EXPECT_EQ(preview.preview().payload->dataset().rowCount(), 100'000u);
    EXPECT_TRUE(shown(preview.chart(), *sheet)) << preview.unavailable()->description().toStdString();
    EXPECT_FALSE(shown(preview.unavailable(), *sheet));
    // The table takes all 100,000 projected rows, the same count as the payload's dataset.
    EXPECT_EQ(preview.dataTable()->rowCount(), 100'000);
}

// The preview paints the chart itself and parses no SVG, so a web address in a title is just text.
TEST_F(VisualizationStudioPreviewPaneTest, DrawsAChartWhoseTitleQuotesAWebAddress)
{
    auto sheet = studio();
    barChart(sheet->model(), "See https://example.org/chart");
    const VisualizationStudioPreviewPane& preview = pane(*sheet);
    EXPECT_TRUE(shown(preview.chart(), *sheet));
    EXPECT_FALSE(shown(preview.unavailable(), *sheet));

    TemporaryDirectory folder;
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "chart.svg").string()));
    exportWith(*sheet);
    EXPECT_EQ(sheet->model().exportController().phase(), VisualizationExportPhase::succeeded);
    // The export writes the address into the SVG as plain text.
    EXPECT_THAT(readFile(folder / "chart.svg"), HasSubstr("https://example.org/chart"));
}

TEST_F(VisualizationStudioPreviewPaneTest, RedrawsForTheDesktopsAccessibilitySettings)
{
    auto sheet = studio();
    barChart(sheet->model());
    const VisualizationStudioPreviewPane& preview = pane(*sheet);
    const QImage standard = preview.chart()->image();
    const auto payload = preview.preview().payload;

    // Only the appearance changes, so the builder reuses the payload and draws only the image
    // again.
    sheet->model().setAppearance({.highContrast = true, .differentiateWithoutColor = false});
    settle();
    const QImage contrast = preview.chart()->image();
    EXPECT_NE(contrast, standard);
    EXPECT_EQ(preview.preview().payload, payload) << "the same rows and specification";

    sheet->model().setAppearance({.highContrast = true, .differentiateWithoutColor = true});
    settle();
    EXPECT_NE(preview.chart()->image(), contrast);
    EXPECT_EQ(sheet->previewColumn()->accessibleName(), "Visualization preview with labels and non-color cues");
    sheet->model().setAppearance({});
    settle();
    // Compared with a drawing made now: the first drawing of a process may place its text a little
    // differently while fonts are still being loaded.
    EXPECT_EQ(preview.chart()->image(), previewImage(*payload, {}, {}));
    EXPECT_NE(preview.chart()->image(), contrast);
    EXPECT_EQ(sheet->previewColumn()->accessibleName(), "Visualization preview");
}

// The studio draws and exports as the desktop asks, and follows it when the user changes it.
TEST_F(VisualizationStudioPreviewPaneTest, DrawsAndExportsWithTheDesktopsContrast)
{
    testing::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The portal answers the contrast setting with 1, which the checks below show the studio takes
    // as high contrast.
    testing::SettingsPortal portal(bus, {{{"org.freedesktop.appearance", "contrast"}, QVariant::fromValue(1u)}});
    DesktopChartAppearance desktop(bus.connection("app"));
    QSignalSpy told(&desktop, &DesktopChartAppearance::changed);
    // Waits for the first reading of the portal before the studio is built on it.
    ASSERT_TRUE(told.wait(20000));

    VisualizationStudioSheet sheet(context(), VisualizationStudioInputs{project, version1, {version1}, nullptr},
                                   nullptr, chooser, &desktop);
    sheet.show();
    settle();
    barChart(sheet.model());
    EXPECT_TRUE(pane(sheet).preview().appearance.highContrast);
    TemporaryDirectory folder;
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "contrast.svg").string()));
    exportWith(sheet);
    // The test tells the high-contrast export by this colour string, which the standard export
    // must not hold.
    EXPECT_THAT(readFile(folder / "contrast.svg"), HasSubstr("#005fcc"));

    // Setting the contrast back to 0 reaches the studio through the changed signal, and the next
    // preview and export are standard.
    portal.change("org.freedesktop.appearance", "contrast", QVariant::fromValue(0u));
    ASSERT_TRUE(told.wait(20000));
    settle();
    EXPECT_FALSE(pane(sheet).preview().appearance.highContrast);
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "standard.svg").string()));
    exportWith(sheet);
    EXPECT_THAT(readFile(folder / "standard.svg"), Not(HasSubstr("#005fcc")));
}

TEST_F(VisualizationStudioPreviewPaneTest, StartsTheTableUnsortedWhenTheChartReturns)
{
    auto sheet = studio();
    barChart(sheet->model());
    VisualizationDataTable& table = *pane(*sheet).dataTable();
    // Toggling column 1 twice leaves it sorted descending.
    table.toggleSort(1);
    table.toggleSort(1);

    // A change that keeps the table: the sort stays, on the new rows.
    sheet->model().editState([](VisualizationStudioState& state) { state.limit = 2; });
    // The limit makes new rows but keeps a chart on screen, so tableShown_ stays set and the sort
    // carries over to the two rows.
    settle();
    EXPECT_EQ(table.sortColumn(), 1);
    EXPECT_FALSE(table.ascending());
    EXPECT_EQ(table.rowCount(), 2);

    // Removing the template leaves no payload and nothing drawing, so the pane forgets the table;
    // the next chart starts it unsorted and ascending.
    sheet->model().editState([](VisualizationStudioState& state) { state.selectedTemplate.reset(); });
    settle();
    barChart(sheet->model());
    EXPECT_EQ(table.sortColumn(), std::nullopt);
    EXPECT_TRUE(table.ascending());
}

// The texts of a table's column from its first row down.
QStringList columnShown(const VisualizationDataTable& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << table.data(table.index(row, column)).toString();
    return texts;
}

// A chart's new rows are ranked by the table's sort column while the chart is drawn, so that the
// window collates nothing when it shows them; a sort chosen meanwhile is made when they are shown.
TEST_F(VisualizationStudioPreviewPaneTest, RanksNewRowsByTheSortColumnWhileTheChartIsDrawn)
{
    auto sheet = studio();
    barChart(sheet->model());
    const VisualizationStudioPreviewPane& preview = pane(*sheet);
    VisualizationDataTable& table = *preview.dataTable();
    // Sorting by venue now makes the builder rank the next drawing's rows by column 0.
    table.toggleSort(0); // venue

    sheet->model().editState([](VisualizationStudioState& state) { state.limit = 2; });
    settle();
    // The ranks come with the drawing, made for the column the table was sorted by when the
    // drawing began.
    ASSERT_TRUE(preview.preview().tableRanks);
    EXPECT_EQ(preview.preview().tableRanks->column, 0);
    QStringList venues = columnShown(table, 0);
    ASSERT_EQ(venues.size(), 2);
    EXPECT_LT(venues[0], venues[1]);

    // Sorted by citations while the next chart is drawn: its rows come ranked by venue, and are
    // shown by citations.
    sheet->model().editState([](VisualizationStudioState& state) { state.limit.reset(); });
    // The new state is being drawn now, so the sort chosen below comes after the ranks were asked
    // for.
    ASSERT_TRUE(preview.isDrawing());
    table.toggleSort(2);
    settle();
    ASSERT_TRUE(preview.preview().tableRanks);
    EXPECT_EQ(preview.preview().tableRanks->column, 0);
    EXPECT_EQ(table.sortColumn(), 2);
    // The rows show by citations (7, 12, then 30): the table collates them when they are shown,
    // since the ranks it was given are by venue.
    EXPECT_EQ(columnShown(table, 2), (QStringList{"7", "12", "30"}));

    // Another appearance draws the same rows again, which are not ranked again.
    sheet->model().setAppearance({.highContrast = true, .differentiateWithoutColor = false});
    settle();
    // The same payload brings no ranks and leaves the table as it was.
    EXPECT_FALSE(preview.preview().tableRanks);
    EXPECT_EQ(columnShown(table, 2), (QStringList{"7", "12", "30"}));
}

TEST_F(VisualizationStudioPreviewPaneTest, NamesTheVersionTheChartWasDrawnFrom)
{
    // The second version holds only the first row, Nature.
    const auto version2 = accept(chartTable(kPapers.columns(), {kPapers.rows()[0]}));
    version1->setSourceName(std::nullopt);
    context().save();
    auto sheet = studio({version1, version2});
    barChart(sheet->model());
    const QString source = pane(*sheet).sourceLabel()->text();
    EXPECT_THAT(source.toStdString(), StartsWith("Source: accepted dataset \u00b7 version 1 \u00b7 hash "));

    // The second version's rows no longer prove its hash: picking it leaves the chart bound to
    // the first, which the source line and the exported page go on naming.
    version2->setContentHash(QString(64, QLatin1Char('0')));
    // Picking a version whose rows do not prove its hash fails to rebind the chart and raises an
    // alert. The chart stays on the first version.
    sheet->model().setActiveVersionID(version2->id());
    settle();
    ASSERT_NE(sheet->alert(), nullptr);
    sheet->alert()->close();
    settle();
    EXPECT_EQ(sheet->model().activeVersion().id(), version2->id());
    // The source line follows the version ID in the chart's specification, not the active version.
    EXPECT_EQ(pane(*sheet).sourceLabel()->text(), source);

    TemporaryDirectory folder;
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "chart.html").string()));
    chooseFormat(panel(*sheet), Format::html);
    exportWith(*sheet);
    ASSERT_EQ(sheet->model().exportController().phase(), VisualizationExportPhase::succeeded);
    // The HTML export's provenance names the same first version with its full hash.
    EXPECT_THAT(readFile(folder / "chart.html"), HasSubstr("accepted dataset \u00b7 version 1 \u00b7 " + hash()));
}

TEST_F(VisualizationStudioPreviewPaneTest, ExportsEachFormatOfTheShownChartToTheChosenFile)
{
    auto sheet = studio();
    barChart(sheet->model(), "Q3 Revenue (final)");
    TemporaryDirectory folder;
    const struct {
        Format format;
        // The written name gets the format's lower-case extension: added to "chart", replacing
        // ".txt" and lower-casing ".HTML".
        const char* typedName; // as typed into the save panel
        const char* written;
        std::string begins;
    } cases[] = {
        {Format::svg, "chart.svg", "chart.svg", "<svg"},
        {Format::png, "chart", "chart.png", "\x89PNG"},
        {Format::pdf, "chart.txt", "chart.pdf", "%PDF"},
        {Format::html, "chart.HTML", "chart.html", "<!doctype html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / c.typedName).string()));
        chooser->requests.clear();
        chooseFormat(panel(*sheet), c.format);
        exportWith(*sheet);
        const auto& controller = sheet->model().exportController();
        EXPECT_EQ(controller.phase(), VisualizationExportPhase::succeeded) << controller.lastStatus().toStdString();
        EXPECT_EQ(controller.lastStatus().toStdString(), std::string("Exported ") + c.written);
        EXPECT_EQ(panel(*sheet).status()->text(), controller.lastStatus());
        EXPECT_EQ(panel(*sheet).status()->accessibleName(), "Export status: " + controller.lastStatus());
        ASSERT_EQ(chooser->requests.size(), 1u);
        // The suggested name starts from the title, e.g. "Q3 Revenue (final)" gives
        // "q3-revenue-final-", then adds the first 8 characters of the hash and the format's
        // extension.
        EXPECT_EQ(chooser->requests[0].suggestedName.toStdString(),
                  "q3-revenue-final-" + hash().substr(0, 8) + "." + std::string(rawValue(c.format)));
        const std::string written = readFile(folder / c.written);
        // Each file begins with its format's signature.
        EXPECT_EQ(written.substr(0, c.begins.size()), c.begins);
    }
    // The HTML page names the version's source, its number and the full hash.
    EXPECT_THAT(readFile(folder / "chart.html"), HasSubstr("papers.csv \u00b7 version 1 \u00b7 " + hash()));
}

TEST_F(VisualizationStudioPreviewPaneTest, ReportsADismissedSavePanelAsCancelled)
{
    auto sheet = studio();
    barChart(sheet->model());
    // With no answer, the chooser reports a dismissed panel.
    chooser->answer.reset();
    panel(*sheet).exportButton()->click();
    settle();
    const auto& controller = sheet->model().exportController();
    EXPECT_EQ(controller.phase(), VisualizationExportPhase::cancelled);
    EXPECT_EQ(panel(*sheet).status()->text(), "Export cancelled");
    EXPECT_TRUE(panel(*sheet).exportButton()->isEnabled());
    EXPECT_FALSE(shown(panel(*sheet).cancelButton(), *sheet));
}

TEST_F(VisualizationStudioPreviewPaneTest, CancelsARunningExport)
{
    auto sheet = studio();
    barChart(sheet->model());
    VisualizationStudioExportPanel& options = panel(*sheet);
    TemporaryDirectory folder;
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "chart.png").string()));
    chooseFormat(options, Format::png);
    options.exportButton()->click();

    // The save panel answered at once, so the export runs now.
    EXPECT_FALSE(options.exportButton()->isEnabled());
    ASSERT_TRUE(shown(options.cancelButton(), *sheet));
    EXPECT_TRUE(shown(options.progressBar(), *sheet));
    EXPECT_EQ(options.progressBar()->accessibleName(), "Rendering visualization");
    EXPECT_EQ(options.status()->text(), "Rendering visualization");
    options.exportButton()->click();
    EXPECT_EQ(chooser->requests.size(), 1u) << "no second export while one runs";

    options.cancelButton()->click();
    auto& controller = sheet->model().exportController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isRunning(); }, 20000));
    settle();
    EXPECT_EQ(controller.phase(), VisualizationExportPhase::cancelled);
    EXPECT_EQ(options.status()->text(), "Export cancelled");
    EXPECT_FALSE(shown(options.cancelButton(), *sheet));
    EXPECT_FALSE(shown(options.progressBar(), *sheet));
    EXPECT_TRUE(options.exportButton()->isEnabled());
    // Cancelling stops the PNG export before any file is written.
    EXPECT_FALSE(std::filesystem::exists(folder / "chart.png"));
}

TEST_F(VisualizationStudioPreviewPaneTest, WaitsForTheSavePanelAndSurvivesTheStudioClosingMeanwhile)
{
    TemporaryDirectory folder;
    const auto fileIn = [&](const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    };
    // Two answers, one for each export the test starts; a third request would throw.
    auto slow = std::make_shared<SlowSaveChooser>(std::vector{fileIn("a.svg"), fileIn("b.svg")});
    {
        VisualizationStudioSheet sheet(context(), VisualizationStudioInputs{project, version1, {version1}, nullptr},
                                       nullptr, slow);
        sheet.show();
        settle();
        barChart(sheet.model());
        panel(sheet).exportButton()->click();
        // The first click asks at once, and the button stays disabled while the panel is open, so
        // the second click asks for nothing.
        EXPECT_EQ(slow->asked, 1);
        EXPECT_FALSE(panel(sheet).exportButton()->isEnabled()) << "one save panel at a time";
        panel(sheet).exportButton()->click();
        EXPECT_EQ(slow->asked, 1);
        auto& controller = sheet.model().exportController();
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == VisualizationExportPhase::succeeded; }, 20000));
        EXPECT_TRUE(std::filesystem::exists(folder / "a.svg"));

        // Asked again, and closed before the answer comes.
        panel(sheet).exportButton()->click();
        EXPECT_EQ(slow->asked, 2);
    }
    // The sheet is gone; the test still waits for the second answer to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->answered == 2; }, 20000));
    settle();
    // The late answer writes nothing once the studio is closed.
    EXPECT_FALSE(std::filesystem::exists(folder / "b.svg")) << "nothing exports for a closed studio";
}

TEST_F(VisualizationStudioPreviewPaneTest, RefusesSizesOutOfRangeWithAWarning)
{
    auto sheet = studio();
    barChart(sheet->model());
    VisualizationStudioExportPanel& options = panel(*sheet);
    EXPECT_EQ(options.exportButton()->text(), "Export SVG");
    EXPECT_FALSE(shown(options.widthField(), *sheet)) << "SVG has no size to choose";
    EXPECT_FALSE(shown(options.limitWarning(), *sheet));

    chooseFormat(options, Format::png);
    EXPECT_EQ(options.exportButton()->text(), "Export PNG");
    ASSERT_TRUE(shown(options.widthField(), *sheet));
    EXPECT_TRUE(shown(options.scalePicker()->button(0), *sheet));
    // 4096 by 976 is 3,997,696 pixels, within the 4,000,000 limit; 977 rows of 4096 make
    // 4,001,792, over it.
    typeInto(*options.widthField(), "4096");
    typeInto(*options.heightField(), "976");
    EXPECT_FALSE(shown(options.limitWarning(), *sheet)) << "3,997,696 pixels";
    EXPECT_TRUE(options.exportButton()->isEnabled());
    typeInto(*options.heightField(), "977");
    EXPECT_TRUE(shown(options.limitWarning(), *sheet)) << "4,001,792 pixels";
    EXPECT_EQ(options.limitWarning()->text(),
              "Width and height must be between 1 and 4096, PNG scale between 1 and "
              "4, and final output no larger than 4 megapixels.");
    EXPECT_FALSE(options.exportButton()->isEnabled());

    typeInto(*options.heightField(), "1000");
    typeInto(*options.widthField(), "1000");
    // 1000 by 1000 at scale 2 is 2000 by 2000, exactly 4,000,000 pixels and allowed; scale 3 makes
    // 9,000,000.
    options.scalePicker()->button(1)->click();
    EXPECT_TRUE(options.exportButton()->isEnabled()) << "4,000,000 pixels at scale 2";
    options.scalePicker()->button(2)->click();
    EXPECT_FALSE(options.exportButton()->isEnabled()) << "at scale 3";
    chooseFormat(options, Format::pdf);
    EXPECT_TRUE(options.exportButton()->isEnabled()) << "the scale does not count for PDF";
    EXPECT_TRUE(shown(options.pdfNote(), *sheet));
    EXPECT_FALSE(shown(options.scalePicker()->button(0), *sheet));

    chooseFormat(options, Format::png);
    typeInto(*options.widthField(), "5000");
    // A width of 5000 is over 4096, and the warning and the disabled button stay after SVG hides
    // the field.
    chooseFormat(options, Format::svg);
    EXPECT_FALSE(shown(options.widthField(), *sheet));
    EXPECT_TRUE(shown(options.limitWarning(), *sheet)) << "the limits hold for SVG too";
    EXPECT_FALSE(options.exportButton()->isEnabled());
    // Starting the export directly, past the disabled button, asks for no file and reports a
    // failure.
    panel(*sheet).startExport();
    settle();
    EXPECT_TRUE(chooser->requests.empty()) << "nothing asked";
    EXPECT_EQ(sheet->model().exportController().lastStatus(),
              "Export failed: Quillbrae could not render the visualization export.");
}

TEST_F(VisualizationStudioPreviewPaneTest, KeepsTransparencyOutOfPDF)
{
    auto sheet = studio();
    barChart(sheet->model());
    VisualizationStudioExportPanel& options = panel(*sheet);
    chooseFormat(options, Format::png);
    QAbstractButton* transparent = options.backgroundPicker()->button(1);
    ASSERT_TRUE(shown(transparent, *sheet));
    // Transparency is chosen for PNG, then the format passes through SVG to PDF, where only white
    // is offered.
    transparent->click();
    chooseFormat(options, Format::svg);
    chooseFormat(options, Format::pdf);
    EXPECT_FALSE(shown(transparent, *sheet));
    EXPECT_TRUE(options.backgroundPicker()->button(0)->isChecked());
    // Back on PNG the background stays white; the transparent choice is not brought back.
    chooseFormat(options, Format::png);
    EXPECT_TRUE(options.backgroundPicker()->button(0)->isChecked()) << "White stays selected";
    EXPECT_EQ(options.settings().background, VisualizationExportBackground::white);
}

TEST_F(VisualizationStudioPreviewPaneTest, ExportsWithCtrlEAndShowsTheLocalesNumbers)
{
    auto sheet = studio();
    barChart(sheet->model());
    VisualizationStudioExportPanel& options = panel(*sheet);
    chooseFormat(options, Format::png);
    // 4096 by 900 is 3,686,400 pixels, within the limit.
    typeInto(*options.widthField(), "4096");
    typeInto(*options.heightField(), "900");
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    options.formatPicker()->button(1)->setFocus(); // leaving the field writes the number as the locale does
    EXPECT_EQ(options.widthField()->text(), options.widthField()->locale().toString(4096));

    TemporaryDirectory folder;
    chooser->answer = QUrl::fromLocalFile(QString::fromStdString((folder / "wide.png").string()));
    options.widthField()->setFocus();
    // Ctrl+E pressed in the width field runs the export with the numbers typed.
    QTest::keyClick(options.widthField(), Qt::Key_E, Qt::ControlModifier);
    auto& controller = sheet->model().exportController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == VisualizationExportPhase::succeeded; }, 20000))
        << controller.lastStatus().toStdString();
    const QImage written(QString::fromStdString((folder / "wide.png").string()));
    // The PNG has exactly the size typed.
    EXPECT_EQ(written.size(), QSize(4096, 900));
}

} // namespace
} // namespace quillbrae
