/*
 * Tests of scanning chosen sources into documents and skipped paths. The ScannedTree fixture
 * builds, in SetUp, one file of each kind the walk tells apart, and its tests check what
 * FolderInventory reports: which files are taken and which are skipped, their order, their hashes,
 * fresh identifiers on every scan and what a cancelled scan returns. Other tests cover scanRoot
 * with chosen files and links, admission against the standard extractor registry, and FolderWalk
 * when descriptors run short or FailingFileOperations refuses an opening. The last ones cover
 * files removed during a scan and FileHashing on files that are not regular. DescriptorLimit must
 * be destroyed before the assertions so that they run under the restored limit.
 */
#include "Inventory/FolderInventory.h"
#include "Inventory/FolderWalk.h"

#include "Citation/ExtractorRegistry.h"
#include "ExternalProgram.h"
#include "FailingFileOperations.h"
#include "Inventory/FileHashing.h"
#include "Platform/Cancellation.h"
#include "Platform/RegularFileError.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
namespace fs = std::filesystem;

// The digest of zero bytes, which empty.pdf must give; it pins the empty case without relying on
// sha256sum.
constexpr std::string_view kEmptySHA256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The digest as coreutils prints it, for a check independent of our hashing.
std::string sha256sum(const fs::path& file)
{
    // sha256sum prints the hex digest followed by the file name; the first 64 characters are the
    // digest alone.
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
    // The file helper creates parent folders first, so nested names such as
    // "sub/deeper/still/inner.md" can be written in one call.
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
        file("README", "no extension, but text");
        // Built with an explicit length of 8 so that the embedded zero byte stays in the content;
        // a plain literal would end at it.
        file("blob",
             std::string("\x7F"
                         "ELF\x02\x01\x01\x00",
                         8));
        file("nothing", "");
        file("paper.tex", "\\title{A Study}");
        file("notes.rst", "A Study\n=======");
        file("agenda.org", "* A Study");
        file("page.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\"></html>");
        file("legacy.doc", "\xD0\xCF\x11\xE0");
        file("figure.svg", "<svg/>");
        file("tune.mp3", "no known type");
        // Hidden entries, the inside of the package folder, empty folders and every symbolic link
        // below appear in neither expected list.
        file(".hidden.pdf", "hidden");
        file(".hiddenfolder/inside.pdf", "hidden folder");
        file("Essay.rtfd/TXT.rtf", "package content");
        file("sub/deep/inner.txt", "inner");
        file("sub/deeper/still/inner.md", "# still");
        file("sub/10.zip", "ten");
        file("sub/2.zip", "two");
        // Names whose bytes are not UTF-8 are expected under nameNotUTF8, with U+FFFD in the
        // reported path; for the folder only the folder itself is listed, not its content.
        file("bad\xff.pdf", "name is not UTF-8");
        file("dir\xfe/inside.pdf", "below a folder whose name is not UTF-8");
        fs::create_directory(folder / "empty folder");
        fs::create_symlink(folder / "paper 2.pdf", folder / "link.pdf");
        fs::create_directory_symlink(folder / "sub", folder / "linked folder");
        fs::create_symlink(folder / "missing.pdf", folder / "dangling.pdf");
        // The fifo has a document extension but is listed as notRegularFile, and the scan must not
        // block on opening it.
        ASSERT_EQ(::mkfifo((folder / "pipe.pdf").c_str(), 0600), 0);
    }

    TemporaryDirectory folder;
};

TEST_F(ScannedTree, TakesDocumentsAndListsSkippedFilesInNumericOrder)
{
    // A default stop token can never be stopped, so nothing comes back as cancelled.
    const FolderScanResult result = FolderInventory{}.scanIncludingSkipped(folder.path(), {});

    // The order puts "paper 2.pdf" before "paper 10.pdf" because digit runs compare by value, and
    // README sits between photo.JPG and report.docx, so upper and lower case are not sorted apart.
    const DocumentRow expectedDocuments[] = {
        {"agenda.org", "org.orgmode.org", DocumentCategory::text},
        {"empty.pdf", "com.adobe.pdf", DocumentCategory::pdf},
        {"letter.rtf", "public.rtf", DocumentCategory::richDocument},
        {"notes.md", "net.daringfireball.markdown", DocumentCategory::text},
        {"notes.rst", "org.docutils.restructuredtext", DocumentCategory::text},
        {"page.HTML", "public.html", DocumentCategory::web},
        {"page.xhtml", "public.xhtml", DocumentCategory::web},
        {"paper 2.pdf", "com.adobe.pdf", DocumentCategory::pdf},
        {"paper 10.pdf", "com.adobe.pdf", DocumentCategory::pdf},
        {"paper.tex", "org.tug.tex", DocumentCategory::text},
        {"photo.JPG", "public.jpeg", DocumentCategory::image},
        {"README", "public.plain-text", DocumentCategory::text},
        {"report.docx", "org.openxmlformats.wordprocessingml.document", DocumentCategory::richDocument},
        {"sub/deep/inner.txt", "public.plain-text", DocumentCategory::text},
        {"sub/deeper/still/inner.md", "net.daringfireball.markdown", DocumentCategory::text},
    };
    ASSERT_EQ(result.documents.size(), std::size(expectedDocuments));
    for (std::size_t i = 0; i < std::size(expectedDocuments); ++i) {
        const auto& row = expectedDocuments[i];
        const auto& document = result.documents[i];
        EXPECT_EQ(document.relativePath, row.relativePath) << i;
        EXPECT_EQ(document.contentType, row.contentType) << row.relativePath;
        EXPECT_EQ(document.category, row.category) << row.relativePath;
        // byteCount must match the size on disk; for empty.pdf that is 0.
        EXPECT_EQ(document.byteCount, static_cast<std::int64_t>(fs::file_size(folder / row.relativePath)))
            << row.relativePath;
    }

    // sub/2.zip comes before sub/10.zip, the same numeric order as for documents.
    const SkippedRow expectedSkipped[] = {
        {"archive.zip", SkipReason::refusedContentType},
        {"bad\uFFFD.pdf", SkipReason::nameNotUTF8},
        {"blob", SkipReason::unknownContentType},
        {"dir\uFFFD", SkipReason::nameNotUTF8},
        {"figure.svg", SkipReason::noReader},
        {"legacy.doc", SkipReason::noReader},
        {"nothing", SkipReason::unknownContentType},
        {"pipe.pdf", SkipReason::notRegularFile},
        {"sub/2.zip", SkipReason::refusedContentType},
        {"sub/10.zip", SkipReason::refusedContentType},
        {"table.xlsx", SkipReason::refusedContentType},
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
    // One inventory scans twice, so any difference comes from the scans and not from how the
    // inventory was built.
    const FolderInventory inventory;
    const auto first = inventory.scanIncludingSkipped(folder.path(), {});
    auto second = inventory.scanIncludingSkipped(folder.path(), {});
    ASSERT_EQ(first.documents.size(), second.documents.size());
    for (std::size_t i = 0; i < first.documents.size(); ++i) {
        EXPECT_NE(first.documents[i].id, second.documents[i].id);
        // Copying the first identifiers over lets the defaulted equality then prove that hashes,
        // sizes, order and skipped paths are all the same.
        second.documents[i].id = first.documents[i].id;
    }
    EXPECT_EQ(first, second);
}

TEST_F(ScannedTree, CancelledHashesComeBackAsSkipped)
{
    std::stop_source stop;
    // The stop is requested before the scan starts, so no hash can finish.
    stop.request_stop();
    const auto result = FolderInventory{}.scanIncludingSkipped(folder.path(), stop.get_token());
    EXPECT_TRUE(result.documents.empty());
    // The 14 documents with extensions plus README, blob and nothing, whose first bytes are never
    // read, give 17; archive.zip, figure.svg and the other type-based skips keep their own
    // reasons.
    std::size_t cancelled = 0;
    for (const auto& skipped : result.skippedPaths)
        cancelled += skipped.reason == SkipReason::cancelled;
    // Every document, and every file whose name has no extension, before its first bytes are read.
    EXPECT_EQ(cancelled, 17u);
}

TEST(FolderInventory, ChosenFilesAndLinks)
{
    TemporaryDirectory folder;
    testing::writeFile(folder / "paper.pdf", "%PDF");
    testing::writeFile(folder / ".hidden.txt", "hidden, but chosen");
    fs::create_directory(folder / "inner");
    testing::writeFile(folder / "inner" / "x.txt", "x");
    fs::create_directory(folder / "elsewhere");
    testing::writeFile(folder / "elsewhere" / "y.txt", "y");
    fs::create_directory_symlink(folder / "elsewhere", folder / "inner" / "link inside");
    fs::create_symlink(folder / "paper.pdf", folder / "file link");
    fs::create_directory_symlink(folder / "inner", folder / "folder link");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    struct Case {
        std::string_view chosen;
        std::string_view expectedBase;
        std::vector<std::string_view> documents;
        // The chosen path cannot be opened as a folder, for this reason.
        int rootError = 0;
    };
    // A chosen regular file gives only itself, even when hidden, relative to its parent; a chosen
    // folder or folder link gives its content relative to itself.
    const Case cases[] = {
        {"paper.pdf", "", {"paper.pdf"}},
        {".hidden.txt", "", {".hidden.txt"}},
        {"inner", "inner", {"x.txt"}},
        {"inner/", "inner", {"x.txt"}},
        // A chosen link to a folder is followed, the user chose it; a link inside it is not.
        {"folder link", "folder link", {"x.txt"}},
        {"folder link/", "folder link", {"x.txt"}},
        // A link is never taken as a file.
        {"file link", "file link", {}, ENOTDIR},
        {"missing", "missing", {}, ENOENT},
        {"pipe", "pipe", {}, ENOTDIR},
    };
    for (const auto& c : cases) {
        // Joined as a string so that the trailing slash of "inner/" stays in the chosen path;
        // scanRoot must still give the folder without it.
        const fs::path chosen = folder.path().string() + "/" + std::string(c.chosen);
        const fs::path expectedBase = c.expectedBase.empty() ? folder.path() : folder / c.expectedBase;
        EXPECT_EQ(FolderInventory::scanRoot(chosen), expectedBase) << c.chosen;
        const auto result = FolderInventory{}.scanIncludingSkipped(chosen, {});
        std::vector<std::string_view> paths;
        for (const auto& document : result.documents)
            paths.push_back(document.relativePath);
        EXPECT_EQ(paths, c.documents) << c.chosen;
        std::vector<SkippedPath> expectedSkipped;
        if (c.rootError != 0)
            expectedSkipped.push_back({".", SkipReason::folderUnreadable, c.rootError});
        EXPECT_EQ(result.skippedPaths, expectedSkipped) << c.chosen;
    }
}

TEST(FolderInventory, AdmitsEveryTypeAnExtractorOfTheRegistryReads)
{
    const FolderInventory inventory;
    // For each type an extractor reads, admission must give a category, and one that this same
    // extractor supports.
    for (const auto& extractor : ExtractorRegistry::standard().extractors()) {
        for (const UniformType& type : extractor->readableTypes()) {
            const auto admission = inventory.admission(type);
            ASSERT_TRUE(std::holds_alternative<DocumentCategory>(admission)) << type.identifier();
            EXPECT_TRUE(extractor->supportedCategories().contains(std::get<DocumentCategory>(admission)))
                << type.identifier();
        }
    }
}

// Lowers the limit on open descriptors so that exactly `free` more can be opened, and restores it.
class DescriptorLimit {
public:
    // For example, with descriptors 0 to 2 in use and free = 3, the probes get 3, 4, 5 and 6; a
    // soft limit of 6 allows only 3, 4 and 5.
    explicit DescriptorLimit(int free)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // The next opens take the lowest free numbers: below the (free + 1)-th of them, `free` are left.
        std::vector<int> probes;
        for (int i = 0; i <= free; ++i)
            probes.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        rlimit lowered = saved_;
        // Only the soft limit is lowered; the hard limit is kept, so the destructor can raise it
        // again.
        lowered.rlim_cur = static_cast<rlim_t>(probes.back());
        for (const int probe : probes)
            ::close(probe);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Restores the limit read in the constructor.
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

// A chain of `depth` folders below `root`, with one text file at its bottom; its relative path.
std::string deepChain(const fs::path& root, int depth)
{
    // With depth 3 the path is "level 0/level 1/level 2/bottom.txt".
    std::string relativePath;
    for (int level = 0; level < depth; ++level)
        relativePath += "level " + std::to_string(level) + "/";
    fs::create_directories(root / relativePath);
    relativePath += "bottom.txt";
    testing::writeFile(root / relativePath, "the bottom");
    return relativePath;
}

TEST(FolderInventory, ATreeOfAnyDepthIsWalkedWithThreeDescriptors)
{
    TemporaryDirectory folder;
    // 300 levels is far more than three descriptors, so the walk cannot hold one open descriptor
    // per level on the way down.
    const std::string bottom = deepChain(folder / "branch", 300);
    testing::writeFile(folder / "branch" / "after.txt", "beside the chain");
    testing::writeFile(folder / "top.txt", "at the top");

    // The walk alone: the scan's hashing then opens several files at once, each on its own.
    SystemFileOperations files;
    FolderWalk walk;
    {
        // The limit lives only around the walk; sorting and gtest's assertions run with the
        // restored limit.
        const DescriptorLimit limit(3);
        walk = FolderWalk::below(folder.path(), files);
    }
    // Sorted here because only the set of files is under test, not the order the walk finds them
    // in.
    std::ranges::sort(walk.regularFiles);
    EXPECT_EQ(walk.regularFiles, (std::vector<std::string>{"branch/after.txt", "branch/" + bottom, "top.txt"}));
    EXPECT_TRUE(walk.skippedPaths.empty());
}

TEST(FolderInventory, AFolderThatCannotBeOpenedIsListedWithItsReason)
{
    TemporaryDirectory folder;
    fs::create_directory(folder / "below");
    testing::writeFile(folder / "below" / "inner.txt", "inner");
    testing::writeFile(folder / "top.txt", "at the top");

    // The walk opens the chosen folder first, then the one below it. Out of descriptors at the
    // second opening, the subfolder is listed with the reason; at the first, the chosen folder is.
    // The calls fail on purpose: starving the real process also starves the sanitizers' own checks.
    FailingFileOperations starvedBelow(2, EMFILE);
    // top.txt is still found, so failing to open a subfolder lists it and lets the walk of its
    // parent go on.
    FolderWalk walk = FolderWalk::below(folder.path(), starvedBelow);
    EXPECT_EQ(walk.regularFiles, std::vector<std::string>{"top.txt"});
    EXPECT_EQ(walk.skippedPaths, (std::vector<SkippedPath>{{"below", SkipReason::folderUnreadable, EMFILE}}));

    FailingFileOperations starvedAtOnce(1, EMFILE);
    walk = FolderWalk::below(folder.path(), starvedAtOnce);
    // When the chosen folder itself fails, nothing is walked and it is listed as ".".
    EXPECT_TRUE(walk.regularFiles.empty());
    EXPECT_EQ(walk.skippedPaths, (std::vector<SkippedPath>{{".", SkipReason::folderUnreadable, EMFILE}}));
}

// The folder's opening is refused as the permissions refuse it, on purpose, so that the superuser,
// whom no permission stops, sees the refusal too.
TEST(FolderInventory, AFolderWithoutPermissionIsListedWithItsReason)
{
    TemporaryDirectory folder;
    fs::create_directory(folder / "locked");
    testing::writeFile(folder / "locked" / "inner.txt", "inner");

    // The scan opens the chosen folder, then the one inside it, and nothing else through the calls.
    const auto counting = std::make_shared<FailingFileOperations>(0);
    const auto opened = FolderInventory(DocumentTypePolicy{}, counting).scanIncludingSkipped(folder.path(), {});
    ASSERT_EQ(counting->calls(), 2u);
    ASSERT_EQ(opened.documents.size(), 1u) << "open, the folder gives its file";

    const auto result = FolderInventory(DocumentTypePolicy{}, std::make_shared<FailingFileOperations>(2, EACCES))
                            .scanIncludingSkipped(folder.path(), {});
    EXPECT_TRUE(result.documents.empty());
    // EACCES on the second opening lists locked by its relative path, with no documents from
    // inside it.
    EXPECT_EQ(result.skippedPaths, (std::vector<SkippedPath>{{"locked", SkipReason::folderUnreadable, EACCES}}));
}

TEST(FolderInventory, EmptyFolderGivesNothing)
{
    TemporaryDirectory folder;
    // Both lists empty compare equal to a default result.
    EXPECT_EQ(FolderInventory{}.scanIncludingSkipped(folder.path(), {}), FolderScanResult{});
}

// Files removed while the scan runs end up as documents, as skipped (unreadable), or not at all;
// the scan itself never fails for them, and every hash it reports is of the file's real content.
TEST(FolderInventory, SurvivesFilesRemovedDuringTheScan)
{
    TemporaryDirectory folder;
    // 400 files of the same 4096 bytes, so any document must carry the hash of file 0.
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i)
        testing::writeFile(folder / ("file " + std::to_string(i) + ".txt"), std::string(4096, 'x'));
    const std::string fullHash = FileHashing::sha256(folder / "file 0.txt", {});

    std::atomic<bool> started = false;
    std::thread remover([&] {
        // The remover spins until the main thread is about to scan, so the removals overlap the
        // scan.
        while (!started)
            std::this_thread::yield();
        // Removes every odd index from 399 down, 200 files; the other 200 are never touched, hence
        // at least kFiles / 2 documents.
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
    // 3 MiB and 17 bytes, so for any power-of-two chunk size from 2 bytes up to 1 MiB the last
    // read is a partial one.
    const std::string large(3 * (1 << 20) + 17, 'q');
    testing::writeFile(folder / "large.bin", large);
    EXPECT_EQ(FileHashing::sha256(folder / "large.bin", {}), sha256sum(folder / "large.bin"));

    fs::create_symlink(folder / "large.bin", folder / "link");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The link points to a regular file but is still refused.
    EXPECT_THROW(FileHashing::sha256(folder / "link", {}), RegularFileError);
    // Returns at once instead of waiting for a writer.
    EXPECT_THROW(FileHashing::sha256(folder / "pipe", {}), RegularFileError);
    // A missing file gives the same error type as a link or a pipe.
    EXPECT_THROW(FileHashing::sha256(folder / "missing", {}), RegularFileError);

    std::stop_source stop;
    stop.request_stop();
    // An already stopped token makes the hashing throw CancellationError instead of returning a
    // digest.
    EXPECT_THROW(FileHashing::sha256(folder / "large.bin", stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
