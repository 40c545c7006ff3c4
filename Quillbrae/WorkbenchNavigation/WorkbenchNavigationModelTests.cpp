/*
 * Tests the navigation model in three ways. It checks the starting state. It checks that each
 * write announces itself through its own signal only, and only when the value changes. It checks
 * that workspaces are read only from their exact raw names and are listed in declaration order.
 * Each write case runs on a fresh model and is applied twice, with a spy on every signal, so a
 * change that also fires another field's signal is caught.
 */
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include "TestIDs.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace quillbrae {
namespace {

using testing::testID;

TEST(WorkbenchNavigationModel, StartsWithNoWorkspaceAndEveryDestinationAtItsStart)
{
    const WorkbenchNavigationModel model;
    // The optional is empty, not papers: nothing is selected until a workspace is opened.
    EXPECT_FALSE(model.selectedWorkspace());
    EXPECT_EQ(model.papersDestination(), PapersWorkspaceDestination::newBatch());
    EXPECT_EQ(model.filesMediaDestination(), FilesMediaWorkspaceDestination::overview());
    EXPECT_EQ(model.dataDestination(), DataVisualizeWorkspaceDestination::overview());
}

// Each write is made twice on a fresh model: the first announces a change exactly when it differs
// from the value before it, the second never does.
struct WriteCase {
    const char* description;
    // Runs before the spies exist, so the state it sets up is never counted.
    std::function<void(WorkbenchNavigationModel&)> prepare;
    std::function<void(WorkbenchNavigationModel&)> write;
    // A SIGNAL() string naming the one signal this write may emit.
    const char* signal;
    // Whether the first of the two writes must emit; the second write must never emit.
    bool announces;
};

// Two fixed, distinct project ids, used to tell one project destination from another.
const QUuid kProjectA = QUuid::fromString(QStringLiteral("{8b0c7a52-6d0b-4a1e-9a55-0d2b8f7d1a01}"));
const QUuid kProjectB = QUuid::fromString(QStringLiteral("{8b0c7a52-6d0b-4a1e-9a55-0d2b8f7d1a02}"));

// The prepare step for cases that start from the fresh model's defaults.
const std::function<void(WorkbenchNavigationModel&)> kNothing = [](WorkbenchNavigationModel&) {};

// Some cases write the value already there (overview over overview, the same capture review,
// opening the selected workspace, none while none), so they stay silent even on the first write.
// "a batch's id is not a project's" reuses one id under two kinds.
const WriteCase kWriteCases[] = {
    {"overview over overview", kNothing,
     [](auto& model) { model.setFilesMediaDestination(FilesMediaWorkspaceDestination::overview()); },
     SIGNAL(filesMediaDestinationChanged()), false},
    {"a capture review", kNothing,
     [](auto& model) { model.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(testID(1))); },
     SIGNAL(filesMediaDestinationChanged()), true},
    {"another batch's capture review",
     [](auto& model) { model.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(testID(1))); },
     [](auto& model) { model.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(testID(2))); },
     SIGNAL(filesMediaDestinationChanged()), true},
    {"the same capture review",
     [](auto& model) { model.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(testID(1))); },
     [](auto& model) { model.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(testID(1))); },
     SIGNAL(filesMediaDestinationChanged()), false},
    {"another data project",
     [](auto& model) { model.setDataDestination(DataVisualizeWorkspaceDestination::project(kProjectA)); },
     [](auto& model) { model.setDataDestination(DataVisualizeWorkspaceDestination::project(kProjectB)); },
     SIGNAL(dataDestinationChanged()), true},
    {"data overview over overview", kNothing,
     [](auto& model) { model.setDataDestination(DataVisualizeWorkspaceDestination::overview()); },
     SIGNAL(dataDestinationChanged()), false},
    {"another papers project",
     [](auto& model) { model.setPapersDestination(PapersWorkspaceDestination::project(kProjectA)); },
     [](auto& model) { model.setPapersDestination(PapersWorkspaceDestination::project(kProjectB)); },
     SIGNAL(papersDestinationChanged()), true},
    {"a batch's id is not a project's",
     [](auto& model) { model.setPapersDestination(PapersWorkspaceDestination::project(kProjectA)); },
     [](auto& model) { model.setPapersDestination(PapersWorkspaceDestination::batch(kProjectA)); },
     SIGNAL(papersDestinationChanged()), true},
    {"open while nothing is selected", kNothing, [](auto& model) { model.open(WorkbenchWorkspace::papers); },
     SIGNAL(selectedWorkspaceChanged()), true},
    {"open the selected workspace", [](auto& model) { model.open(WorkbenchWorkspace::filesMedia); },
     [](auto& model) { model.open(WorkbenchWorkspace::filesMedia); }, SIGNAL(selectedWorkspaceChanged()), false},
    {"open another workspace", [](auto& model) { model.open(WorkbenchWorkspace::filesMedia); },
     [](auto& model) { model.open(WorkbenchWorkspace::dataVisualize); }, SIGNAL(selectedWorkspaceChanged()), true},
    {"none while none", kNothing, [](auto& model) { model.setSelectedWorkspace(std::nullopt); },
     SIGNAL(selectedWorkspaceChanged()), false},
    {"none from a workspace", [](auto& model) { model.open(WorkbenchWorkspace::papers); },
     [](auto& model) { model.setSelectedWorkspace(std::nullopt); }, SIGNAL(selectedWorkspaceChanged()), true},
};

TEST(WorkbenchNavigationModel, AnnouncesExactlyTheWritesThatChangeSomething)
{
    for (const auto& c : kWriteCases) {
        SCOPED_TRACE(c.description);
        // A new model for every case, so one case's writes never carry into the next.
        WorkbenchNavigationModel model;
        c.prepare(model);
        // Made after prepare, so only the two writes below are counted.
        const QSignalSpy changes(&model, c.signal);
        // One spy per model signal. Their total must equal the expected signal's count, so a write
        // that also fires another field's signal fails.
        const QSignalSpy all[] = {
            QSignalSpy(&model, SIGNAL(selectedWorkspaceChanged())),
            QSignalSpy(&model, SIGNAL(papersDestinationChanged())),
            QSignalSpy(&model, SIGNAL(filesMediaDestinationChanged())),
            QSignalSpy(&model, SIGNAL(dataDestinationChanged())),
        };

        c.write(model);
        // The repeated write must be silent, so an announcing case totals exactly 1.
        c.write(model);

        EXPECT_EQ(changes.count(), c.announces ? 1 : 0);
        int total = 0;
        for (const auto& spy : all)
            total += int(spy.count());
        EXPECT_EQ(total, changes.count()) << "no other field announces";
    }
}

TEST(WorkbenchNavigationModel, WorkspacesAreReadFromTheirExactRawValues)
{
    EXPECT_EQ(fromRawValue<WorkbenchWorkspace>("filesMedia"), WorkbenchWorkspace::filesMedia);
    EXPECT_EQ(fromRawValue<WorkbenchWorkspace>("dataVisualize"), WorkbenchWorkspace::dataVisualize);
    // Matching is exact: other capitalisation, spaces and the empty string all fail.
    for (const char* text : {"Papers", "files media", "FilesMedia", ""})
        EXPECT_FALSE(fromRawValue<WorkbenchWorkspace>(text)) << text;
    // The cases come back in declaration order: papers, filesMedia, dataVisualize.
    const auto cases = allCases<WorkbenchWorkspace>();
    EXPECT_EQ(
        std::vector(cases.begin(), cases.end()),
        (std::vector{WorkbenchWorkspace::papers, WorkbenchWorkspace::filesMedia, WorkbenchWorkspace::dataVisualize}));
}

} // namespace
} // namespace quillbrae
