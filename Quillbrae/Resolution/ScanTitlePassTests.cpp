#include "Resolution/ResolutionScanPasses.h"

#include "BatchStoreSchema.h"
#include "Foundation/AppModel.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FileDialogFolderChooser.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace quillbrae {
namespace {

using testing::waitForTask;

// A whole scan through the application model and the app's scan passes.
class ScanTitlePassTest : public ::testing::Test {
protected:
    ScanTitlePassTest()
    {
        testing::writeFiles(folder / "Papers",
                            {{"feathers.txt", "# Quill Feathers in Flight\n\nSee doi:10.1234/quill.a for the data.\n"},
                             {"notes.txt", "Loose notes on cutting quills, without a heading.\n"}});
        model.addSources({QUrl::fromLocalFile(QString::fromStdString((folder / "Papers").string()))});
    }

    // The scanned documents as another context reads them from the store, by file name.
    std::map<QString, std::shared_ptr<DocumentEntity>> storedDocuments()
    {
        readers.push_back(std::make_unique<StoreContext>(store));
        std::map<QString, std::shared_ptr<DocumentEntity>> byPath;
        for (const auto& document : readers.back()->fetchAll<DocumentEntity>())
            byPath[document->relativePath()] = document;
        return byPath;
    }

    testing::TemporaryDirectory folder;
    QSettings defaults{QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat};
    FileDialogFolderChooser chooser;
    ResolutionScanPasses passes;
    AppModel model{defaults, chooser, passes};
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    std::vector<std::unique_ptr<StoreContext>> readers;
};

// The on-device reader reads the pages of PDFs: the scan's title pass leaves a text without a
// heading as it was, and a run of it on its own resolves nothing.
TEST_F(ScanTitlePassTest, TheTitlePassLeavesATextWithoutAHeadingUntitled)
{
    const auto batch = waitForTask(model.startScan(context));
    ASSERT_TRUE(batch);
    EXPECT_EQ(waitForTask(passes.titlePass(context, batch)), 0);
    const auto notes = storedDocuments().at("notes.txt");
    EXPECT_EQ(notes->extractedTitle(), std::nullopt);
    EXPECT_TRUE(notes->sampleText().has_value());
}

} // namespace
} // namespace quillbrae
