/*
 * Drives a whole scan through AppModel over a temporary folder of three text files, with catalog
 * lookups answered by a loopback HTTP server, then reads the store through a fresh context to
 * check what was written. The fixture writes the files, registers the two catalog records the
 * server returns, adds the folder as a source and keeps every status the scan shows. Each test
 * then awaits startScan with online lookups on or off and inspects the stored documents by file
 * name. The members are declared in the order they depend on each other: the folder comes before
 * the settings and store built inside it, and the server comes before the passes and model that
 * use it.
 */
#include "Resolution/ResolutionScanPasses.h"

#include "BatchStoreSchema.h"
#include "Foundation/AppModel.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FileDialogFolderChooser.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "CatalogFakes.h"
#include "LoopbackHTTPServer.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace quillbrae {
namespace {

using testing::waitForTask;

// A whole scan through the application model, its catalog pass against catalogs played by a
// loopback server.
class ScanCatalogPassTest : public ::testing::Test {
protected:
    ScanCatalogPassTest()
    {
        // Two files carry an identifier that can be looked up, one written with a doi: prefix and
        // one as a doi.org link. The third has neither an identifier nor a heading, so the catalog
        // pass has nothing to ask about it.
        testing::writeFiles(folder / "Papers",
                            {{"feathers.txt", "# Quill Feathers in Flight\n\nSee doi:10.1234/quill.a for the data.\n"},
                             {"inkwells.txt", "# Inkwells of the North\n\nhttps://doi.org/10.1234/ink.b\n"},
                             {"notes.txt", "Loose notes on cutting quills, without a heading.\n"}});
        // Each record is served at the works path for one identifier found in the files. The
        // second record has no journal, so only its author is checked below.
        server.serve("GET", "/works/10.1234/quill.a",
                     testing::crossrefRecord({.title = "Quill Feathers in Flight",
                                              .family = "Lovelace",
                                              .given = "Ada",
                                              .year = 1843,
                                              .doi = "10.1234/quill.a",
                                              .journal = "Journal of Quills"}));
        server.serve("GET", "/works/10.1234/ink.b",
                     testing::crossrefRecord({.title = "Inkwells of the North",
                                              .family = "Bronte",
                                              .given = "Anne",
                                              .year = 1847,
                                              .doi = "10.1234/ink.b"}));
        model.addSources({QUrl::fromLocalFile(QString::fromStdString((folder / "Papers").string()))});
        // A status is kept only when one is set, so statuses.back() in each test is the last
        // message the scan showed and not the cleared state after it.
        QObject::connect(&model, &AppModel::scanStatusChanged, [this] {
            if (model.scanStatus())
                statuses.push_back(*model.scanStatus());
        });
    }

    // The scanned documents as another context reads them from the store, by file name.
    std::map<QString, std::shared_ptr<DocumentEntity>> storedDocuments()
    {
        // Each call opens a new reading context and keeps it in readers until the fixture ends,
        // alongside the entities it returned. Reading through a context other than the scan's
        // shows what actually reached the store.
        readers.push_back(std::make_unique<StoreContext>(store));
        std::map<QString, std::shared_ptr<DocumentEntity>> byPath;
        for (const auto& document : readers.back()->fetchAll<DocumentEntity>())
            byPath[document->relativePath()] = document;
        return byPath;
    }

    testing::TemporaryDirectory folder;
    testing::LoopbackHTTPServer server;
    QSettings defaults{QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat};
    FileDialogFolderChooser chooser;
    ResolutionScanPasses passes{testing::loopbackCatalogs(server)};
    AppModel model{defaults, chooser, passes};
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    std::vector<QString> statuses;
    std::vector<std::unique_ptr<StoreContext>> readers;
};

TEST_F(ScanCatalogPassTest, WithOnlineLookupsOnTheScanEndsWithCatalogVerifiedDocuments)
{
    // Passing true turns online lookups on. The last status is the catalog step, which ends this
    // scan.
    const auto batch = waitForTask(model.startScan(context, true));
    ASSERT_TRUE(batch);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(statuses.back(), "Checking catalogs…");

    auto documents = storedDocuments();
    ASSERT_EQ(documents.size(), 3u);
    const auto& feathers = documents.at("feathers.txt");
    EXPECT_TRUE(feathers->isVerified());
    EXPECT_EQ(feathers->enrichmentSource(), "crossref");
    EXPECT_EQ(feathers->extractedAuthor(), "Lovelace, Ada");
    EXPECT_EQ(feathers->extractedYear(), "1843");
    EXPECT_EQ(feathers->extractedContainer(), "Journal of Quills");
    const auto& inkwells = documents.at("inkwells.txt");
    EXPECT_TRUE(inkwells->isVerified());
    EXPECT_EQ(inkwells->extractedAuthor(), "Bronte, Anne");
    const auto& notes = documents.at("notes.txt");
    EXPECT_FALSE(notes->isVerified()) << "nothing to look up: no identifier and no title";
    EXPECT_EQ(notes->enrichmentSource(), std::nullopt);
}

TEST_F(ScanCatalogPassTest, WithOnlineLookupsOffNoCatalogIsAsked)
{
    // With lookups off the server must record no request at all, and the last status the scan
    // shows is the on-device title step.
    const auto batch = waitForTask(model.startScan(context, false));
    ASSERT_TRUE(batch);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(statuses.back(), "Reading titles on this computer…");
    for (const auto& [path, document] : storedDocuments())
        EXPECT_FALSE(document->isVerified()) << path.toStdString();
}

// The on-device reader reads the pages of PDFs: the scan's title pass leaves a text without a
// heading as it was, and a run of it on its own resolves nothing.
TEST_F(ScanCatalogPassTest, TheTitlePassLeavesATextWithoutAHeadingUntitled)
{
    const auto batch = waitForTask(model.startScan(context, false));
    ASSERT_TRUE(batch);
    // The title pass runs a second time over the finished batch and reports a count of zero. The
    // untitled note still keeps its sample text.
    EXPECT_EQ(waitForTask(passes.titlePass(context, batch)), 0);
    const auto notes = storedDocuments().at("notes.txt");
    EXPECT_EQ(notes->extractedTitle(), std::nullopt);
    EXPECT_TRUE(notes->sampleText().has_value());
}

} // namespace
} // namespace quillbrae
