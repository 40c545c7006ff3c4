#include "DataWorkbench/AcceptedVersionRow.h"
#include "DataWorkbench/DatasetComparisonPanel.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "DataWorkbench/SavedVisualizationRow.h"
#include "DataWorkbench/VisualizationRenameDialog.h"
#include "Foundation/StoredEntityUUID.h"
#include "Store/StoreContext.h"
#include "Studio/VisualizationPersistence.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioSheet.h"

#include "ChartPayloads.h"
#include "DataWorkbenchTesting.h"
#include "QStringPrinting.h"
#include "TabularValueShorthands.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::real;
using testing::text;

TabularDataset salesTable(std::vector<TabularRow> rows)
{
    return TabularDataset({{"region", TabularType::string}, {"revenue", TabularType::double_}}, std::move(rows), {});
}

const TabularDataset kSales = salesTable({{text("North"), real(10)}, {text("South"), real(20)}});

// The workbench of a project on its page, opened.
class WorkbenchDataSectionsTest : public ::testing::Test, protected testing::DataWorkbenchTestBench {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&page);
        layout->addStretch(1);
        page.resize(1000, 800);
    }

    void showView()
    {
        view = new ResearchDataWorkbenchView(project, settings, context(), app.store().changeNotifier(), services());
        static_cast<QVBoxLayout*>(page.layout())->insertWidget(0, view);
        view->show();
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        view->group().setExpanded(true);
    }

    ResearchDataWorkbenchModel& model() { return view->model(); }

    QStringList rowTitles()
    {
        QStringList titles;
        for (const AcceptedVersionRow* row : view->acceptedRows())
            titles.append(row->title().text() + " / " + row->caption().text());
        return titles;
    }

    QStringList savedTitles()
    {
        QStringList titles;
        for (const SavedVisualizationRow* row : view->savedRows())
            titles.append(row->title().text());
        return titles;
    }

    // A bar chart of revenue by region bound to the version, saved for the project.
    std::shared_ptr<VisualizationSpecEntity> savedChart(const std::shared_ptr<DatasetVersionEntity>& version,
                                                        const std::string& title, int minute,
                                                        const TabularDataset& table = kSales)
    {
        VisualizationSpec chart =
            testing::chartOf(VisualizationTemplate::bar,
                             {{VisualizationChannel::x, "region"}, {VisualizationChannel::y, "revenue"}}, table);
        chart.datasetVersionID = uuidOf(version->id());
        chart.title = title;
        auto saved = VisualizationPersistence::saveNew(chart, project, context());
        saved->setUpdatedAt(start.addSecs(60 * minute));
        context().save();
        return saved;
    }

    QAction* menuAction(const SavedVisualizationRow& row, const QString& name)
    {
        for (QAction* action : row.moreMenu().actions()) {
            if (action->text() == name)
                return action;
        }
        ADD_FAILURE() << "no action " << name.toStdString();
        return nullptr;
    }

    QWidget page;
    QPointer<ResearchDataWorkbenchView> view;
};

TEST_F(WorkbenchDataSectionsTest, OnlyTheProjectsAcceptedTablesAreListedNewestFirst)
{
    const auto other = std::make_shared<ResearchProject>("Other");
    const auto sales = std::make_shared<DatasetEntity>(project, "Sales", DatasetOrigin::imported);
    const auto foreign = std::make_shared<DatasetEntity>(other, "Foreign", DatasetOrigin::imported);
    int minute = 0;
    const auto version = [&](const std::shared_ptr<DatasetEntity>& dataset, std::int64_t number,
                             std::optional<bool> accepted, std::optional<QString> format,
                             std::optional<std::int64_t> rows) {
        auto made = std::make_shared<DatasetVersionEntity>(dataset, number, "scope");
        made->setIsAccepted(accepted);
        made->setFormat(std::move(format));
        made->setRowCount(rows);
        made->setCreatedAt(start.addSecs(60 * ++minute));
        context().insert(made);
    };
    // Left out: another project's, not accepted, acceptance unset, and the citation records.
    version(foreign, 1, true, DatasetVersionFormat::csv, 4);
    version(sales, 1, false, DatasetVersionFormat::csv, 4);
    version(sales, 2, std::nullopt, DatasetVersionFormat::csv, 4);
    version(sales, 3, true, DatasetVersionFormat::citationRecords, 4);
    context().save();
    showView();
    EXPECT_FALSE(view->acceptedSection().isVisible());
    EXPECT_FALSE(view->comparisonPanel().isVisible());
    EXPECT_FALSE(view->savedSection().isVisible());

    // Listed: a version without a format, one without a row count, and another dataset's between.
    version(sales, 4, true, std::nullopt, 12);
    const auto trials = std::make_shared<DatasetEntity>(project, "Trials", DatasetOrigin::imported);
    version(trials, 1, true, DatasetVersionFormat::json, 3);
    version(sales, 5, true, DatasetVersionFormat::csv, std::nullopt);
    context().save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->acceptedRows().size() == 3; }, 5000));
    EXPECT_TRUE(view->acceptedSection().isVisible());
    EXPECT_TRUE(view->comparisonPanel().isVisible());
    EXPECT_EQ(
        rowTitles(),
        (QStringList{"Sales / 0 rows · version 5", "Trials / 3 rows · version 1", "Sales / 12 rows · version 4"}));
    EXPECT_EQ(view->acceptedRows()[1]->comparisonToggle().accessibleName(), "Select Trials version 1 for comparison");
    EXPECT_EQ(view->acceptedRows()[1]->analyzeButton().accessibleDescription(),
              "Profiles this accepted dataset locally");
    EXPECT_EQ(view->acceptedRows()[1]->visualizeButton().accessibleDescription(),
              "Opens the visualization studio for this exact accepted dataset version");
}

TEST_F(WorkbenchDataSectionsTest, AThirdVersionCannotBeChosenUntilAnotherIsLetGo)
{
    for (int minute = 1; minute <= 3; ++minute)
        acceptedTable("Sales", salesTable({{text("North"), real(minute)}}), minute);
    showView();
    const auto rows = view->acceptedRows();
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(&rows[0]->comparisonToggle(), Qt::LeftButton);
    QTest::mouseClick(&rows[1]->comparisonToggle(), Qt::LeftButton);
    EXPECT_EQ(view->comparisonPanel().readiness().text(), "Ready to compare Sales with Sales.");

    // With the keyboard, as with the mouse, the third choice is refused and changes nothing.
    rows[2]->comparisonToggle().setFocus();
    QTest::keyClick(&rows[2]->comparisonToggle(), Qt::Key_Space);
    EXPECT_FALSE(rows[2]->comparisonToggle().isChecked());
    EXPECT_TRUE(rows[0]->comparisonToggle().isChecked());
    EXPECT_TRUE(rows[1]->comparisonToggle().isChecked());
    EXPECT_FALSE(model().comparison().isChosen(rows[2]->version()->id()));
    EXPECT_EQ(view->alert(), nullptr);

    QTest::mouseClick(&rows[0]->comparisonToggle(), Qt::LeftButton);
    EXPECT_EQ(view->comparisonPanel().readiness().text(), "Choose exactly two accepted dataset versions.");
    QTest::mouseClick(&rows[2]->comparisonToggle(), Qt::LeftButton);
    EXPECT_TRUE(rows[2]->comparisonToggle().isChecked());
    EXPECT_TRUE(model().comparison().isChosen(rows[2]->version()->id()));
}

TEST_F(WorkbenchDataSectionsTest, WhileAProfileRunsEveryAnalyzeWaitsAndAFailureIsTold)
{
    acceptedTable("Sales", kSales, 1);
    acceptedTable("Trials", salesTable({{text("East"), real(1)}}), 2);
    showView();
    const auto rows = view->acceptedRows();
    QTest::mouseClick(&rows[1]->analyzeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.calls.empty(); }, 5000));

    EXPECT_EQ(rows[1]->analyzeButton().text(), "Analyzing…");
    EXPECT_EQ(rows[0]->analyzeButton().text(), "Analyze");
    for (const AcceptedVersionRow* row : rows) {
        EXPECT_FALSE(row->analyzeButton().isEnabled());
        EXPECT_TRUE(row->comparisonToggle().isEnabled());
        EXPECT_TRUE(row->visualizeButton().isEnabled());
    }

    service.failure = LocalAnalysisError::Kind::unavailable;
    service.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().analyzingID(); }, 5000));
    ASSERT_NE(view->alert(), nullptr);
    EXPECT_EQ(view->alert()->text().toStdString(),
              LocalAnalysisError(LocalAnalysisError::Kind::unavailable).description());
    for (const AcceptedVersionRow* row : rows) {
        EXPECT_EQ(row->analyzeButton().text(), "Analyze");
        EXPECT_TRUE(row->analyzeButton().isEnabled());
    }
}

TEST_F(WorkbenchDataSectionsTest, VisualizeOpensTheStudioAnewForTheVersionEachTime)
{
    const auto first = acceptedTable("Sales", kSales, 1);
    const auto second = acceptedTable("Sales", salesTable({{text("East"), real(1)}}), 2);
    showView();
    AcceptedVersionRow* row = view->acceptedRows()[1];
    ASSERT_EQ(row->version(), first);

    QTest::mouseClick(&row->visualizeButton(), Qt::LeftButton);
    ASSERT_NE(view->studio(), nullptr);
    const QUuid selection = model().studioSelection()->id;
    const VisualizationStudioInputs& inputs = view->studio()->model().inputs();
    EXPECT_EQ(inputs.version, first);
    EXPECT_EQ(inputs.existing, nullptr);
    // Both versions of the dataset can be charted, lowest number first.
    ASSERT_EQ(inputs.availableVersions.size(), 2u);
    EXPECT_EQ(inputs.availableVersions[0], first);
    EXPECT_EQ(inputs.availableVersions[1], second);

    view->studio()->cancelStudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->studio(); }, 5000));
    EXPECT_FALSE(model().studioSelection().has_value());

    QTest::mouseClick(&row->visualizeButton(), Qt::LeftButton);
    ASSERT_NE(view->studio(), nullptr);
    EXPECT_NE(model().studioSelection()->id, selection);
}

TEST_F(WorkbenchDataSectionsTest, SavedChartsTellWhetherTheirVersionStillHoldsWhatTheyWereMadeFrom)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const TabularDataset east = salesTable({{text("East"), real(1)}});
    const auto gone = acceptedTable("Sales", east, 2);
    savedChart(version, "Regions", 1);
    const auto unreadable = savedChart(version, "Unreadable", 2);
    savedChart(gone, "Gone", 3, east);
    savedChart(version, "Sales", 4);
    unreadable->setSpecificationData("not a chart");
    context().remove(gone);
    version->setVersionNumber(3);
    context().save();
    showView();

    // Left out without a word: the chart that cannot be read and the one whose version is gone.
    EXPECT_EQ(savedTitles(), (QStringList{"Sales", "Regions"}));
    EXPECT_EQ(view->alert(), nullptr);
    const SavedVisualizationRow* sales = view->savedRows()[0];
    EXPECT_EQ(sales->status().text(), "Bound to dataset version 3");
    EXPECT_EQ(sales->moreButton().accessibleName(), "More actions for Sales");
    EXPECT_TRUE(sales->summary().text().contains(version->contentHash()->left(12)))
        << sales->summary().text().toStdString();

    struct Case {
        const char* name;
        std::optional<QString> hash;
    };
    const Case cases[] = {{"another content hash", QString(64, u'0')}, {"no content hash", std::nullopt}};
    for (const Case& c : cases) {
        version->setContentHash(c.hash);
        context().save();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !view->savedRows().empty()
                    && view->savedRows()[0]->status().text() == "Needs review: dataset version changed";
            },
            5000))
            << c.name;
        const QLabel& status = view->savedRows()[0]->status();
        EXPECT_EQ(status.palette().color(status.foregroundRole()).red(), 0xC8) << c.name;
    }
}

TEST_F(WorkbenchDataSectionsTest, ACopyIsTitledAfterItsChartAndListedFirst)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const auto original = savedChart(version, "Sales", 1);
    showView();

    menuAction(*view->savedRows()[0], "Duplicate")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->savedRows().size() == 2; }, 5000));
    EXPECT_EQ(savedTitles(), (QStringList{"Sales copy", "Sales"}));
    EXPECT_EQ(view->studio(), nullptr);

    menuAction(*view->savedRows()[0], "Duplicate")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->savedRows().size() == 3; }, 5000));
    EXPECT_EQ(savedTitles(), (QStringList{"Sales copy copy", "Sales copy", "Sales"}));

    const auto stored = storedVisualizations();
    ASSERT_EQ(stored.size(), 3u);
    for (const auto& copy : stored) {
        ASSERT_NE(copy->project(), nullptr);
        EXPECT_EQ(copy->project()->id(), project->id());
        EXPECT_FALSE(VisualizationPersistence::isStale(*copy, *version)) << copy->title().toStdString();
    }
}

TEST_F(WorkbenchDataSectionsTest, ACopyOfAChartWhoseVersionChangedIsRefusedWithAMessage)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    savedChart(version, "Sales", 1);
    version->setContentHash(QString(64, u'0'));
    context().save();
    showView();

    menuAction(*view->savedRows()[0], "Duplicate")->trigger();
    ASSERT_NE(view->alert(), nullptr);
    EXPECT_FALSE(view->alert()->text().isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(savedTitles(), (QStringList{"Sales"}));
}

TEST_F(WorkbenchDataSectionsTest, RenamingTrimsTheNameAndNeitherNothingNorCancelChangesTheTitle)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const auto chart = savedChart(version, "Sales", 1);
    showView();

    struct Case {
        const char* name;
        QString typed;
        bool cancel;
        QString title; // afterwards
    };
    const Case cases[] = {
        {"spaces only", "   \n", false, "Sales"},
        {"cancelled", "Ignored", true, "Sales"},
        {"spaces and a line break around", "  Quarterly sales\n ", false, "Quarterly sales"},
    };
    for (const Case& c : cases) {
        menuAction(*view->savedRows()[0], "Rename")->trigger();
        VisualizationRenameDialog* dialog = view->renameDialog();
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(dialog->windowTitle(), "Rename visualization");
        EXPECT_EQ(dialog->nameField().placeholderText(), "Visualization name");
        EXPECT_EQ(dialog->nameField().text(), chart->title()) << c.name;
        // Pasted, as a line break cannot be typed into the field.
        dialog->nameField().setText(c.typed);
        if (c.cancel)
            QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(&dialog->nameField(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->renameDialog(); }, 5000)) << c.name;
        EXPECT_EQ(model().renamingVisualization(), nullptr) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return savedTitles() == QStringList{c.title}; }, 5000))
            << c.name << ": " << savedTitles().join(", ").toStdString();
        EXPECT_EQ(view->alert(), nullptr) << c.name;
    }
}

TEST_F(WorkbenchDataSectionsTest, OpeningAChartTwicePresentsTheStudioTwiceOnItsVersion)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const auto chart = savedChart(version, "Sales", 1);
    showView();

    QTest::mouseClick(&view->savedRows()[0]->openButton(), Qt::LeftButton);
    ASSERT_NE(view->studio(), nullptr);
    EXPECT_EQ(view->studio()->model().inputs().existing, chart);
    EXPECT_EQ(view->studio()->model().inputs().version, version);
    const QUuid first = model().studioSelection()->id;
    view->studio()->cancelStudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->studio(); }, 5000));

    QTest::mouseClick(&view->savedRows()[0]->openButton(), Qt::LeftButton);
    ASSERT_NE(view->studio(), nullptr);
    EXPECT_NE(model().studioSelection()->id, first);
}

} // namespace
} // namespace quillbrae
