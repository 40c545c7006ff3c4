/*
 * Checks VisualizationExportService::writeSafely, which writes the bytes into a hidden partial
 * file beside the destination in chunks, flushes it and then moves it into place. The doubles here
 * derive from SystemFileOperations, so the real calls still happen while they note what was opened
 * and written, write a competing file at the flush, or request a stop. FailingFileOperations, as
 * used here, only counts calls when built with 0 and otherwise makes the chosen call fail with the
 * chosen errno. Every case runs in a fresh TemporaryDirectory and compares the whole tree from
 * filesBelow, so a partial file left behind fails the test.
 */
#include "Charts/SafeExportWriter.h"

#include "Charts/VisualizationExportLifecycleError.h"
#include "Platform/Cancellation.h"
#include "Platform/UUID.h"

#include "FailingFileOperations.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillbrae {
namespace {

using testing::filesBelow;
using testing::FileTree;
using testing::TemporaryDirectory;
using testing::writeFile;

// The real calls, with the name of every file opened and the size of every write noted.
struct RecordingFileOperations : SystemFileOperations {
    // Names passed to openAt in call order; a single write is expected to open the folder first
    // and the partial file second.
    std::vector<std::string> opened;
    // Size of each write call, so the tests can check how the bytes were split into chunks.
    std::vector<std::size_t> writes;

    // The name is noted before the real call, so it is recorded even when the open fails.
    FileDescriptor openAt(int directory, const std::string& name, int flags, mode_t mode) override
    {
        opened.push_back(name);
        return SystemFileOperations::openAt(directory, name, flags, mode);
    }
    // The size is noted before the real write; a short write by the system is not visible here.
    std::size_t write(int descriptor, std::span<const std::byte> bytes) override
    {
        writes.push_back(bytes.size());
        return SystemFileOperations::write(descriptor, bytes);
    }
};

// Content that differs from byte to byte, cycling 'a' to 'z', so a chunk written twice, dropped or
// out of order changes the file; bytesOf(28) is the alphabet followed by "ab".
std::string bytesOf(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

// Chunks hold at most 65536 bytes: 200000 splits as 3 × 65536 + 3392, and 0 bytes makes no write
// call yet still leaves an empty chart.svg.
TEST(SafeExportWriter, WritesThroughAHiddenPartialFileInChunks)
{
    const struct {
        std::size_t size;
        std::vector<std::size_t> chunks;
    } cases[] = {
        {0, {}}, {1, {1}}, {65536, {65536}}, {65537, {65536, 1}}, {200000, {65536, 65536, 65536, 3392}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        const TemporaryDirectory folder;
        const std::string bytes = bytesOf(c.size);
        RecordingFileOperations operations;
        // The empty braces pass a stop token with no stop state, so this write is never cancelled.
        VisualizationExportService::writeSafely(operations, bytes, folder / "chart.svg", {});

        EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.svg", bytes}}));
        EXPECT_EQ(operations.writes, c.chunks);
        // The folder, then the partial file: "." + name + "." + a new upper-case UUID + ".partial".
        ASSERT_EQ(operations.opened.size(), 2U);
        // opened[0] is the folder and opened[1] the partial file.
        const std::string& partial = operations.opened[1];
        // ".chart.svg." is 11 bytes, a UUID string 36 and ".partial" 8, so the name must be 55
        // bytes long.
        ASSERT_EQ(partial.size(), std::string(".chart.svg.").size() + 36 + std::string(".partial").size());
        EXPECT_TRUE(partial.starts_with(".chart.svg."));
        EXPECT_TRUE(partial.ends_with(".partial"));
        // The UUID starts right after the 11-byte prefix.
        const std::string uuid = partial.substr(11, 36);
        ASSERT_TRUE(UUID::parse(uuid));
        // Parsing and printing back must give the same text, so the name holds the UUID in exactly
        // the form uuidString writes.
        EXPECT_EQ(UUID::parse(uuid)->uuidString(), uuid);
    }
}

// Each write draws a fresh UUID, and the prefix is built from the destination name as it stands,
// leading dot included.
TEST(SafeExportWriter, DrawsANewPartialNameForEveryWrite)
{
    const TemporaryDirectory folder;
    RecordingFileOperations operations;
    VisualizationExportService::writeSafely(operations, "a", folder / ".hidden.svg", {});
    VisualizationExportService::writeSafely(operations, "b", folder / "other.svg", {});
    // Two opens per write: the folder, then that write's partial file.
    ASSERT_EQ(operations.opened.size(), 4U);
    // A destination whose name begins with a dot gives a partial name beginning with two.
    EXPECT_TRUE(operations.opened[1].starts_with("..hidden.svg."));
    // "..hidden.svg." is 13 bytes and ".other.svg." is 11, so each substring is that write's
    // 36-character UUID.
    EXPECT_NE(operations.opened[1].substr(13, 36), operations.opened[3].substr(11, 36));
    EXPECT_EQ(filesBelow(folder.path()), (FileTree{{".hidden.svg", "a"}, {"other.svg", "b"}}));
}

// Without the replace option, an existing file, a dangling link and a folder all count as taken
// and raise destinationExists; nothing at any of the three is touched.
TEST(SafeExportWriter, NeverReplacesWhatIsAtTheDestination)
{
    const TemporaryDirectory folder;
    writeFile(folder / "chart.svg", "the user's file");
    // The link leads nowhere, so the check must look at the name itself rather than follow the
    // link.
    std::filesystem::create_symlink(folder / "nowhere", folder / "link.svg");
    std::filesystem::create_directory(folder / "folder.svg");
    for (const char* name : {"chart.svg", "link.svg", "folder.svg"}) {
        SCOPED_TRACE(name);
        SystemFileOperations operations;
        try {
            VisualizationExportService::writeSafely(operations, "new", folder / name, {});
            // Reached only if writeSafely returned normally, meaning it wrote over the existing
            // entry.
            ADD_FAILURE() << "wrote over " << name;
        } catch (const VisualizationExportLifecycleError& error) {
            EXPECT_EQ(error.kind(), VisualizationExportLifecycleError::Kind::destinationExists);
        }
    }
    EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.svg", "the user's file"}}));
    // The dangling link must survive, which the tree comparison alone does not show.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.svg"));
}

// With replaced, a regular file or a link is swapped for the new file, but a folder fails with
// EISDIR and a pipe with ENOTSUP, each leaving everything as it was.
TEST(SafeExportWriter, ReplacesWhatIsAtTheDestinationWhenAskedTo)
{
    const TemporaryDirectory folder;
    writeFile(folder / "chart.svg", "the user's older and longer file");
    writeFile(folder / "target.svg", "what the link leads to");
    std::filesystem::create_symlink(folder / "target.svg", folder / "link.svg");
    for (const char* name : {"chart.svg", "link.svg"}) {
        SCOPED_TRACE(name);
        SystemFileOperations operations;
        VisualizationExportService::writeSafely(operations, "new", folder / name, {},
                                                VisualizationExportService::ExistingDestination::replaced);
    }
    // The link itself is replaced; the file it led to is not written through it.
    EXPECT_EQ(filesBelow(folder.path()),
              (FileTree{{"chart.svg", "new"}, {"link.svg", "new"}, {"target.svg", "what the link leads to"}}));
    // The link is now a regular file, so the move replaced the link entry instead of writing
    // through it.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "link.svg"));

    // A folder is never replaced by a file.
    std::filesystem::create_directory(folder / "folder.svg");
    // A file inside the folder shows the folder was neither emptied nor removed.
    writeFile(folder / "folder.svg" / "inside", "kept");
    SystemFileOperations operations;
    try {
        VisualizationExportService::writeSafely(operations, "new", folder / "folder.svg", {},
                                                VisualizationExportService::ExistingDestination::replaced);
        ADD_FAILURE() << "replaced a folder";
    } catch (const FileOperationError& error) {
        // The failure is the system's own error, not a VisualizationExportLifecycleError.
        EXPECT_EQ(error.errorNumber(), EISDIR);
    }
    EXPECT_EQ(filesBelow(folder.path()),
              (FileTree{{"chart.svg", "new"},
                        {"folder.svg/inside", "kept"},
                        {"link.svg", "new"},
                        {"target.svg", "what the link leads to"}}));

    // Nor is a pipe (or a device): the write fails before it creates anything.
    ASSERT_EQ(::mkfifo((folder / "pipe.svg").c_str(), 0600), 0);
    // The pipe is refused before any partial file is made; a write that opened it could block.
    try {
        VisualizationExportService::writeSafely(operations, "new", folder / "pipe.svg", {},
                                                VisualizationExportService::ExistingDestination::replaced);
        ADD_FAILURE() << "replaced a pipe";
    } catch (const FileOperationError& error) {
        // ENOTSUP marks a destination that is neither a regular file nor a link.
        EXPECT_EQ(error.errorNumber(), ENOTSUP);
    }
    std::filesystem::directory_entry pipe(folder / "pipe.svg");
    EXPECT_TRUE(pipe.is_fifo());
    // Five entries: chart.svg, target.svg, link.svg, folder.svg and pipe.svg, so no partial file
    // is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 5);
}

// A file that appears at the destination between the flush and the move is kept: the move refuses
// to replace it, fails with EEXIST, and the partial file is removed.
TEST(SafeExportWriter, KeepsAFileThatAppearsBeforeTheMove)
{
    // Another program saves to the same name while the export is being flushed.
    struct AnotherWriterMeanwhile : SystemFileOperations {
        std::filesystem::path destination;
        void sync(int descriptor) override
        {
            SystemFileOperations::sync(descriptor);
            // Runs after the real flush, just before writeSafely moves the partial file.
            writeFile(destination, "theirs");
        }
    };
    const TemporaryDirectory folder;
    AnotherWriterMeanwhile operations;
    operations.destination = folder / "chart.svg";
    try {
        // 70000 bytes take two chunks, so the competing file appears only after both writes and
        // the flush.
        VisualizationExportService::writeSafely(operations, bytesOf(70000), folder / "chart.svg", {});
        ADD_FAILURE() << "the write reported success";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.errorNumber(), EEXIST);
    }
    EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.svg", "theirs"}}));
}

// A stop can arrive before the first chunk, after the first of three chunks, or after the flush;
// each raises CancellationError and leaves no file.
TEST(SafeExportWriter, ACancelledWriteLeavesNoFile)
{
    // Cancelled before the first chunk, after the first of three chunks, and after the flush.
    struct CancellingFileOperations : SystemFileOperations {
        std::stop_source stop;
        bool cancelOnWrite = false;
        bool cancelOnSync = false;
        std::size_t writes = 0;
        std::size_t write(int descriptor, std::span<const std::byte> bytes) override
        {
            ++writes;
            // The stop is requested inside the first write, which still completes, so the check
            // before the second chunk throws and writes stays 1.
            if (cancelOnWrite)
                stop.request_stop();
            return SystemFileOperations::write(descriptor, bytes);
        }
        void sync(int descriptor) override
        {
            SystemFileOperations::sync(descriptor);
            // Requested after all three chunks are flushed, so cancellation must still be checked
            // before the move.
            if (cancelOnSync)
                stop.request_stop();
        }
    };
    const struct {
        const char* name;
        bool before;
        bool onWrite;
        bool onSync;
        // Expected write calls: 0 when stopped beforehand, 1 when stopped during the first write,
        // and all 3 of the 3 × 65536 bytes when stopped at the flush.
        std::size_t writes;
    } cases[] = {
        {"before the first chunk", true, false, false, 0},
        {"during the chunks", false, true, false, 1},
        {"after the flush", false, false, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryDirectory folder;
        CancellingFileOperations operations;
        operations.cancelOnWrite = c.onWrite;
        operations.cancelOnSync = c.onSync;
        if (c.before)
            operations.stop.request_stop();
        // Cancellation comes as CancellationError, not as VisualizationExportLifecycleError's
        // cancelled kind.
        EXPECT_THROW(VisualizationExportService::writeSafely(operations, bytesOf(3 * 65536), folder / "chart.png",
                                                             operations.stop.get_token()),
                     CancellationError);
        EXPECT_EQ(operations.writes, c.writes);
        // An empty tree: the partial file was removed even after all its bytes were written.
        EXPECT_EQ(filesBelow(folder.path()), FileTree{});
    }
}

// Every call of a write fails in turn: the failure is reported, and neither the destination nor a
// partial file is left.
TEST(SafeExportWriter, FailingAnyOneCallLeavesNoFile)
{
    // 2 × 65536 + 7 bytes takes three writes, the last of 7 bytes.
    const std::string bytes = bytesOf(2 * 65536 + 7);
    std::size_t callCount = 0;
    {
        const TemporaryDirectory folder;
        // A counting pass measures how many calls a successful write makes, so the loop below
        // fails each one.
        FailingFileOperations counting{0};
        VisualizationExportService::writeSafely(counting, bytes, folder / "chart.pdf", {});
        callCount = counting.calls();
    }
    // Open the folder, look at the destination, open the partial file, three writes, flush, move.
    ASSERT_EQ(callCount, 8U);

    // Calls are counted from 1, so every call from opening the folder to the move fails once.
    for (std::size_t failAt = 1; failAt <= callCount; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt) + " of " + std::to_string(callCount));
        const TemporaryDirectory folder;
        // An unrelated file must survive the cleanup, so removal touches only the partial file.
        writeFile(folder / "other.pdf", "unrelated");
        FailingFileOperations operations{failAt, ENOSPC};
        try {
            VisualizationExportService::writeSafely(operations, bytes, folder / "chart.pdf", {});
            ADD_FAILURE() << "the write reported success";
        } catch (const FileOperationError& error) {
            // The injected errno reaches the caller unchanged, whichever call failed.
            EXPECT_EQ(error.errorNumber(), ENOSPC);
        }
        EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"other.pdf", "unrelated"}}));
    }
}

// Every call of a write that would replace a file fails in turn: the old file stays as it was.
TEST(SafeExportWriter, FailingAnyOneCallOfAReplacementKeepsTheOldFile)
{
    // 65536 + 7 bytes takes two writes.
    const std::string bytes = bytesOf(65536 + 7);
    std::size_t callCount = 0;
    {
        const TemporaryDirectory folder;
        writeFile(folder / "chart.pdf", "old");
        FailingFileOperations counting{0};
        VisualizationExportService::writeSafely(counting, bytes, folder / "chart.pdf", {},
                                                VisualizationExportService::ExistingDestination::replaced);
        // A successful replacement leaves only the new bytes under the old name.
        EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.pdf", bytes}}));
        callCount = counting.calls();
    }
    // Open the folder, look at what is there and what kind it is, open the partial file, two
    // writes, flush, rename.
    ASSERT_EQ(callCount, 8U);

    // Failing any call, including the final rename, must keep "old" at the destination.
    for (std::size_t failAt = 1; failAt <= callCount; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt) + " of " + std::to_string(callCount));
        const TemporaryDirectory folder;
        writeFile(folder / "chart.pdf", "old");
        FailingFileOperations operations{failAt, ENOSPC};
        try {
            VisualizationExportService::writeSafely(operations, bytes, folder / "chart.pdf", {},
                                                    VisualizationExportService::ExistingDestination::replaced);
            ADD_FAILURE() << "the write reported success";
        } catch (const FileOperationError& error) {
            EXPECT_EQ(error.errorNumber(), ENOSPC);
        }
        // The old content is intact and no partial file remains.
        EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.pdf", "old"}}));
    }
}

// The folder refuses the partial file as a folder without write permission does, on purpose, so
// that the superuser, whom no permission stops, sees the refusal too.
TEST(SafeExportWriter, AFolderThatCannotBeWrittenLeavesNoFile)
{
    // A folder that refuses to create the partial file makes the write fail with EACCES and leaves
    // nothing.
    const TemporaryDirectory folder;
    // Opening the folder and looking the name up only read it; the third call makes the partial file.
    RecordingFileOperations recording;
    // A probe write confirms the partial file is the second open, so the call that creates it is
    // the third overall.
    VisualizationExportService::writeSafely(recording, "x", folder / "probe.svg", {});
    ASSERT_EQ(recording.opened.size(), 2u);
    ASSERT_TRUE(recording.opened[1].ends_with(".partial")) << recording.opened[1];
    // The probe's result is removed so the final check expects an empty folder.
    std::filesystem::remove(folder / "probe.svg");

    // Fails the third call, the partial file's creation, as a folder without write permission
    // would.
    FailingFileOperations operations{3, EACCES};
    try {
        VisualizationExportService::writeSafely(operations, "x", folder / "chart.svg", {});
        ADD_FAILURE() << "wrote into a folder that refused it";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.errorNumber(), EACCES);
    }
    // Nothing was created, so no cleanup was needed.
    EXPECT_EQ(filesBelow(folder.path()), FileTree{});
}

} // namespace
} // namespace quillbrae
