#include "FileOperations/PendingFileOperations.h"

#include "FileOperations/ConsolidationExecutor.h"
#include "FileOperations/RenameExecutor.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

namespace fs = std::filesystem;
using testing::filesBelow;
using testing::TemporaryDirectory;
using testing::writeFiles;

using Files = std::map<std::string, std::string>;

// What a killed process leaves: its record in force, and the step it had reached.
struct Interrupted {
    enum class Step { beforeFirst, afterFirst, afterSecond } step;
    bool copy; // else a case-only rename
};

struct RecoveryCase {
    std::string_view name;
    Files before; // in the folder "papers" below the root
    Interrupted interrupted;
    std::function<void(const fs::path& papers)> meanwhile; // what happened before the next start
    Files after; // in the root
};

// A record as a killed process leaves it: written, then the process gone with its lock.
struct Fixture {
    TemporaryDirectory root;
    TemporaryDirectory records;
    SystemFileOperations operations;
    PendingFileOperations pending{operations, records.path()};

    FileDescriptor papers() { return operations.openFolder(root / "papers"); }
};

TEST(PendingFileOperations, RecoveryFinishesWhatAKilledProcessLeft)
{
    const std::string temporary = ".quillbrae-rename-00000000-0000-0000-0000-000000000001";
    const auto moveAside = [&](const fs::path& papers) { fs::rename(papers / "paper.pdf", papers / temporary); };
    const RecoveryCase cases[] = {
        {"a rename killed before its first move",
         {{"paper.pdf", "P"}},
         {Interrupted::Step::beforeFirst, false},
         {},
         {{"papers/paper.pdf", "P"}}},
        {"a rename killed with the file aside",
         {{"paper.pdf", "P"}},
         {Interrupted::Step::afterFirst, false},
         {},
         {{"papers/paper.pdf", "P"}}},
        {"a rename killed with the file aside, its name taken since",
         {{"paper.pdf", "P"}},
         {Interrupted::Step::afterFirst, false},
         [](const fs::path& papers) {
             writeFiles(papers, {{"paper.pdf", "new"}, {"paper (2).pdf", "new 2"}});
         },
         {{"papers/paper.pdf", "new"}, {"papers/paper (2).pdf", "new 2"}, {"papers/paper (3).pdf", "P"}}},
        {"a rename killed after its second move",
         {{"paper.pdf", "P"}},
         {Interrupted::Step::afterSecond, false},
         {},
         {{"papers/Paper.pdf", "P"}}},
        {"a copy killed while writing", {}, {Interrupted::Step::afterFirst, true}, {}, {}},
        {"a copy killed after moving into place",
         {},
         {Interrupted::Step::afterSecond, true},
         {},
         {{"papers/Copy.pdf", "C"}}},
        {"a folder removed since",
         {{"paper.pdf", "P"}},
         {Interrupted::Step::afterFirst, false},
         [](const fs::path& papers) { fs::remove_all(papers); },
         {}},
        // The temporary name now in the folder of that name belongs to another folder's story.
        {"a folder replaced since",
         {{"paper.pdf", "P"}},
         {Interrupted::Step::afterFirst, false},
         [&](const fs::path& papers) {
             fs::rename(papers, papers.parent_path() / "moved");
             writeFiles(papers, {{temporary, "not ours"}});
         },
         {{"moved/" + temporary, "P"}, {"papers/" + temporary, "not ours"}}},
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        Fixture fixture;
        writeFiles(fixture.root / "papers", c.before);
        fs::create_directories(fixture.root / "papers");
        {
            const FileDescriptor papers = fixture.papers();
            const std::string name =
                c.interrupted.copy ? ".quillbrae-copy-00000000-0000-0000-0000-000000000002" : temporary;
            const RelativePath path = *RelativePath::parse(c.interrupted.copy ? "papers/Copy.pdf" : "papers/paper.pdf");
            PendingFileOperations::Intent intent = c.interrupted.copy
                ? fixture.pending.intendCopy(fixture.root.path(), path, papers.get(), name)
                : fixture.pending.intendRename(fixture.root.path(), path, papers.get(), name);
            const fs::path folder = fixture.root / "papers";
            if (c.interrupted.step != Interrupted::Step::beforeFirst) {
                if (c.interrupted.copy)
                    writeFiles(folder, {{name, "partial"}});
                else
                    moveAside(folder);
            }
            if (c.interrupted.step == Interrupted::Step::afterSecond) {
                if (c.interrupted.copy)
                    fs::rename(folder / name, folder / "Copy.pdf");
                else
                    fs::rename(folder / name, folder / "Paper.pdf");
            }
            if (c.interrupted.copy && c.interrupted.step == Interrupted::Step::afterSecond)
                writeFiles(folder, {{"Copy.pdf", "C"}});
        } // the intent goes without finish(): its process was killed
        if (c.meanwhile)
            c.meanwhile(fixture.root / "papers");

        EXPECT_EQ(fixture.pending.recover(), 0u);
        EXPECT_EQ(filesBelow(fixture.root.path()), c.after);
        EXPECT_TRUE(fs::is_empty(fixture.records.path()));
    }
}

TEST(PendingFileOperations, RecoveryLeavesARunningOperationAndWhatIsNotARecordAlone)
{
    Fixture fixture;
    writeFiles(fixture.root / "papers", {{"paper.pdf", "P"}});
    writeFiles(fixture.records.path(), {{"notes.txt", "not a record"}});
    const FileDescriptor papers = fixture.papers();
    const std::string temporary = ".quillbrae-rename-00000000-0000-0000-0000-000000000003";
    PendingFileOperations::Intent running = fixture.pending.intendRename(
        fixture.root.path(), *RelativePath::parse("papers/paper.pdf"), papers.get(), temporary);
    fs::rename(fixture.root / "papers/paper.pdf", fixture.root / "papers" / temporary);

    // Another recovery, as another process's would be, finds the record locked.
    SystemFileOperations other;
    EXPECT_EQ(PendingFileOperations(other, fixture.records.path()).recover(), 0u);
    EXPECT_EQ(filesBelow(fixture.root.path()), (Files{{"papers/" + temporary, "P"}}));

    fs::rename(fixture.root / "papers" / temporary, fixture.root / "papers/Paper.pdf");
    running.finish();
    EXPECT_EQ(fixture.pending.recover(), 0u);
    EXPECT_EQ(filesBelow(fixture.records.path()), (Files{{"notes.txt", "not a record"}}));
    EXPECT_EQ(filesBelow(fixture.root.path()), (Files{{"papers/Paper.pdf", "P"}}));
}

TEST(PendingFileOperations, AnUnfinishedRecordIsNotInForce)
{
    Fixture fixture;
    writeFiles(fixture.records.path(), {{"00000000-0000-0000-0000-000000000004.writing", "quillbrae-pending-1"}});
    EXPECT_EQ(fixture.pending.recover(), 0u);
    EXPECT_TRUE(fs::is_empty(fixture.records.path()));
    // Without a records' folder there is nothing to recover.
    EXPECT_EQ(PendingFileOperations(fixture.operations, fixture.records / "never made").recover(), 0u);
}

// The real system calls, except that the process kills itself right after call number `killAfter`
// (counting every kind alike; 0 never), as a user's kill or a crash would end it at that point.
class KillsItself final : public SystemFileOperations {
public:
    explicit KillsItself(std::size_t killAfter) : killAfter_(killAfter) { }

    std::size_t calls() const { return calls_; }

    FileDescriptor openAt(int directory, const std::string& name, int flags, mode_t mode) override
    {
        return counted(SystemFileOperations::openAt(directory, name, flags, mode));
    }
    void renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override
    {
        SystemFileOperations::renameAtNoReplace(fromDirectory, from, toDirectory, to);
        count();
    }
    void linkAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override
    {
        SystemFileOperations::linkAt(fromDirectory, from, toDirectory, to);
        count();
    }
    void unlinkAt(int directory, const std::string& name) override
    {
        SystemFileOperations::unlinkAt(directory, name);
        count();
    }
    void makeDirectoryAt(int directory, const std::string& name, mode_t mode) override
    {
        SystemFileOperations::makeDirectoryAt(directory, name, mode);
        count();
    }
    struct stat statusAt(int directory, const std::string& name) override
    {
        return counted(SystemFileOperations::statusAt(directory, name));
    }
    struct stat status(int descriptor) override { return counted(SystemFileOperations::status(descriptor)); }
    std::size_t readAt(int descriptor, std::span<std::byte> bytes, off_t offset) override
    {
        return counted(SystemFileOperations::readAt(descriptor, bytes, offset));
    }
    std::size_t write(int descriptor, std::span<const std::byte> bytes) override
    {
        return counted(SystemFileOperations::write(descriptor, bytes));
    }
    void sync(int descriptor) override
    {
        SystemFileOperations::sync(descriptor);
        count();
    }
    std::size_t copyRange(int source, off_t sourceOffset, int destination, std::size_t length) override
    {
        return counted(SystemFileOperations::copyRange(source, sourceOffset, destination, length));
    }
    bool lockExclusively(int descriptor, bool wait) override
    {
        return counted(SystemFileOperations::lockExclusively(descriptor, wait));
    }
    std::vector<std::string> names(int directory) override { return counted(SystemFileOperations::names(directory)); }

private:
    void count()
    {
        if (++calls_ == killAfter_)
            ::raise(SIGKILL);
    }
    template <typename Result>
    Result counted(Result result)
    {
        count();
        return result;
    }

    std::size_t killAfter_;
    std::atomic<std::size_t> calls_ = 0;
};

// The user's files: a folder to rename in and one to consolidate from, a library, and the app's
// records, each in a folder of its own.
struct Workspace {
    static constexpr std::size_t paperCount = 24;
    static constexpr std::size_t copyCount = 6;

    TemporaryDirectory top;
    fs::path papers = top / "papers";
    fs::path sources = top / "sources";
    fs::path library = top / "library";
    fs::path records = top / "records";
    Files paperFiles;
    Files sourceFiles;
    std::vector<PlannedRename> renames;
    std::vector<PlannedCopy> copies;
    std::unordered_map<UUID, ConsolidationSource> copySources;

    Workspace()
    {
        for (std::size_t index = 0; index < paperCount; ++index) {
            const std::string name = "paper " + std::to_string(index) + ".pdf";
            paperFiles.emplace(name, "the paper numbered " + std::to_string(index));
            // Every rename is case-only, the kind that passes through a hidden name.
            renames.push_back({UUID::random(), name, "Paper " + std::to_string(index) + ".pdf"});
        }
        for (std::size_t index = 0; index < copyCount; ++index) {
            const std::string name = "source " + std::to_string(index) + ".pdf";
            sourceFiles.emplace(name, std::string(300'000 + index, static_cast<char>('a' + index)));
            const UUID id = UUID::random();
            copies.push_back({id, "Copy " + std::to_string(index) + ".pdf", "Author", std::nullopt});
            copySources.emplace(id, ConsolidationSource{sources, name});
        }
        writeFiles(papers, paperFiles);
        writeFiles(sources, sourceFiles);
    }

    // Both runs, as the app makes them one after the other.
    void run(FileOperations& operations)
    {
        PendingFileOperations pending{operations, records};
        RenameExecutor{operations, pending}.execute(renames, papers, {});
        ConsolidationExecutor{operations, pending}.execute(copies, copySources, library, {});
    }
};

// Runs both in a child that kills itself after call `killAfter` and gives its ending signal, or 0
// when it ended normally. With killAfter 0, gives the number of calls of a whole run instead.
int runInChild(Workspace& workspace, std::size_t killAfter, std::size_t& calls)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        KillsItself operations(killAfter);
        workspace.run(operations);
        const std::size_t made = operations.calls();
        _exit(write(channel[1], &made, sizeof made) == sizeof made ? 0 : 1);
    }
    close(channel[1]);
    if (read(channel[0], &calls, sizeof calls) != sizeof calls)
        calls = 0;
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
}

bool hidden(const std::string& relativePath)
{
    return fs::path(relativePath).filename().string().front() == '.';
}

// A child is killed at a random call of a rename run and a consolidation run, 20 times; then the
// next start recovers. Every file of the user is then under a visible name with its content: a
// paper under its old or its new spelling, a copy complete or not there, nothing hidden left.
TEST(PendingFileOperations, TwentyKillsAtRandomPointsLeaveNoHiddenFile)
{
    std::size_t wholeRun = 0;
    {
        Workspace workspace;
        ASSERT_EQ(runInChild(workspace, 0, wholeRun), 0);
        ASSERT_GT(wholeRun, 0u);
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> killPoint(1, wholeRun);
    std::size_t leftHidden = 0;
    for (int kill = 0; kill < 20; ++kill) {
        const std::size_t killAfter = killPoint(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after call " + std::to_string(killAfter) + " of "
                     + std::to_string(wholeRun));
        Workspace workspace;
        std::size_t calls = 0;
        // The consolidation's hashing threads make a run's number of calls vary a little.
        const int ending = runInChild(workspace, killAfter, calls);
        ASSERT_TRUE(ending == SIGKILL || ending == 0) << ending;

        Files before = filesBelow(workspace.top.path());
        leftHidden += std::count_if(before.begin(), before.end(), [](const auto& file) { return hidden(file.first); });

        // The next start.
        SystemFileOperations system;
        EXPECT_EQ(PendingFileOperations(system, workspace.records).recover(), 0u);

        for (const auto& [name, content] : filesBelow(workspace.papers)) {
            EXPECT_FALSE(hidden(name)) << name;
            const std::string oldName = "p" + name.substr(1);
            ASSERT_TRUE(workspace.paperFiles.contains(oldName)) << name;
            EXPECT_EQ(content, workspace.paperFiles.at(oldName)) << name;
            workspace.paperFiles.erase(oldName);
        }
        EXPECT_TRUE(workspace.paperFiles.empty()) << workspace.paperFiles.size() << " papers lost";
        EXPECT_EQ(filesBelow(workspace.sources), workspace.sourceFiles);
        if (fs::exists(workspace.library)) {
            for (const auto& [name, content] : filesBelow(workspace.library)) {
                EXPECT_FALSE(hidden(name)) << name;
                const std::string number = name.substr(name.find(' ') + 1, 1);
                EXPECT_EQ(content, workspace.sourceFiles.at("source " + number + ".pdf")) << name;
            }
        }
        EXPECT_TRUE(!fs::exists(workspace.records) || fs::is_empty(workspace.records));
    }
    // How often a kill left a hidden file for the recovery to deal with (for the test's log).
    RecordProperty("hiddenFilesRecovered", static_cast<int>(leftHidden));
}

} // namespace
} // namespace quillbrae
