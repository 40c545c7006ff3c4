/*
 * Checks ConsolidationExecutor on real temporary folders. Each run goes through executeCopies,
 * which gives the pending records a folder of their own, and results are judged by their labels
 * and by the files left below the target. The fixture writes three sources: a 2.5 MB file, a
 * 10-byte file in a subfolder and an empty file. To force a race, a corrupted write, a
 * cancellation or a failure at each call in turn, the tests swap in SystemFileOperations
 * subclasses that override one call, or FailingFileOperations. A forked child runs a copy under a
 * file-size limit.
 */
#include "FileOperations/ConsolidationExecutor.h"

#include "FailingFileOperations.h"
#include "TemporaryDirectory.h"
#include "TestIDs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stop_token>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using testing::filesBelow;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::testID;
using testing::writeFiles;

using Files = std::map<std::string, std::string>;
using Kind = ConsolidationResult::Outcome::Kind;
using Sources = std::unordered_map<UUID, ConsolidationSource>;

std::vector<std::string> labels(const std::vector<ConsolidationResult>& results)
{
    // Reducing results to their labels lets a whole run be compared as a list of strings.
    std::vector<std::string> found;
    for (const ConsolidationResult& result : results)
        found.push_back(result.outcome.label());
    return found;
}

// Source files bigger than one copy block, so that copies take several reads and writes.
std::string content(char seed, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 31 % 251));
    return bytes;
}

// A run whose intent records go to a folder of their own, out of the trees the test looks at.
std::vector<ConsolidationResult> executeCopies(FileOperations& operations, const std::vector<PlannedCopy>& plan,
                                               const Sources& sources, const std::filesystem::path& destination,
                                               std::stop_token stopToken)
{
    // The records' folder is removed when this returns, after the run is complete.
    const TemporaryDirectory records;
    PendingFileOperations pending{operations, records.path()};
    return ConsolidationExecutor{operations, pending}.execute(plan, sources, destination, std::move(stopToken));
}

class ConsolidationExecutorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sizes cover a copy over several blocks, a single small block and a zero-length copy.
        writeFiles(source.path(), {{"a.pdf", content('a', 2'500'000)}});
        writeFiles(source.path(), {{"inner/b.pdf", content('b', 10)}});
        writeFiles(source.path(), {{"c.pdf", ""}});
    }

    std::filesystem::path library() const { return target.path() / "Library"; }

    Sources sources() const
    {
        // Items 1 to 3 have sources; item 4 deliberately has none.
        return {{testID(1), {source.path(), "a.pdf"}},
                {testID(2), {source.path(), "inner/b.pdf"}},
                {testID(3), {source.path(), "c.pdf"}}};
    }

    TemporaryDirectory source;
    TemporaryDirectory target;
    SystemFileOperations operations;
};

TEST_F(ConsolidationExecutorTest, CopiesVerifiedFilesIntoTheirFoldersAndReportsInPlanOrder)
{
    // Item 4 has no source but is reported as a duplicate, because that check comes before the
    // source lookup.
    const std::vector<PlannedCopy> plan = {
        {testID(2), "Doe – Beta.pdf", "Doe/2020", std::nullopt},
        {testID(1), "Alpha.pdf", std::nullopt, std::nullopt},
        {testID(4), "Alpha.pdf", std::nullopt, testID(1)},
        {testID(3), "Empty.pdf", "Doe", std::nullopt},
    };
    const auto results = executeCopies(operations, plan, sources(), library(), {});
    EXPECT_EQ(results,
              (std::vector<ConsolidationResult>{
                  {testID(2), "Doe – Beta.pdf", "Doe/2020", ConsolidationResult::Outcome::copied()},
                  {testID(1), "Alpha.pdf", std::nullopt, ConsolidationResult::Outcome::copied()},
                  {testID(4), "Alpha.pdf", std::nullopt, ConsolidationResult::Outcome::skippedDuplicate()},
                  {testID(3), "Empty.pdf", "Doe", ConsolidationResult::Outcome::copied()},
              }));
    // Only the three copies appear: no temporary files and no records end up under the target.
    EXPECT_EQ(filesBelow(target.path()),
              (Files{{"Library/Alpha.pdf", readFile(source.path() / "a.pdf")},
                     {"Library/Doe/2020/Doe – Beta.pdf", readFile(source.path() / "inner/b.pdf")},
                     {"Library/Doe/Empty.pdf", ""}}));
}

TEST_F(ConsolidationExecutorTest, AnEmptyPlanStillCreatesTheLibraryFolder)
{
    EXPECT_TRUE(executeCopies(operations, {}, {}, library() / "deep", {}).empty());
    EXPECT_TRUE(std::filesystem::is_directory(library() / "deep"));
}

TEST_F(ConsolidationExecutorTest, FailsAsAWholeWhenTheLibraryFolderCannotBeCreated)
{
    // A plain file named Library blocks the folder, so the whole run throws before any copy.
    writeFiles(target.path(), {{"Library", "a file"}});
    EXPECT_THROW(
        executeCopies(operations, {{testID(1), "Alpha.pdf", std::nullopt, std::nullopt}}, sources(), library(), {}),
        FileOperationError);
    EXPECT_EQ(filesBelow(target.path()), (Files{{"Library", "a file"}}));
}

// One planned copy, with the label its result must carry.
struct RefusalCase {
    PlannedCopy copy;
    std::string_view label;
};

TEST_F(ConsolidationExecutorTest, RefusesEscapesAndNeverTouchesWhatExists)
{
    // Links lead out of both trees: library/link points to an outside folder, and
    // source/linked.pdf points to outside/secret.pdf, which links on to a real file elsewhere.
    // source/linkedFolder is a link to a folder, and pipe.pdf is a FIFO.
    const TemporaryDirectory outside;
    writeFiles(target.path(), {{"Library/Existing.pdf", "kept"}});
    std::filesystem::create_directory_symlink(outside.path(), library() / "link");
    writeFiles(source.path(), {{"ok.pdf", "ok"}});
    std::filesystem::create_symlink(outside.path() / "secret.pdf", source.path() / "linked.pdf");
    std::filesystem::create_directory_symlink(outside.path(), source.path() / "linkedFolder");
    const TemporaryDirectory outsideSource;
    writeFiles(outsideSource.path(), {{"secret.pdf", "secret"}});
    std::filesystem::create_symlink(outsideSource.path() / "secret.pdf", outside.path() / "secret.pdf");
    ASSERT_EQ(::mkfifo((source.path() / "pipe.pdf").c_str(), 0600), 0);

    Sources sources = this->sources();
    sources[testID(10)] = {source.path(), "linked.pdf"};
    sources[testID(11)] = {source.path(), "../outside.pdf"};
    sources[testID(12)] = {source.path(), "linkedFolder/secret.pdf"};
    sources[testID(13)] = {source.path(), "pipe.pdf"};
    sources[testID(14)] = {source.path(), "gone.pdf"};

    const RefusalCase cases[] = {
        {{testID(1), "x.pdf", "..", std::nullopt}, "failed: destination escapes library"},
        {{testID(1), "x.pdf", "a/../..", std::nullopt}, "failed: destination escapes library"},
        {{testID(1), "../x.pdf", std::nullopt, std::nullopt}, "failed: destination escapes library"},
        {{testID(1), "..", std::nullopt, std::nullopt}, "failed: destination escapes library"},
        {{testID(1), "x.pdf", "/tmp", std::nullopt}, "failed: destination escapes library"},
        {{testID(1), "x.pdf", "link", std::nullopt}, "failed: destination escapes library"},
        {{testID(1), "x.pdf", "link/sub", std::nullopt}, "failed: destination escapes library"},
        {{testID(99), "x.pdf", "..", std::nullopt}, "failed: missing source"},
        {{testID(99), "x.pdf", std::nullopt, testID(1)}, "duplicate"},
        {{testID(2), "Existing.pdf", std::nullopt, std::nullopt}, "exists"},
        {{testID(10), "x.pdf", std::nullopt, std::nullopt}, "failed: source escapes source folder"},
        {{testID(11), "x.pdf", std::nullopt, std::nullopt}, "failed: source escapes source folder"},
        {{testID(12), "x.pdf", std::nullopt, std::nullopt}, "failed: source escapes source folder"},
        {{testID(13), "x.pdf", std::nullopt, std::nullopt}, "failed: source is not a regular file"},
        {{testID(14), "x.pdf", std::nullopt, std::nullopt}, "failed: No such file or directory"},
    };
    for (const RefusalCase& c : cases) {
        // Each case runs on its own, so an earlier case cannot take a name that a later one
        // checks.
        const auto results = executeCopies(operations, {c.copy}, sources, library(), {});
        EXPECT_EQ(results.front().outcome.label(), c.label) << c.copy.destinationRelativePath();
    }
    // Nothing was written apart from the file that was already there, and nothing reached the
    // outside folder through a link.
    EXPECT_EQ(filesBelow(target.path()), (Files{{"Library/Existing.pdf", "kept"}}));
    EXPECT_TRUE(filesBelow(outside.path()).empty());
}

TEST_F(ConsolidationExecutorTest, ASecondCopyToTheSameDestinationFindsItTaken)
{
    const std::vector<PlannedCopy> plan = {{testID(1), "Same.pdf", std::nullopt, std::nullopt},
                                           {testID(2), "Same.pdf", std::nullopt, std::nullopt}};
    // The second copy finds Same.pdf in the existence check, before its source is opened.
    EXPECT_EQ(labels(executeCopies(operations, plan, sources(), library(), {})),
              (std::vector<std::string>{"copied", "exists"}));
    EXPECT_EQ(filesBelow(target.path()), (Files{{"Library/Same.pdf", readFile(source.path() / "a.pdf")}}));
}

// The destination is taken while the copy is written: the copy is dropped and the file kept.
TEST_F(ConsolidationExecutorTest, KeepsADestinationCreatedDuringTheCopy)
{
    struct CreatesDestinationFirst final : SystemFileOperations {
        std::filesystem::path library;
        // A.pdf is written just before the real no-replace rename, so that rename meets EEXIST.
        void renameAtNoReplace(int from, const std::string& source, int to, const std::string& destination) override
        {
            if (destination == "A.pdf")
                writeFiles(library, {{destination, "someone else's"}});
            SystemFileOperations::renameAtNoReplace(from, source, to, destination);
        }
    } racing;
    racing.library = library();
    const auto results =
        executeCopies(racing, {{testID(1), "A.pdf", std::nullopt, std::nullopt}}, sources(), library(), {});
    EXPECT_EQ(results.front().outcome.label(), "exists");
    // The other file stays and the temporary is gone.
    EXPECT_EQ(filesBelow(target.path()), (Files{{"Library/A.pdf", "someone else's"}}));
}

TEST_F(ConsolidationExecutorTest, RemovesACopyThatDoesNotMatchItsSource)
{
    // Between file systems the copy goes through a buffer, where this one changes a byte.
    struct CorruptsWrites final : SystemFileOperations {
        std::size_t copyRange(int, off_t, int, std::size_t) override
        {
            // EXDEV forces the buffered path through write.
            throw FileOperationError(FileOperationError::Kind::systemError, EXDEV);
        }
        std::size_t write(int descriptor, std::span<const std::byte> bytes) override
        {
            std::vector<std::byte> changed(bytes.begin(), bytes.end());
            // The lowest bit of the last byte of each block is flipped, so the copy's digest
            // differs from the source's.
            changed.back() ^= std::byte{1};
            return SystemFileOperations::write(descriptor, changed);
        }
    } corrupting;
    const auto results =
        executeCopies(corrupting, {{testID(1), "A.pdf", std::nullopt, std::nullopt}}, sources(), library(), {});
    EXPECT_EQ(results.front().outcome.label(), "failed: verification mismatch");
    EXPECT_TRUE(filesBelow(target.path()).empty());
}

TEST_F(ConsolidationExecutorTest, ACancelledCopyLeavesNothingBehind)
{
    struct StopsWhileCopying final : SystemFileOperations {
        std::stop_source stop;
        std::size_t copyRange(int source, off_t sourceOffset, int destination, std::size_t length) override
        {
            // The stop is requested inside the first block. The executor sees it at its next check
            // and removes the temporary.
            stop.request_stop();
            return SystemFileOperations::copyRange(source, sourceOffset, destination, length);
        }
    } stopping;
    const std::vector<PlannedCopy> plan = {{testID(1), "A.pdf", std::nullopt, std::nullopt},
                                           {testID(2), "B.pdf", std::nullopt, std::nullopt}};
    const auto results = executeCopies(stopping, plan, sources(), library(), stopping.stop.get_token());
    // A is cancelled mid-copy and B before it starts.
    EXPECT_EQ(labels(results), (std::vector<std::string>{"cancelled", "cancelled"}));
    EXPECT_TRUE(filesBelow(target.path()).empty());
}

// Every call of a run fails in turn: the sources stay as they were, and the library holds only
// complete copies under the names their results report, and no temporary file.
TEST_F(ConsolidationExecutorTest, FailingAnyOneCallLeavesOnlyCompleteCopies)
{
    const std::vector<PlannedCopy> plan = {{testID(1), "A.pdf", "Smith", std::nullopt},
                                           {testID(2), "B.pdf", "Smith/2020", std::nullopt},
                                           {testID(3), "C.pdf", std::nullopt, std::nullopt}};
    const Files sourceFiles = filesBelow(source.path());
    std::size_t callCount = 0;
    {
        const TemporaryDirectory library;
        // This run with 0 serves to count how many calls a whole run makes.
        FailingFileOperations counting{0};
        executeCopies(counting, plan, sources(), library.path() / "L", {});
        callCount = counting.calls();
    }
    // The plan must make more calls than it has copies, or failing each call would test little.
    ASSERT_GT(callCount, plan.size());

    // The copy's read-back runs beside the writing, so a run can make a few more calls.
    for (std::size_t failAt = 1; failAt <= callCount + 4; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt) + " of " + std::to_string(callCount));
        const TemporaryDirectory library;
        FailingFileOperations failing{failAt};
        std::vector<ConsolidationResult> results;
        try {
            results = executeCopies(failing, plan, sources(), library.path() / "L", {});
        } catch (const FileOperationError&) {
            EXPECT_TRUE(filesBelow(library.path()).empty());
            continue;
        }
        Files expected;
        // Each copied result must appear at its reported path with its source's bytes; any other
        // result must leave no file.
        for (const ConsolidationResult& result : results) {
            if (result.outcome.kind == Kind::copied)
                expected.emplace(
                    "L/"
                        + PlannedCopy{result.itemID, result.destinationFilename, result.relativeDirectory, {}}
                              .destinationRelativePath(),
                    readFile(source.path() / sources().at(result.itemID).relativePath));
        }
        EXPECT_EQ(filesBelow(library.path()), expected);
        EXPECT_EQ(filesBelow(source.path()), sourceFiles);
    }
}

// The disk fills up halfway through a copy: that copy fails, no partial file stays behind, and
// the run goes on with the next file. A child process runs it under a file-size limit, whose
// signal would end it unless the file operations ignore it (they do, from their making).
TEST_F(ConsolidationExecutorTest, AFullDiskLeavesNoPartialFile)
{
    const std::vector<PlannedCopy> plan = {{testID(1), "Big.pdf", "Smith", std::nullopt},
                                           {testID(2), "Small.pdf", "Smith", std::nullopt}};
    const Sources sources = this->sources();
    const std::filesystem::path library = this->library();
    // The size limit is set only in the child, so the test process keeps its own limits.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit is 1,000,000 bytes, so the 2,500,000-byte Big.pdf fails and the 10-byte
        // Small.pdf fits.
        const rlimit limit{.rlim_cur = 1'000'000, .rlim_max = 1'000'000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SystemFileOperations system;
        const auto results = executeCopies(system, plan, sources, library, {});
        const bool expected = results.size() == 2 && results[0].outcome.label() == "failed: File too large"
            && results[1].outcome.label() == "copied";
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Big.pdf left neither itself nor a temporary behind.
    EXPECT_EQ(filesBelow(target.path()), (Files{{"Library/Smith/Small.pdf", readFile(source.path() / "inner/b.pdf")}}));
}

TEST(ConsolidationResult, LabelsEveryOutcome)
{
    using Outcome = ConsolidationResult::Outcome;
    EXPECT_EQ(Outcome::copied().label(), "copied");
    EXPECT_EQ(Outcome::skippedDuplicate().label(), "duplicate");
    EXPECT_EQ(Outcome::skippedExisting().label(), "exists");
    EXPECT_EQ(Outcome::failed("verification mismatch").label(), "failed: verification mismatch");
    EXPECT_EQ(Outcome::cancelled().label(), "cancelled");
}

TEST(PlannedCopy, DestinationRelativePathJoinsFolderAndName)
{
    EXPECT_EQ((PlannedCopy{testID(1), "a.pdf", "Smith/2020", std::nullopt}.destinationRelativePath()),
              "Smith/2020/a.pdf");
    // Without a folder, the path is just the file name.
    EXPECT_EQ((PlannedCopy{testID(1), "a.pdf", std::nullopt, std::nullopt}.destinationRelativePath()), "a.pdf");
}

} // namespace
} // namespace quillbrae
