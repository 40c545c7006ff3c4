/*
 * Drives the app end to end through its own windows across two processes that share one folder,
 * then checks what the app wrote using readers other than its own. The outer run of the test
 * checks for the poppler tools and makes the folder. It then runs this same test twice as the
 * app's tree, with the environment naming the folder and which launch to play. The first launch
 * imports a table, re-imports a changed copy, profiles and compares both versions and saves six
 * charts. The second launch, working only from the store the first one left, exports those charts
 * through the save dialog. The outer run then reads each export as SVG, PNG, PDF or HTML and
 * checks the data they show.
 */
#include "App/QuillbraeApp.h"

#include "DataWorkbench/AcceptedVersionsModel.h"
#include "DataWorkbench/ComparisonSummaryView.h"
#include "DataWorkbench/DataVisualizeWorkspaceView.h"
#include "DataWorkbench/DatasetComparisonPanel.h"
#include "DataWorkbench/DatasetProfilePanel.h"
#include "DataWorkbench/DatasetProfileTableModel.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "DataWorkbench/SavedVisualizationsModel.h"
#include "DataWorkbench/TabularImportReviewGroup.h"
#include "DataWorkbench/WorkbenchListView.h"
#include "MainWindow/MainWindow.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Research/ResearchProjectView.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Studio/StudioControls.h"
#include "Studio/VisualizationPresentationSection.h"
#include "Studio/VisualizationRecommendationsSection.h"
#include "Studio/VisualizationSaveActions.h"
#include "Studio/VisualizationStudioEditorColumn.h"
#include "Studio/VisualizationStudioExportPanel.h"
#include "Studio/VisualizationStudioPreviewColumn.h"
#include "Studio/VisualizationStudioPreviewPane.h"
#include "Studio/VisualizationStudioSheet.h"

#include "CatalogFakes.h"
#include "ExternalProgram.h"
#include "FileDialogAnswering.h"
#include "LoopbackHTTPServer.h"
#include "PrivateAppTree.h"
#include "QStringPrinting.h"
#include "TemporaryDirectory.h"

#include "Charts/VisualizationExportFormat.h"
#include "Visualization/VisualizationTemplate.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::answerNextFileDialog;
using testing::pathText;

// The folder both launches share, and which launch this process is.
constexpr const char* kRoadFolder = "QUILLBRAE_DATA_ROAD_FOLDER";
// The outer run sets this to "first" and then "second"; any other value fails the test when it
// runs as the app.
constexpr const char* kLaunch = "QUILLBRAE_DATA_ROAD_LAUNCH";

// Five trial sites; the second version of the file adds Turin and corrects Lyon's patients. Every
// chart the studio offers fits it: sites and levels are categories, patients and score measures,
// year a time, level a hierarchy and source and target the links of a network.
constexpr std::string_view kFirstTrial = "site,level,source,target,patients,score,year\n"
                                         "Ghent,north,Ghent,Lyon,12,0.5,2019\n"
                                         "Lyon,south,Lyon,Oslo,31,1.5,2020\n"
                                         "Oslo,north,Oslo,Ghent,18,2.5,2021\n"
                                         "Porto,south,Porto,Lyon,25,3.5,2022\n";
constexpr std::string_view kSecondTrial = "site,level,source,target,patients,score,year\n"
                                          "Ghent,north,Ghent,Lyon,12,0.5,2019\n"
                                          "Lyon,south,Lyon,Oslo,30,1.5,2020\n"
                                          "Oslo,north,Oslo,Ghent,18,2.5,2021\n"
                                          "Porto,south,Porto,Lyon,25,3.5,2022\n"
                                          "Turin,south,Turin,Oslo,40,4.5,2023\n";

// These match the second trial file's rows in file order, because every chart is saved from
// version 2; Lyon's 30 rather than 31 shows the corrected version was used.
const QStringList kSites{"Ghent", "Lyon", "Oslo", "Porto", "Turin"};
const std::vector<double> kPatients{12, 30, 18, 25, 40};

// The title is typed into the studio in the first launch. The second launch uses it to find the
// saved chart, and the outer run checks it against the SVG and HTML titles.
struct ChartKind {
    VisualizationTemplate chartTemplate;
    QString title;
    std::string file; // the name its exports take
};

// Bar must stay first: the outer run takes `front()` as the bar chart, and bar is the only kind
// exported in every format.
const std::vector<ChartKind> kChartKinds{
    {VisualizationTemplate::bar, "Patients by site", "bar"},
    {VisualizationTemplate::line, "Patients over the years", "line"},
    {VisualizationTemplate::scatter, "Score against patients", "scatter"},
    {VisualizationTemplate::heatmap, "Patients by site and level", "heatmap"},
    {VisualizationTemplate::treemap, "Share of patients", "treemap"},
    {VisualizationTemplate::network, "Referrals between sites", "network"},
};

// Returns the first visible descendant of the given type in `findChildren` order, or nullptr;
// callers poll it inside `qWaitFor` until the widget shows.
template <class Widget>
Widget* shownChild(const QWidget& within)
{
    for (Widget* found : within.findChildren<Widget*>())
        if (found->isVisible())
            return found;
    return nullptr;
}

// What an exported SVG holds, read with an XML reader of its own: its title, the texts it prints
// and its data marks (the shapes that stand for rows) with their labels and geometry.
struct SVGReading {
    // One data mark: its element name, `data-label`, whichever geometry attributes it carries, its
    // `points` list and its fill colour.
    struct Mark {
        QString element;
        QString label;
        std::map<QString, double> numbers; // x, y, width, height, cx, cy, ...
        QString points;
        QString fill;
    };
    QString title;
    // The third field of the root's viewBox; for "0 0 800 400" this is 800. It is 0 if that field
    // is absent. It serves as the SVG-unit width when scaling pictures.
    double width = 0;
    QStringList texts;
    // Kept parallel to `texts`: entry i is the x attribute of `texts[i]`, and the line check pairs
    // them by index.
    std::vector<double> textXs;
    std::vector<Mark> marks;

    // Keeps document order, which the checks compare against the sites' file order.
    std::vector<Mark> marksOf(const QString& element) const
    {
        std::vector<Mark> found;
        std::ranges::copy_if(marks, std::back_inserter(found),
                             [&](const Mark& mark) { return mark.element == element; });
        return found;
    }

    QStringList labelsOf(const QString& element) const
    {
        QStringList labels;
        for (const Mark& mark : marksOf(element))
            labels << mark.label;
        return labels;
    }
};

// Walks every start element once. The root gives the width, and the last `title` met wins. Each
// `text` adds its x and content, and each `class="mark"` element not cued as an edge becomes a
// full Mark. Any element cued `data-cue="edge"`, whatever its class, becomes an empty "edge" mark
// so network links can be counted.
SVGReading readSVG(const QByteArray& bytes)
{
    SVGReading reading;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString name = reader.name().toString();
        if (name == u"svg") {
            reading.width = attributes.value("viewBox").toString().split(u' ').value(2).toDouble();
        } else if (name == u"title") {
            reading.title = reader.readElementText();
        } else if (name == u"text") {
            reading.textXs.push_back(attributes.value("x").toDouble());
            reading.texts << reader.readElementText();
        } else if (attributes.value("class") == u"mark" && attributes.value("data-cue") != u"edge") {
            SVGReading::Mark mark{name,
                                  attributes.value("data-label").toString(),
                                  {},
                                  attributes.value("points").toString(),
                                  attributes.value("fill").toString()};
            for (const char* key : {"x", "y", "width", "height", "cx", "cy"})
                if (attributes.hasAttribute(key))
                    mark.numbers[key] = attributes.value(key).toDouble();
            reading.marks.push_back(std::move(mark));
        } else if (attributes.value("data-cue") == u"edge") {
            reading.marks.push_back({QStringLiteral("edge"), {}, {}, {}, {}});
        }
    }
    // EXPECT rather than ASSERT: a parse error is recorded, but the marks read so far are still
    // returned.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return reading;
}

// The bars a picture shows: along the line just above the bars' base, the runs of pixels painted
// in one of the bars' colours. `scale` is the picture's pixels per SVG unit.
int barsInPicture(const QImage& picture, const SVGReading& svg, double scale)
{
    // Every rect mark's fill is a bar colour, and the base is the lowest bottom edge, the largest
    // y + height, since SVG y grows downwards.
    std::vector<QColor> fills;
    double base = 0;
    for (const SVGReading::Mark& bar : svg.marksOf("rect")) {
        fills.emplace_back(bar.fill);
        base = std::max(base, bar.numbers.at("y") + bar.numbers.at("height"));
    }
    // The scan row sits 2 SVG units above the base so it cuts through every bar rather than its
    // edge; a base of 300 at scale 2 gives pixel row 596.
    const int y = int((base - 2) * scale);
    // A pixel counts as a bar when its summed channel distance to any fill is under 40;
    // (100,150,200) against fill (110,140,205) gives 10+10+5=25, a match, which tolerates
    // antialiasing.
    const auto isBar = [&](QColor pixel) {
        return std::ranges::any_of(fills, [&](const QColor& fill) {
            return std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green())
                + std::abs(pixel.blue() - fill.blue())
                < 40;
        });
    };
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < picture.width(); ++x) {
        const bool bar = isBar(picture.pixelColor(x, y));
        // Counts only rising edges, where a bar pixel follows a non-bar one, so bars touching with
        // no gap between them count as one run.
        runs += bar && !inside;
        inside = bar;
    }
    return runs;
}

// The launch's app, as `main` makes it, over the road's store and settings: what a user meets when
// starting the app.
class Launch {
public:
    // Settings live in the shared folder, and XDG_DATA_HOME is pointed at its data directory, so
    // both launches open the same store.
    explicit Launch(const std::filesystem::path& road)
        : defaults_(pathText(road / "settings.ini"), QSettings::IniFormat)
    {
        qputenv("XDG_DATA_HOME", pathText(road / "data").toUtf8());
        // These are cleared so neither launch inherits these switches from whatever environment
        // started it.
        for (const char* name : {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE",
                                 "QUILLBRAE_DROP_SHELF_DESIGN_LAB", "QUILLBRAE_WORKBENCH_DESIGN_LAB",
                                 "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
    }

    // Starts the app and opens Data & Visualize from the launch view.
    DataVisualizeWorkspaceView* openDataWorkspace()
    {
        // The start must succeed and yield a main window before the launch view's card can be
        // found and clicked.
        EXPECT_TRUE(app_.start());
        window_ = app_.mainWindows().first();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
        auto* card = window_->findChild<QAbstractButton*>("launch-dataVisualize");
        EXPECT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        DataVisualizeWorkspaceView* workspace = nullptr;
        // The assignment inside the poll keeps the workspace found, so it can be returned after
        // the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (workspace = shownChild<DataVisualizeWorkspaceView>(*window_)); }));
        return workspace;
    }

    MainWindow* window() const { return window_; }

private:
    // Members are built in declaration order: the settings, the loopback server and the analysis
    // calls must exist before the scan passes and the app that take them.
    QSettings defaults_;
    testing::LoopbackHTTPServer catalogs_; // nothing on this road asks the catalogs
    LocalAnalysisServiceCalls localAnalysis_;
    ResolutionScanPasses scanPasses_{testing::loopbackCatalogs(catalogs_)};
    QuillbraeApp app_{defaults_, localAnalysis_, scanPasses_};
    // Becomes null on its own if the window is destroyed.
    QPointer<MainWindow> window_;
};

class DataRoadTest : public ::testing::Test {
protected:
    // Inherited from the outer run's environment; only meaningful while the test runs as the app.
    std::filesystem::path road() const { return qEnvironmentVariable(kRoadFolder).toStdString(); }
    std::filesystem::path trial() const { return road() / "tables" / "trial.csv"; }
    // The path is the exports folder plus the kind's file stem, a dot and the format's raw value.
    // The outer run rebuilds the same path from its folder, since it has unset the variable by
    // then.
    std::filesystem::path exported(const ChartKind& kind, VisualizationExportFormat format) const
    {
        return road() / "exports" / (kind.file + "." + std::string(rawValue(format)));
    }

    // The workbench of the page shown, opened.
    static ResearchDataWorkbenchView* openWorkbench(DataVisualizeWorkspaceView& workspace)
    {
        ResearchDataWorkbenchView* workbench = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return workspace.projectPage()
                && (workbench = workspace.projectPage()->findChild<ResearchDataWorkbenchView*>());
        }));
        if (!workbench)
            return nullptr;
        if (!workbench->group().isExpanded())
            QTest::mouseClick(workbench->group().titleButton(), Qt::LeftButton);
        EXPECT_TRUE(workbench->group().isExpanded());
        return workbench;
    }

    // Clicks the button drawn in a list's cell.
    static void press(WorkbenchListView& list, int row, int column)
    {
        // Scrolling first puts the cell in the viewport, so a click at its centre lands on it.
        list.scrollTo(list.model()->index(row, column));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellCentre(row, column));
    }

    // Imports the trial file through the open dialog and accepts what the review shows.
    static void importTrial(ResearchDataWorkbenchView& workbench, const std::filesystem::path& file,
                            const QString& headline, int versions)
    {
        // The dialog's answer is set before the click, because the click is what opens the dialog.
        answerNextFileDialog(file);
        QTest::mouseClick(&workbench.importButton(), Qt::LeftButton);
        // ASSERT inside this void helper returns only from the helper; the caller carries on. On
        // timeout the model's message is printed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return workbench.model().preview().has_value(); }, 20000))
            << workbench.model().message().value_or("no message").toStdString();
        EXPECT_TRUE(workbench.reviewGroup().isVisible());
        EXPECT_EQ(workbench.reviewGroup().headline().text(), headline);
        QTest::mouseClick(&workbench.reviewGroup().acceptButton(), Qt::LeftButton);
        // `versions` is the accepted-version count expected after this accept: 1 for the first
        // file, 2 after the changed one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return workbench.acceptedModel().rowCount() == versions; }, 20000));
        EXPECT_FALSE(workbench.reviewGroup().isVisible());
    }

    void firstLaunch();
    void secondLaunch();
};

// Import, accept, import a changed file of the same name, profile both versions, compare them and
// save one chart of each kind the studio offers.
void DataRoadTest::firstLaunch()
{
    Launch launch(road());
    DataVisualizeWorkspaceView* workspace = launch.openDataWorkspace();
    ASSERT_NE(workspace, nullptr);
    QTest::mouseClick(&workspace->sidebarNewProjectButton(), Qt::LeftButton);
    ResearchDataWorkbenchView* workbench = openWorkbench(*workspace);
    ASSERT_NE(workbench, nullptr);

    // An empty file is no table: refused, with a sentence.
    testing::writeFile(road() / "tables" / "empty.csv", "");
    answerNextFileDialog(road() / "tables" / "empty.csv");
    QTest::mouseClick(&workbench->importButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workbench->alert() != nullptr; }, 20000));
    EXPECT_TRUE(workbench->alert()->text().startsWith("The file has no columns to import."))
        << workbench->alert()->text().toStdString();
    workbench->alert()->close();
    EXPECT_EQ(workbench->acceptedModel().rowCount(), 0);

    // The same path is overwritten, so the second import becomes version 2 of one dataset. The
    // headline counts data rows without the header: 4, then 5, each with 7 columns.
    testing::writeFile(trial(), kFirstTrial);
    importTrial(*workbench, trial(), "trial.csv: 4 rows, 7 columns", 1);
    testing::writeFile(trial(), kSecondTrial);
    importTrial(*workbench, trial(), "trial.csv: 5 rows, 7 columns", 2);
    AcceptedVersionsModel& versions = workbench->acceptedModel();
    // The newest version is listed first: row 0 is version 2 with 5 rows, and row 1 is version 1.
    ASSERT_EQ(versions.index(0, AcceptedVersionsModel::rows).data().toString(), "5 rows · version 2");
    ASSERT_EQ(versions.index(1, AcceptedVersionsModel::rows).data().toString(), "4 rows · version 1");

    // Each version's profile, shown with it, through the service.
    DatasetProfilePanel& profile = workbench->profilePanel();
    // Each pair is a list row and its row count, version 1 first: row 1 expects 4 rows and "trial
    // v1", and row 0 expects 5 rows and "trial v2".
    for (const auto& [row, rows] : {std::pair{1, 4}, std::pair{0, 5}}) {
        press(workbench->acceptedList(), row, AcceptedVersionsModel::analyze);
        const QString expected = QStringLiteral("%1 rows · 7 columns · quillbrae-local 1.0.0").arg(rows);
        // Profiling goes through the local service, hence the 60-second wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return profile.status().text() == expected; }, 60000))
            << profile.status().text().toStdString();
        EXPECT_EQ(profile.title(), QStringLiteral("Profile of trial v%1").arg(row == 0 ? 2 : 1));
        ASSERT_NE(profile.tableModel(), nullptr);
        // The profile has one row per column of the table, 7 in both versions.
        EXPECT_EQ(profile.tableModel()->rowCount(), 7);
        EXPECT_EQ(versions.index(row, AcceptedVersionsModel::profile).data().toString(), "Profiled");
    }

    // The comparison names each side by its version.
    WorkbenchListView& list = workbench->acceptedList();
    // Marks each version for comparison from the keyboard: focus the list, make its compare cell
    // current, then press Space.
    for (int row = 0; row < 2; ++row) {
        list.setFocus();
        list.setCurrentIndex(versions.index(row, AcceptedVersionsModel::compare));
        QTest::keyClick(&list, Qt::Key_Space);
    }
    DatasetComparisonPanel& comparison = workbench->comparisonPanel();
    EXPECT_EQ(comparison.readiness().text(), "Ready to compare trial v2 with trial v1.");
    QTest::mouseClick(&comparison.runButton(), Qt::LeftButton);
    // `qobject_cast` stays null until the result is a summary view, so this waits for a finished
    // comparison rather than any result widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ComparisonSummaryView*>(comparison.result()); }, 60000))
        << workbench->model().message().value_or("no message").toStdString();
    const QString caption = qobject_cast<ComparisonSummaryView*>(comparison.result())->caption().text();
    EXPECT_TRUE(caption.startsWith("trial v2 compared with trial v1 · ")) << caption.toStdString();

    // One chart of each kind the studio offers, each saved on its own.
    for (const ChartKind& kind : kChartKinds) {
        SCOPED_TRACE(kind.file);
        press(workbench->acceptedList(), 0, AcceptedVersionsModel::visualize);
        VisualizationStudioSheet* studio = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (studio = workbench->studio()) && studio->editorColumn(); }, 20000));
        VisualizationRecommendationRow* recipe = nullptr;
        // If several recommendation rows share the template, the last one matching is used.
        for (VisualizationRecommendationRow* row : studio->editorColumn()->recommendationsSection()->rows())
            if (row->recommendation().template_ == kind.chartTemplate)
                recipe = row;
        ASSERT_NE(recipe, nullptr);
        ASSERT_TRUE(recipe->isEnabled()) << recipe->accessibleDescription().toStdString();
        QTest::mouseClick(recipe, Qt::LeftButton);
        QLineEdit* title = studio->editorColumn()->presentationSection()->titleField();
        title->setFocus();
        // Selecting everything first makes the typed title replace the default one.
        title->selectAll();
        QTest::keyClicks(title, kind.title);
        QPushButton* save = studio->editorColumn()->saveActions()->saveButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 20000));
        // Saving may hide or delete the studio; the QPointer turns null on deletion, so the wait
        // accepts either outcome.
        const QPointer<VisualizationStudioSheet> closing = studio;
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->isVisible(); }, 20000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return workbench->savedModel().rowCount() == int(kChartKinds.size()); }, 20000));
}

// A new process on the same store: the project, its versions and its charts are there; each chart
// is exported through the save dialog.
void DataRoadTest::secondLaunch()
{
    Launch launch(road());
    DataVisualizeWorkspaceView* workspace = launch.openDataWorkspace();
    ASSERT_NE(workspace, nullptr);
    // Exactly one project must come back from the store written by the first launch.
    ASSERT_EQ(workspace->activeProjects().size(), 1u);
    QListWidget& sidebar = workspace->sidebar();
    QListWidgetItem* project = workspace->projectRow(workspace->activeProjects().front()->id());
    ASSERT_NE(project, nullptr);
    // The project opens from a click at the centre of its sidebar row.
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.visualItemRect(project).center());
    ResearchDataWorkbenchView* workbench = openWorkbench(*workspace);
    ASSERT_NE(workbench, nullptr);
    EXPECT_EQ(workbench->acceptedModel().rowCount(), 2);
    SavedVisualizationsModel& charts = workbench->savedModel();
    // Waits because the saved charts may appear after the workbench opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return charts.rowCount() == int(kChartKinds.size()); }, 20000));

    // The folder must exist before the save dialog is given paths inside it.
    std::filesystem::create_directories(road() / "exports");
    for (const ChartKind& kind : kChartKinds) {
        SCOPED_TRACE(kind.file);
        // Finds the chart by its title; if titles repeat, the last row matching wins.
        int row = -1;
        for (int index = 0; index < charts.rowCount(); ++index)
            if (charts.visualization(index)->title() == kind.title)
                row = index;
        ASSERT_GE(row, 0);
        // Every chart was saved from row 0, so each must be bound to version 2.
        EXPECT_EQ(charts.index(row, SavedVisualizationsModel::status).data().toString(), "Bound to dataset version 2");
        press(workbench->savedList(), row, SavedVisualizationsModel::open);
        VisualizationStudioSheet* studio = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (studio = workbench->studio()) && studio->previewColumn(); }, 20000));
        VisualizationStudioExportPanel* panel = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                panel = studio->previewColumn()->pane()->exportPanel();
                return panel && panel->exportButton()->isVisible() && panel->exportButton()->isEnabled();
            },
            20000));
        // Only the bar chart is exported in every format; the others export SVG alone, which is
        // all the outer run reads of them.
        const bool everyFormat = kind.chartTemplate == VisualizationTemplate::bar;
        for (const VisualizationExportFormat format : allCases<VisualizationExportFormat>()) {
            if (!everyFormat && format != VisualizationExportFormat::svg)
                continue;
            // The picker's button ids are the formats' integer values.
            QTest::mouseClick(panel->formatPicker()->button(int(format)), Qt::LeftButton);
            const std::filesystem::path file = exported(kind, format);
            answerNextFileDialog(file);
            QTest::mouseClick(panel->exportButton(), Qt::LeftButton);
            // Waiting for the file and then for the button to re-enable keeps the next format's
            // click from landing mid-export.
            ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(file); }, 30000))
                << rawValue(format) << ": " << panel->status()->text().toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->exportButton()->isEnabled(); }, 30000));
        }
        // Cancels the studio and waits for it to go, so the next chart opens a fresh one.
        studio->cancelStudio();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !workbench->studio(); }, 20000));
    }
}

TEST_F(DataRoadTest, ATableTravelsFromItsImportToExportsThatReadBackInEveryFormat)
{
    if (!testing::PrivateAppTree::runningAsTheApp()) {
        // Checked before either launch runs, so a missing tool skips the test rather than failing
        // after both launches.
        if (!testing::findProgram("pdftotext") || !testing::findProgram("pdftoppm"))
            GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps installs it)";
        // The local-analysis service serves only the app of its own tree: each launch runs this
        // test as that app, one process after the other, over one store.
        const testing::TemporaryDirectory folder;
        std::filesystem::create_directories(folder / "tables");
        // Set before the tree runs, so each child process inherits the folder.
        qputenv(kRoadFolder, pathText(folder.path()).toUtf8());
        const testing::PrivateAppTree tree(QUILLBRAE_SERVICE_EXECUTABLE);
        // Launches run one after the other; the second starts only when the first exits with 0,
        // because it reads what the first stored.
        for (const char* launch : {"first", "second"}) {
            qputenv(kLaunch, launch);
            ASSERT_EQ(tree.run({"--gtest_filter=DataRoadTest.*"}), 0) << "the " << launch << " launch";
        }
        qunsetenv(kLaunch);
        qunsetenv(kRoadFolder);

        // Each export read back by programs and readers other than the app's own.
        const auto exportOf = [&](const ChartKind& kind, VisualizationExportFormat format) {
            return folder / "exports" / (kind.file + "." + std::string(rawValue(format)));
        };
        // `operator[]` on a missing stem would make an empty reading, so every stem is filled here
        // first.
        std::map<std::string, SVGReading> svgs;
        for (const ChartKind& kind : kChartKinds) {
            svgs[kind.file] =
                readSVG(QByteArray::fromStdString(testing::readFile(exportOf(kind, VisualizationExportFormat::svg))));
            EXPECT_EQ(svgs[kind.file].title, kind.title) << kind.file;
        }
        const SVGReading& bars = svgs["bar"];
        EXPECT_EQ(bars.labelsOf("rect"), kSites);
        for (const QString& site : kSites)
            EXPECT_TRUE(bars.texts.contains(site)) << site.toStdString();
        // Each bar as tall as its patients, against the tallest.
        const auto barRects = bars.marksOf("rect");
        ASSERT_EQ(barRects.size(), kPatients.size());
        for (std::size_t index = 0; index < barRects.size(); ++index)
            EXPECT_NEAR(barRects[index].numbers.at("height") / barRects[4].numbers.at("height"),
                        kPatients[index] / kPatients[4], 0.01)
                << kSites[int(index)].toStdString();

        // The line runs through one point a year, the years spread over the plot in their order.
        const SVGReading& line = svgs["line"];
        ASSERT_EQ(line.marksOf("polyline").size(), 1u);
        // The polyline holds five space-separated entries, one per year.
        EXPECT_EQ(line.marksOf("polyline")[0].points.split(u' ', Qt::SkipEmptyParts).size(), 5);
        std::vector<double> yearXs;
        // Keeps the x of each text that is a year; the parallel `textXs` gives its position.
        for (qsizetype index = 0; index < line.texts.size(); ++index)
            if (QStringList{"2019", "2020", "2021", "2022", "2023"}.contains(line.texts[index]))
                yearXs.push_back(line.textXs[std::size_t(index)]);
        ASSERT_EQ(yearXs.size(), 5u);
        EXPECT_TRUE(std::ranges::is_sorted(yearXs));
        // The first and last years must lie more than half the SVG's width apart.
        EXPECT_GT(yearXs.back() - yearXs.front(), 0.5 * line.width) << "the years are drawn squashed together";

        // A point per site at its patients and score; a cell per site and level holding its patients.
        std::vector<std::pair<double, double>> points;
        // Each circle's label reads "patients, score"; "30, 1.5" parses to (30, 1.5), in row
        // order.
        for (const QString& label : svgs["scatter"].labelsOf("circle"))
            points.emplace_back(label.section(", ", 0, 0).toDouble(), label.section(", ", 1, 1).toDouble());
        EXPECT_EQ(points,
                  (std::vector<std::pair<double, double>>{{12, 0.5}, {30, 1.5}, {18, 2.5}, {25, 3.5}, {40, 4.5}}))
            << svgs["scatter"].labelsOf("circle").join(" | ").toStdString();
        QStringList cells;
        for (const QString& label : svgs["heatmap"].labelsOf("rect"))
            cells << label.section(": ", 0, 0) + " = " + QString::number(label.section(": ", 1, 1).toDouble());
        EXPECT_EQ(cells,
                  (QStringList{"Ghent / north = 12", "Lyon / south = 30", "Oslo / north = 18", "Porto / south = 25",
                               "Turin / south = 40"}));
        EXPECT_EQ(svgs["treemap"].labelsOf("rect"), kSites);
        EXPECT_EQ(svgs["network"].labelsOf("circle"), kSites);
        // One edge per row's source and target, 5 in version 2.
        EXPECT_EQ(svgs["network"].marksOf("edge").size(), 5u);

        // The PNG, decoded: as many bars as sites.
        const ChartKind& bar = kChartKinds.front();
        const QImage png(pathText(exportOf(bar, VisualizationExportFormat::png)), "PNG");
        ASSERT_FALSE(png.isNull());
        // The scale is pixels per SVG unit: a 1600-pixel PNG of an 800-unit chart gives 2.
        EXPECT_EQ(barsInPicture(png, bars, png.width() / bars.width), 5);

        // The PDF through poppler: its text names the chart and every site, and its page shows
        // every bar.
        const std::string pdf = pathText(exportOf(bar, VisualizationExportFormat::pdf)).toStdString();
        // `-layout` keeps the page's text positions, and "-" sends the text to standard output.
        const std::string pdfText = testing::programOutput({"pdftotext", "-layout", pdf, "-"});
        EXPECT_NE(pdfText.find(bar.title.toStdString()), std::string::npos) << pdfText;
        for (const QString& site : kSites)
            EXPECT_NE(pdfText.find(site.toStdString()), std::string::npos) << site.toStdString() << "\n" << pdfText;
        const std::filesystem::path page = folder / "exports" / "bar-page";
        // Renders the single page at 144 dpi, and `-singlefile` names it bar-page.png with no page
        // number.
        ASSERT_EQ(testing::runProgram({"pdftoppm", "-png", "-r", "144", "-singlefile", pdf, page.string()}), 0);
        const QImage pdfPage(pathText(page.string() + ".png"), "PNG");
        ASSERT_FALSE(pdfPage.isNull());
        EXPECT_EQ(barsInPicture(pdfPage, bars, pdfPage.width() / bars.width), 5);

        // The HTML page, parsed: its title, the chart inline with every bar, and a row per site.
        const std::string html = testing::readFile(exportOf(bar, VisualizationExportFormat::html));
        // Parsed with errors and warnings silenced and no network access.
        htmlDocPtr document = htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8",
                                             HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        ASSERT_NE(document, nullptr);
        xmlXPathContextPtr xpath = xmlXPathNewContext(document);
        // Gives -1 when an expression fails to evaluate, so a failure is told apart from zero
        // matches.
        const auto count = [&](const char* expression) {
            xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST expression, xpath);
            const int nodes = found && found->nodesetval ? found->nodesetval->nodeNr : -1;
            xmlXPathFreeObject(found);
            return nodes;
        };
        // Gives the text of the first matching node, or an empty string when nothing matches.
        const auto textOf = [&](const char* expression) {
            xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST expression, xpath);
            xmlChar* content = found && found->nodesetval && found->nodesetval->nodeNr > 0
                ? xmlNodeGetContent(found->nodesetval->nodeTab[0])
                : nullptr;
            const QString value = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
            xmlFree(content);
            xmlXPathFreeObject(found);
            return value;
        };
        EXPECT_EQ(textOf("//head/title"), bar.title);
        EXPECT_EQ(count("//svg//rect[@class='mark']"), 5);
        // Counts rows that have data cells, so a header row made only of th cells is not counted.
        EXPECT_EQ(count("//table//tr[td]"), 5);
        for (const QString& site : kSites)
            EXPECT_GE(count(("//table//td[.='" + site.toStdString() + "']").c_str()), 1) << site.toStdString();
        // The XPath context is freed before the document it reads.
        xmlXPathFreeContext(xpath);
        xmlFreeDoc(document);
        // The outer run ends here and never plays a launch itself.
        return;
    }
    // Running as the app, the variable picks which launch this process plays.
    const QByteArray launch = qgetenv(kLaunch);
    if (launch == "first")
        firstLaunch();
    else if (launch == "second")
        secondLaunch();
    else
        FAIL() << "no launch named " << launch.toStdString();
}

} // namespace
} // namespace quillbrae
