/*
 * Exercises RegularFile against real files in a fresh TemporaryDirectory for each test or row. It
 * covers prefixes of a file spanning several read blocks and reads of a file whose size changed
 * after opening. It checks that links, FIFOs, folders, missing names and kernel files are refused
 * with the expected kind and errno. It also covers opening a name relative to an open folder and
 * cancelling a read.
 */
#include "Platform/RegularFile.h"

#include "Platform/Cancellation.h"
#include "Platform/RegularFileError.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;

TEST(RegularFile, ReadsAPrefixOfARegularFile)
{
    TemporaryDirectory folder;
    // Three 1 MiB read blocks and five bytes more, so a full read crosses block boundaries and
    // ends in a short block.
    const std::string content(3 * (1 << 20) + 5, 'x');
    testing::writeFile(folder / "big.txt", content);

    const RegularFile file = RegularFile::open(folder / "big.txt");
    EXPECT_EQ(file.byteCount(), content.size());
    EXPECT_EQ(file.readPrefix(10, {}), std::string(10, 'x'));
    EXPECT_EQ(file.readPrefix(content.size() + 100, {}), content);
    // A zero limit never enters the read loop and gives an empty string.
    EXPECT_EQ(file.readPrefix(0, {}), "");
}

// The size at opening sizes the reads, but the bytes read are those the file holds when it is read.
TEST(RegularFile, ReadsAFileThatChangedSizeSinceItWasOpened)
{
    const std::size_t block = 1 << 20;
    // Rows sit on the read rules. Growing by one byte is seen through the extra byte asked for at
    // the opening size: 21 bytes are asked for at offset 0, all 21 arrive, then whole blocks
    // follow. Growing from empty is seen through the single byte asked for at offset 0. A file
    // shrunk from block+3 to 10 answers the first block-sized read with 10 bytes and the next with
    // 0.
    const struct {
        const char* name;
        std::size_t sizeAtOpening;
        std::size_t sizeWhenRead;
    } cases[] = {
        {"grew by a byte", 20, 21}, {"grew by more than a block", 20, 2 * block + 7},
        {"grew from empty", 0, 5},  {"shrank", block + 3, 10},
        {"emptied", 20, 0},
    };
    for (const auto& c : cases) {
        TemporaryDirectory folder;
        testing::writeFile(folder / "file.txt", std::string(c.sizeAtOpening, 'a'));
        const RegularFile file = RegularFile::open(folder / "file.txt");
        std::string content(c.sizeWhenRead, 'b');
        // Markers at an odd stride, cycling through twenty letters, make each block differ, so
        // bytes placed at the wrong offset would not compare equal.
        for (std::size_t index = 0; index < content.size(); index += 4093)
            content[index] = static_cast<char>('c' + index % 20);
        testing::writeFile(folder / "file.txt", content);

        EXPECT_EQ(file.byteCount(), c.sizeAtOpening) << c.name;
        // Four blocks exceed every size in the table, so the whole content must come back; the
        // next read must stop at its limit.
        EXPECT_EQ(file.readPrefix(4 * block, {}), content) << c.name;
        EXPECT_EQ(file.readPrefix(7, {}), content.substr(0, 7)) << c.name;
    }
}

TEST(RegularFile, RefusesWhatIsNotARegularFile)
{
    TemporaryDirectory folder;
    testing::writeFile(folder / "target.txt", "text");
    std::filesystem::create_symlink(folder / "target.txt", folder / "link.txt");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");

    struct Case {
        const char* name;
        RegularFileError::Kind kind;
        int errorNumber;
    };
    // O_NOFOLLOW makes the link fail with ELOOP, and O_NONBLOCK lets the FIFO open without a
    // writer so that the type check can refuse it.
    const Case cases[] = {
        {"link.txt", RegularFileError::Kind::openFailed, ELOOP},
        // Opening does not wait for a writer.
        {"pipe", RegularFileError::Kind::notRegularFile, 0},
        {"folder", RegularFileError::Kind::notRegularFile, 0},
        {"missing.txt", RegularFileError::Kind::openFailed, ENOENT},
    };
    for (const Case& c : cases) {
        try {
            RegularFile::open(folder / c.name);
            ADD_FAILURE() << c.name << " opened";
        } catch (const RegularFileError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(error.errorNumber(), c.errorNumber) << c.name;
        }
    }
}

// The kernel's files report a size that says nothing of what a read gives (/proc/self/pagemap
// reports 0 and never ends), so they are refused however they are reached: by their path, or
// through a folder link on the way that a check of the path's text would miss.
TEST(RegularFile, RefusesTheKernelsOwnFiles)
{
    TemporaryDirectory folder;
    // These paths reach the kernel's files through links whose text does not start with /proc or
    // /sys, so only the file-system check on the descriptor refuses them.
    std::filesystem::create_directory_symlink("/proc/self", folder / "this-process");
    std::filesystem::create_directory_symlink("/sys/kernel", folder / "kernel");
    const std::filesystem::path cases[] = {
        "/proc/self/pagemap",
        "/proc/self/status",
        "/sys/kernel/uevent_seqnum",
        folder / "this-process" / "status",
        folder / "kernel" / "uevent_seqnum",
    };
    for (const auto& path : cases) {
        try {
            RegularFile::open(path);
            ADD_FAILURE() << path << " opened";
        } catch (const RegularFileError& error) {
            EXPECT_EQ(error.kind(), RegularFileError::Kind::kernelFile) << path;
            EXPECT_EQ(error.errorNumber(), 0) << path;
        }
    }
}

TEST(RegularFile, OpensANameInAnOpenFolderWithoutFollowingALink)
{
    TemporaryDirectory folder;
    std::filesystem::create_directory(folder / "inner");
    testing::writeFile(folder / "inner" / "file.txt", "inner text");
    std::filesystem::create_symlink(folder / "inner" / "file.txt", folder / "inner" / "link.txt");
    const int inner = ::open((folder / "inner").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(inner, 0);

    EXPECT_EQ(RegularFile::openAt(inner, "file.txt").readPrefix(100, {}), "inner text");
    try {
        // The link points at a readable file in the same folder, so only O_NOFOLLOW keeps it from
        // opening.
        RegularFile::openAt(inner, "link.txt");
        ADD_FAILURE() << "the link was followed";
    } catch (const RegularFileError& error) {
        EXPECT_EQ(error.kind(), RegularFileError::Kind::openFailed);
        EXPECT_EQ(error.errorNumber(), ELOOP);
    }
    ::close(inner);
}

TEST(RegularFile, StopsReadingWhenCancelled)
{
    TemporaryDirectory folder;
    testing::writeFile(folder / "file.txt", "text");
    const RegularFile file = RegularFile::open(folder / "file.txt");
    std::stop_source stop;
    // The stop is requested before reading, so the check at the top of the first pass throws.
    stop.request_stop();
    EXPECT_THROW(file.readPrefix(100, stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
