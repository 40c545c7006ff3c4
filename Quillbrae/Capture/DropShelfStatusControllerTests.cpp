#include "Capture/DropShelfStatusController.h"

#include "Capture/DropShelfStore.h"
#include "Capture/WorkbenchNavigationModel.h"

#include "CaptureAccessRecorder.h"
#include "TemporaryDirectory.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using ::testing::ElementsAre;
using testing::TemporaryDirectory;
using testing::writeFile;

class DropShelfStatusControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<DropShelfStore> makeStore()
    {
        return std::make_unique<DropShelfStore>(
            DropShelfIntakeWorker(DropShelfFileAccess::system(), CaptureRoutingPolicy(), access.makeStore()));
    }

    std::vector<std::string> capturedNames() const
    {
        std::vector<std::string> names;
        for (const auto& item : store->batch()->items())
            names.push_back(item.originalName());
        return names;
    }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    std::unique_ptr<DropShelfStore> store = makeStore();
    WorkbenchNavigationModel navigation;
    DropShelfStatusController controller;
};

TEST_F(DropShelfStatusControllerTest, EachInstallReplacesTheStoreAndNavigationHeld)
{
    EXPECT_EQ(controller.store(), nullptr);
    EXPECT_EQ(controller.navigation(), nullptr);
    controller.install(*store, navigation);

    const auto other = makeStore();
    WorkbenchNavigationModel otherNavigation;
    controller.install(*other, otherNavigation);

    EXPECT_EQ(controller.store(), other.get());
    EXPECT_EQ(controller.navigation(), &otherNavigation);
}

TEST_F(DropShelfStatusControllerTest, ADropCapturesItsFileAndWebURLsInOrder)
{
    writeFile(folder / "paper.pdf", "%PDF");
    controller.install(*store, navigation);
    std::vector<DropShelfPhase> phases;
    QObject::connect(store.get(), &DropShelfStore::phaseChanged, [&] { phases.push_back(store->phase()); });

    controller.handleDrop({QUrl("mailto:reader@example.org"), QUrl("HTTPS://example.org/table.csv"),
                           QUrl::fromLocalFile(QString::fromStdString((folder / "paper.pdf").string())),
                           QUrl("ftp://example.org/a.csv"), QUrl("example.org/no-scheme.pdf"),
                           QUrl("http://example.org/photo.png")});

    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store->batch()->intake(), CaptureIntake::drop);
    EXPECT_THAT(capturedNames(), ElementsAre("table.csv", "paper.pdf", "photo.png"));
    EXPECT_THAT(phases, ElementsAre(DropShelfPhase::reading(3), DropShelfPhase::ready()));
}

TEST_F(DropShelfStatusControllerTest, ADropWithNothingCapturableDoesNothing)
{
    controller.handleDrop({QUrl("https://example.org/a.pdf")});
    EXPECT_EQ(store->phase(), DropShelfPhase::idle()) << "no store installed yet";

    controller.install(*store, navigation);
    controller.handleDrop({QUrl("mailto:reader@example.org"), QUrl("ftp://example.org/a.csv")});

    EXPECT_EQ(store->phase(), DropShelfPhase::idle());
    EXPECT_FALSE(store->operationID());
}

TEST_F(DropShelfStatusControllerTest, OpeningTheWorkbenchPointsAtTheBatchsReviewThenSelectsFilesAndMedia)
{
    controller.install(*store, navigation);
    EXPECT_FALSE(controller.openWorkbench()) << "no batch yet";
    EXPECT_FALSE(navigation.selectedWorkspace());
    EXPECT_EQ(navigation.filesMediaDestination(), FilesMediaWorkspaceDestination::overview());

    store->capture({QUrl("https://example.org/table.csv")}, CaptureIntake::drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    std::vector<std::string> writes;
    QObject::connect(&navigation, &WorkbenchNavigationModel::filesMediaDestinationChanged,
                     [&] { writes.push_back("destination"); });
    QObject::connect(&navigation, &WorkbenchNavigationModel::selectedWorkspaceChanged,
                     [&] { writes.push_back("workspace"); });

    EXPECT_TRUE(controller.openWorkbench());

    EXPECT_EQ(navigation.filesMediaDestination(), FilesMediaWorkspaceDestination::captureReview(store->batch()->id()));
    EXPECT_EQ(navigation.selectedWorkspace(), WorkbenchWorkspace::filesMedia);
    EXPECT_THAT(writes, ElementsAre("destination", "workspace"));
}

} // namespace
} // namespace quillbrae
