#include "Inventory/FolderInventory.h"

#include "ExternalProgram.h"
#include "Inventory/FileHashing.h"
#include "Platform/Cancellation.h"
#include "Platform/RegularFileError.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
namespace fs = std::filesystem;

constexpr std::string_view kEmptySHA256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The digest as coreutils prints it, for a check independent of our hashing.
std::string sha256sum(const fs::path& file)
{
    return testing::programOutput({"sha256sum", file.string()}).substr(0, 64);
}

struct DocumentRow {
    std::string_view relativePath;
    std::string_view contentType;
    DocumentCategory category;
};

struct SkippedRow {
    std::string_view relativePath;
    SkipReason reason;
};

// A source folder with one file of every kind the walk tells apart.
class ScannedTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto file = [this](std::string_view name, std::string_view bytes) {
            fs::create_directories((folder / name).parent_path());
            testing::writeFile(folder / name, bytes);
        };
        file("paper 10.pdf", "%PDF-ten");
        file("paper 2.pdf", "%PDF-two");
        file("empty.pdf", "");
        file("notes.md", "# notes");
        file("page.HTML", "<html></html>");
        file("letter.rtf", "{\\rtf1}");
        file("report.docx", "PK docx");
        file("photo.JPG", "jpeg bytes");
        file("table.xlsx", "PK xlsx");
        file("archive.zip", "PK zip");
        file("README", "no extension");
        file("tune.mp3", "no known type");
        file(".hidden.pdf", "hidden");
        file(".hiddenfolder/inside.pdf", "hidden folder");
        file("Essay.rtfd/TXT.rtf", "package content");
        file("sub/deep/inner.txt", "inner");
        file("sub/10.zip", "ten");
        file("sub/2.zip", "two");
        file("bad\xff.pdf", "name is not UTF-8");
        file("dir\xfe/inside.pdf", "below a folder whose name is not UTF-8");
        fs::create_directory(folder / "empty folder");
        fs::create_symlink(folder / "paper 2.pdf", folder / "link.pdf");
        fs::create_directory_symlink(folder / "sub", folder / "linked folder");
        fs::create_symlink(folder / "missing.pdf", folder / "dangling.pdf");
        ASSERT_EQ(::mkfifo((folder / "pipe.pdf").c_str(), 0600), 0);
    }

    TemporaryDirectory folder;
};

TEST_F(ScannedTree, TakesDocumentsAndListsSkippedFilesInNumericOrder)
{
    const FolderScanResult result = FolderInventory{}.scanIncludingSkipped(folder.path(), {});

    const DocumentRow expectedDocuments[] = {
        {"empty.pdf", "com.adobe.pdf", DocumentCategory::pdf},
        {"letter.rtf", "public.rtf", DocumentCategory::richDocument},
        {"notes.md", "net.daringfireball.markdown", DocumentCategory::text},
        {"page.HTML", "public.html", DocumentCategory::web},
        {"paper 2.pdf", "com.adobe.pdf", DocumentCategory::pdf},
        {"paper 10.pdf", "com.adobe.pdf", DocumentCategory::pdf},
        {"photo.JPG", "public.jpeg", DocumentCategory::image},
        {"report.docx", "org.openxmlformats.wordprocessingml.document", DocumentCategory::richDocument},
        {"sub/deep/inner.txt", "public.plain-text", DocumentCategory::text},
    };
    ASSERT_EQ(result.documents.size(), std::size(expectedDocuments));
    for (std::size_t i = 0; i < std::size(expectedDocuments); ++i) {
        const auto& row = expectedDocuments[i];
        const auto& document = result.documents[i];
        EXPECT_EQ(document.relativePath, row.relativePath) << i;
        EXPECT_EQ(document.contentType, row.contentType) << row.relativePath;
        EXPECT_EQ(document.category, row.category) << row.relativePath;
        EXPECT_EQ(document.byteCount, static_cast<std::int64_t>(fs::file_size(folder / row.relativePath)))
            << row.relativePath;
    }

    const SkippedRow expectedSkipped[] = {
        {"archive.zip", SkipReason::refusedContentType}, {"bad\uFFFD.pdf", SkipReason::nameNotUTF8},
        {"dir\uFFFD", SkipReason::nameNotUTF8},          {"pipe.pdf", SkipReason::notRegularFile},
        {"README", SkipReason::unknownContentType},      {"sub/2.zip", SkipReason::refusedContentType},
        {"sub/10.zip", SkipReason::refusedContentType},  {"table.xlsx", SkipReason::refusedContentType},
        {"tune.mp3", SkipReason::unknownContentType},
    };
    ASSERT_EQ(result.skippedPaths.size(), std::size(expectedSkipped));
    for (std::size_t i = 0; i < std::size(expectedSkipped); ++i) {
        EXPECT_EQ(result.skippedPaths[i].relativePath, expectedSkipped[i].relativePath) << i;
        EXPECT_EQ(result.skippedPaths[i].reason, expectedSkipped[i].reason) << expectedSkipped[i].relativePath;
    }
}

TEST_F(ScannedTree, HashesEqualCoreutils)
{
    const auto documents = FolderInventory{}.scan(folder.path(), {});
    ASSERT_FALSE(documents.empty());
    for (const auto& document : documents) {
        EXPECT_EQ(document.sha256, sha256sum(folder / document.relativePath)) << document.relativePath;
        if (document.relativePath == "empty.pdf") {
            EXPECT_EQ(document.sha256, kEmptySHA256);
        }
    }
}

TEST_F(ScannedTree, ScansAgainWithTheSameFactsAndNewIdentifiers)
{
    const FolderInventory inventory;
    const auto first = inventory.scanIncludingSkipped(folder.path(), {});
    auto second = inventory.scanIncludingSkipped(folder.path(), {});
    ASSERT_EQ(first.documents.size(), second.documents.size());
    for (std::size_t i = 0; i < first.documents.size(); ++i) {
        EXPECT_NE(first.documents[i].id, second.documents[i].id);
        second.documents[i].id = first.documents[i].id;
    }
    EXPECT_EQ(first, second);
}

TEST_F(ScannedTree, CancelledHashesComeBackAsSkipped)
{
    std::stop_source stop;
    stop.request_stop();
    const auto result = FolderInventory{}.scanIncludingSkipped(folder.path(), stop.get_token());
    EXPECT_TRUE(result.documents.empty());
    std::size_t cancelled = 0;
    for (const auto& skipped : result.skippedPaths)
        cancelled += skipped.reason == SkipReason::cancelled;
    EXPECT_EQ(cancelled, 9u);
}

TEST(FolderInventory, ChosenFilesAndLinks)
{
    TemporaryDirectory folder;
    testing::writeFile(folder / "paper.pdf", "%PDF");
    testing::writeFile(folder / ".hidden.txt", "hidden, but chosen");
    fs::create_directory(folder / "inner");
    testing::writeFile(folder / "inner" / "x.txt", "x");
    fs::create_symlink(folder / "paper.pdf", folder / "file link");
    fs::create_directory_symlink(folder / "inner", folder / "folder link");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    struct Case {
        std::string_view chosen;
        std::string_view expectedBase;
        std::vector<std::string_view> documents;
    };
    const Case cases[] = {
        {"paper.pdf", "", {"paper.pdf"}},
        {".hidden.txt", "", {".hidden.txt"}},
        {"inner", "inner", {"x.txt"}},
        {"inner/", "inner", {"x.txt"}},
        // A link is never taken as a file, nor followed as a folder.
        {"file link", "file link", {}},
        {"folder link", "folder link", {}},
        {"folder link/", "folder link", {}},
        {"missing", "missing", {}},
        {"pipe", "pipe", {}},
    };
    for (const auto& c : cases) {
        const fs::path chosen = folder.path().string() + "/" + std::string(c.chosen);
        const fs::path expectedBase = c.expectedBase.empty() ? folder.path() : folder / c.expectedBase;
        EXPECT_EQ(FolderInventory::scanRoot(chosen), expectedBase) << c.chosen;
        const auto result = FolderInventory{}.scanIncludingSkipped(chosen, {});
        std::vector<std::string_view> paths;
        for (const auto& document : result.documents)
            paths.push_back(document.relativePath);
        EXPECT_EQ(paths, c.documents) << c.chosen;
        EXPECT_TRUE(result.skippedPaths.empty()) << c.chosen;
    }
}

TEST(FolderInventory, EmptyFolderGivesNothing)
{
    TemporaryDirectory folder;
    EXPECT_EQ(FolderInventory{}.scanIncludingSkipped(folder.path(), {}), FolderScanResult{});
}

// Files removed while the scan runs end up as documents, as skipped (unreadable), or not at all;
// the scan itself never fails for them, and every hash it reports is of the file's real content.
TEST(FolderInventory, SurvivesFilesRemovedDuringTheScan)
{
    TemporaryDirectory folder;
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i)
        testing::writeFile(folder / ("file " + std::to_string(i) + ".txt"), std::string(4096, 'x'));
    const std::string fullHash = FileHashing::sha256(folder / "file 0.txt", {});

    std::atomic<bool> started = false;
    std::thread remover([&] {
        while (!started)
            std::this_thread::yield();
        for (int i = kFiles - 1; i >= 0; i -= 2)
            fs::remove(folder / ("file " + std::to_string(i) + ".txt"));
    });
    started = true;
    FolderScanResult result;
    ASSERT_NO_THROW(result = FolderInventory{}.scanIncludingSkipped(folder.path(), {}));
    remover.join();

    EXPECT_GE(result.documents.size(), static_cast<std::size_t>(kFiles / 2));
    for (const auto& document : result.documents)
        EXPECT_EQ(document.sha256, fullHash) << document.relativePath;
    for (const auto& skipped : result.skippedPaths)
        EXPECT_EQ(skipped.reason, SkipReason::unreadable) << skipped.relativePath;
}

TEST(FileHashing, HashesOnlyRegularFiles)
{
    TemporaryDirectory folder;
    const std::string large(3 * (1 << 20) + 17, 'q');
    testing::writeFile(folder / "large.bin", large);
    EXPECT_EQ(FileHashing::sha256(folder / "large.bin", {}), sha256sum(folder / "large.bin"));

    fs::create_symlink(folder / "large.bin", folder / "link");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(FileHashing::sha256(folder / "link", {}), RegularFileError);
    // Returns at once instead of waiting for a writer.
    EXPECT_THROW(FileHashing::sha256(folder / "pipe", {}), RegularFileError);
    EXPECT_THROW(FileHashing::sha256(folder / "missing", {}), RegularFileError);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(FileHashing::sha256(folder / "large.bin", stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
