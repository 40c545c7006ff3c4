/*
 * Tests RenameExecutor on real temporary directories: each test writes a tree of files, runs a
 * plan with intent records kept in a separate temporary folder, then checks the result labels and
 * the files found below the tree. Faults are injected with FailingFileOperations. A run built with
 * 0 is used first to count the calls a whole run makes, and then each call number is failed in
 * turn. Subclasses of SystemFileOperations that override renameAtNoReplace act at the moment of a
 * move, either taking the destination or requesting a stop. Undo is checked by building a
 * RenameJournal from the renamed results and executing its reverse plan.
 */
#include "FileOperations/RenameExecutor.h"

#include "FileOperations/RenameJournal.h"

#include "FailingFileOperations.h"
#include "TemporaryDirectory.h"
#include "TestIDs.h"

#include <gtest/gtest.h>

#include <map>
#include <stop_token>
#include <string_view>

namespace quillbrae {
namespace {

using testing::filesBelow;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::testID;
using testing::writeFiles;

using Files = std::map<std::string, std::string>;
using RenameKind = RenameResult::Outcome::Kind;

// A tree with nested folders, a case-only rename and a rename into a name a file already has.
struct Scenario {
    // Relative path to file contents; it is written before the run and compared with the tree
    // after an undo.
    Files before;
    std::vector<PlannedRename> plan;
};

// Entry 2 moves b.pdf onto taken.pdf, which exists, so it must be reported as "exists" with both
// files untouched. Entry 4 only changes d to D, which takes the case-only path through a temporary
// name. The rest move to fresh names in the root and in papers/.
Scenario renameScenario()
{
    return {
        .before = {{"a.pdf", "A"},
                   {"taken.pdf", "T"},
                   {"b.pdf", "B"},
                   {"papers/c.pdf", "C"},
                   {"papers/deep/d.pdf", "D"},
                   {"papers/e.pdf", "E"}},
        .plan = {{testID(1), "a.pdf", "Smith – Alpha (2020).pdf"},
                 {testID(2), "b.pdf", "taken.pdf"},
                 {testID(3), "papers/c.pdf", "papers/Doe – Gamma.pdf"},
                 {testID(4), "papers/deep/d.pdf", "papers/deep/D.pdf"},
                 {testID(5), "papers/e.pdf", "papers/Lee – Epsilon.pdf"}},
    };
}

// A run whose intent records go to a folder of their own, out of the trees the test looks at.
std::vector<RenameResult> executeRenames(FileOperations& operations, const std::vector<PlannedRename>& plan,
                                         const std::filesystem::path& root, std::stop_token stopToken)
{
    // The records folder lives only for this call; the results are returned by value, so nothing
    // refers to it afterwards.
    const TemporaryDirectory records;
    PendingFileOperations pending{operations, records.path()};
    return RenameExecutor{operations, pending}.execute(plan, root, std::move(stopToken));
}

// The journal the app records from a run: one entry for every file that was renamed.
RenameJournal journalOf(const std::vector<RenameResult>& results)
{
    RenameJournal journal;
    for (const RenameResult& result : results) {
        // A same-path entry is reported as renamed without a move, so it is left out; undoing it
        // would change nothing. Every entry gets source root 0, because each test uses one root
        // and undoes with reversePlan(0).
        if (result.outcome.kind == RenameKind::renamed && result.oldRelativePath != result.newRelativePath)
            journal.entries.push_back({result.itemID, 0, result.oldRelativePath, result.newRelativePath});
    }
    return journal;
}

TEST(RenameExecutor, RenameThenUndoRestoresEveryName)
{
    const Scenario scenario = renameScenario();
    const TemporaryDirectory tree;
    writeFiles(tree.path(), scenario.before);
    SystemFileOperations operations;
    const TemporaryDirectory records;
    PendingFileOperations pending{operations, records.path()};
    RenameExecutor executor{operations, pending};

    // A default stop token can never be triggered, so every entry is attempted.
    const std::vector<RenameResult> results = executor.execute(scenario.plan, tree.path(), {});
    std::vector<std::string> labels;
    for (const RenameResult& result : results)
        labels.push_back(result.outcome.label());
    EXPECT_EQ(labels, (std::vector<std::string>{"renamed", "exists", "renamed", "renamed", "renamed"}));
    // b.pdf keeps its name and taken.pdf keeps "T": the skipped entry overwrote nothing.
    EXPECT_EQ(filesBelow(tree.path()),
              (Files{{"Smith – Alpha (2020).pdf", "A"},
                     {"taken.pdf", "T"},
                     {"b.pdf", "B"},
                     {"papers/Doe – Gamma.pdf", "C"},
                     {"papers/deep/D.pdf", "D"},
                     {"papers/Lee – Epsilon.pdf", "E"}}));

    // The journal goes through its stored form, as the app keeps it.
    const RenameJournal journal = RenameJournal::decode(journalOf(results).encode());
    // The reverse plan has four entries, one per renamed file. The case-only D.pdf back to d.pdf
    // goes through the temporary name again.
    const std::vector<RenameResult> undone = executor.execute(journal.reversePlan(0), tree.path(), {});
    for (const RenameResult& result : undone)
        EXPECT_EQ(result.outcome, RenameResult::Outcome::renamed()) << result.oldRelativePath;
    EXPECT_EQ(filesBelow(tree.path()), scenario.before);
}

TEST(RenameExecutor, ReportsOneResultPerEntryInPlanOrderWithThePlansFields)
{
    const TemporaryDirectory tree;
    writeFiles(tree.path(), Files{{"a.pdf", "A"}});
    SystemFileOperations operations;
    // The missing source fails without touching the tree. The a.pdf to a.pdf entry is reported
    // renamed although nothing moves. The results carry each entry's ID and paths back unchanged.
    const std::vector<PlannedRename> plan = {{testID(9), "missing.pdf", "x.pdf"}, {testID(3), "a.pdf", "a.pdf"}};
    const std::vector<RenameResult> results = executeRenames(operations, plan, tree.path(), {});
    EXPECT_EQ(results,
              (std::vector<RenameResult>{
                  {testID(9), "missing.pdf", "x.pdf", RenameResult::Outcome::failed("missing source")},
                  {testID(3), "a.pdf", "a.pdf", RenameResult::Outcome::renamed()},
              }));
    // An empty plan yields no results even for a root that does not exist.
    EXPECT_TRUE(executeRenames(operations, {}, tree.path() / "nowhere", {}).empty());
}

// The destination is taken after planning, right before the move: it is kept, and reported.
TEST(RenameExecutor, KeepsADestinationCreatedJustBeforeTheMove)
{
    const TemporaryDirectory tree;
    writeFiles(tree.path(), Files{{"a.pdf", "A"}});
    // The override writes the destination into the root right before delegating, so the no-replace
    // move finds the name taken. The destination string here is "b.pdf", relative to the root
    // folder.
    struct CreatesDestinationFirst final : SystemFileOperations {
        const TemporaryDirectory* tree = nullptr;
        void renameAtNoReplace(int from, const std::string& source, int to, const std::string& destination) override
        {
            writeFiles(tree->path(), {{destination, "someone else's"}});
            SystemFileOperations::renameAtNoReplace(from, source, to, destination);
        }
    } operations;
    operations.tree = &tree;

    const auto results = executeRenames(operations, {{testID(1), "a.pdf", "b.pdf"}}, tree.path(), {});
    EXPECT_EQ(results.front().outcome.label(), "exists");
    // a.pdf stays where it was and the other file's content is intact.
    EXPECT_EQ(filesBelow(tree.path()), (Files{{"a.pdf", "A"}, {"b.pdf", "someone else's"}}));
}

struct EscapeCase {
    std::string_view oldPath;
    std::string_view newPath;
    std::string_view label;
};

// Each case is a one-entry plan. ".." steps out of the root, absolute paths leave it, and "link"
// is a symbolic link to a folder outside. The empty path and "." name the root itself. A missing
// source with an escaping destination reports the destination, not the missing source.
constexpr EscapeCase kEscapeCases[] = {
    {"a.pdf", "../outside.pdf", "failed: destination escapes source folder"},
    {"a.pdf", "sub/../../outside.pdf", "failed: destination escapes source folder"},
    {"a.pdf", "/tmp/outside.pdf", "failed: destination escapes source folder"},
    {"a.pdf", "link/outside.pdf", "failed: destination escapes source folder"},
    {"a.pdf", "", "failed: destination escapes source folder"},
    {"a.pdf", ".", "failed: destination escapes source folder"},
    {"missing.pdf", "../outside.pdf", "failed: destination escapes source folder"},
    {"../secret.pdf", "a2.pdf", "failed: source escapes source folder"},
    {"link/secret.pdf", "stolen.pdf", "failed: source escapes source folder"},
    {"missing.pdf", "sub/b.pdf", "failed: missing source"},
    {"sub/b.pdf", "sub/b.pdf", "renamed"},
};

TEST(RenameExecutor, RefusesSourcesAndDestinationsOutsideTheRoot)
{
    const TemporaryDirectory outside;
    writeFiles(outside.path(), Files{{"secret.pdf", "S"}});
    const TemporaryDirectory tree;
    writeFiles(tree.path(), Files{{"a.pdf", "A"}, {"sub/b.pdf", "B"}});
    // The link points outside the tree, so any path through it must be refused, because components
    // are walked without following links.
    std::filesystem::create_directory_symlink(outside.path(), tree.path() / "link");
    SystemFileOperations operations;
    const TemporaryDirectory records;
    PendingFileOperations pending{operations, records.path()};
    RenameExecutor executor{operations, pending};
    // One executor and one records folder serve every case in turn.
    for (const EscapeCase& c : kEscapeCases) {
        const auto results =
            executor.execute({{testID(1), std::string(c.oldPath), std::string(c.newPath)}}, tree.path(), {});
        EXPECT_EQ(results.front().outcome.label(), c.label) << c.oldPath << " -> " << c.newPath;
    }
    EXPECT_EQ(filesBelow(tree.path()), (Files{{"a.pdf", "A"}, {"sub/b.pdf", "B"}}));
    EXPECT_EQ(filesBelow(outside.path()), (Files{{"secret.pdf", "S"}}));
    // "../outside.pdf" would land next to the tree; nothing may appear there.
    EXPECT_FALSE(std::filesystem::exists(tree.path().parent_path() / "outside.pdf"));
}

TEST(RenameExecutor, CaseOnlyRenameGoesThroughATemporaryNameAndLeavesNoneBehind)
{
    const TemporaryDirectory tree;
    writeFiles(tree.path(), Files{{"paper.pdf", "P"}});
    SystemFileOperations operations;
    const auto results = executeRenames(operations, {{testID(1), "paper.pdf", "Paper.pdf"}}, tree.path(), {});
    EXPECT_EQ(results.front().outcome.label(), "renamed");
    // Only the new spelling remains; no hidden temporary file is left in the folder.
    EXPECT_EQ(filesBelow(tree.path()), (Files{{"Paper.pdf", "P"}}));
}

TEST(RenameExecutor, CaseOnlyRenameOntoAnotherFilesSpellingIsSkipped)
{
    const TemporaryDirectory tree;
    // Two names that differ only in case can exist together only on a case-sensitive volume. There
    // the destination is a different file, so it is kept and the source stays put.
    writeFiles(tree.path(), Files{{"paper.pdf", "mine"}, {"Paper.pdf", "other"}});
    SystemFileOperations operations;
    const auto results = executeRenames(operations, {{testID(1), "paper.pdf", "Paper.pdf"}}, tree.path(), {});
    EXPECT_EQ(results.front().outcome.label(), "exists");
    EXPECT_EQ(filesBelow(tree.path()), (Files{{"paper.pdf", "mine"}, {"Paper.pdf", "other"}}));
}

TEST(RenameExecutor, ACaseOnlyRenameWhoseMoveBackFailsNamesTheTemporaryFileUntilRecoveryPutsItBack)
{
    const Files before = {{"sub/paper.pdf", "mine"}, {"sub/Paper.pdf", "other"}};
    const std::vector<PlannedRename> plan = {{testID(1), "sub/paper.pdf", "sub/Paper.pdf"}};
    // This first run counts the calls of a case-only rename that ends in "exists": move to the
    // temporary name, refused move to sub/Paper.pdf, move back.
    std::size_t callCount = 0;
    {
        const TemporaryDirectory tree;
        writeFiles(tree.path(), before);
        FailingFileOperations counting{0};
        executeRenames(counting, plan, tree.path(), {});
        callCount = counting.calls();
    }
    // The last call removes the intent record; the one before it is the move back to the old name.
    const TemporaryDirectory tree;
    writeFiles(tree.path(), before);
    const TemporaryDirectory records;
    // Fails the call just before the last one, so the file is left under its temporary name.
    FailingFileOperations operations{callCount - 1};
    PendingFileOperations pending{operations, records.path()};
    const auto results = RenameExecutor{operations, pending}.execute(plan, tree.path(), {});
    ASSERT_EQ(results.front().outcome.kind, RenameKind::failed);
    const std::string& message = results.front().outcome.message;
    // The failing call's error text comes first, followed by the relative path the file was left
    // at.
    const std::string prefix = "Input/output error; the file is kept as sub/.quillbrae-rename-";
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    // The temporary path is cut from the end of the message: the folder and prefix plus a
    // 36-character suffix.
    const std::string temporaryPath =
        message.substr(message.size() - std::string("sub/.quillbrae-rename-").size() - 36);
    EXPECT_EQ(filesBelow(tree.path()), (Files{{temporaryPath, "mine"}, {"sub/Paper.pdf", "other"}}));

    SystemFileOperations system;
    // A fresh PendingFileOperations over the same records folder, with working calls, puts the
    // file back as sub/paper.pdf and removes its record.
    EXPECT_EQ(PendingFileOperations(system, records.path()).recover(), 0u);
    EXPECT_EQ(filesBelow(tree.path()), before);
    EXPECT_TRUE(std::filesystem::is_empty(records.path()));
}

// Every call of a run fails in turn: whatever happened, each file is still there exactly once,
// under the name its result reports, nothing was overwritten, and undo brings every name back.
TEST(RenameExecutor, FailingAnyOneCallLosesNoFile)
{
    const Scenario scenario = renameScenario();
    std::size_t callCount = 0;
    {
        const TemporaryDirectory tree;
        writeFiles(tree.path(), scenario.before);
        FailingFileOperations counting{0};
        executeRenames(counting, scenario.plan, tree.path(), {});
        callCount = counting.calls();
    }
    // The counting run must make more calls than there are entries, or failing each call in turn
    // would not reach every entry's moves.
    ASSERT_GT(callCount, scenario.plan.size());

    // Every call number from 1 through the last is failed once, each time in a freshly written
    // tree.
    for (std::size_t failAt = 1; failAt <= callCount; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt) + " of " + std::to_string(callCount));
        const TemporaryDirectory tree;
        writeFiles(tree.path(), scenario.before);
        FailingFileOperations operations{failAt};
        const auto results = executeRenames(operations, scenario.plan, tree.path(), {});
        ASSERT_EQ(results.size(), scenario.plan.size());

        // Applies each renamed result to the starting files. extract fails if the source was
        // already gone, and contains catches a rename onto an existing name. For example, failing
        // a call in entry 3 leaves Smith – Alpha (2020).pdf plus every other file under its old
        // name.
        Files expected = scenario.before;
        for (const RenameResult& result : results) {
            if (result.outcome.kind != RenameKind::renamed)
                continue;
            const auto node = expected.extract(result.oldRelativePath);
            ASSERT_FALSE(node.empty()) << result.oldRelativePath;
            ASSERT_FALSE(expected.contains(result.newRelativePath)) << "overwrote " << result.newRelativePath;
            expected.emplace(result.newRelativePath, node.mapped());
        }
        EXPECT_EQ(filesBelow(tree.path()), expected);

        SystemFileOperations system;
        // The undo runs with working calls and must bring back every original name, whatever the
        // failed run left.
        executeRenames(system, journalOf(results).reversePlan(0), tree.path(), {});
        EXPECT_EQ(filesBelow(tree.path()), scenario.before);
    }
}

TEST(RenameExecutor, ACancelledRunLeavesTheRemainingEntriesAlone)
{
    const TemporaryDirectory tree;
    writeFiles(tree.path(), Files{{"a.pdf", "A"}, {"b.pdf", "B"}});
    struct StopsAfterFirstMove final : SystemFileOperations {
        std::stop_source* stop = nullptr;
        void renameAtNoReplace(int from, const std::string& source, int to, const std::string& destination) override
        {
            SystemFileOperations::renameAtNoReplace(from, source, to, destination);
            // The stop is requested only after the first move has completed, so entry 1 finishes
            // and the check before entry 2 sees the stop.
            stop->request_stop();
        }
    } operations;
    std::stop_source stop;
    operations.stop = &stop;

    const auto results = executeRenames(operations, {{testID(1), "a.pdf", "x.pdf"}, {testID(2), "b.pdf", "y.pdf"}},
                                        tree.path(), stop.get_token());
    EXPECT_EQ(results.at(0).outcome.label(), "renamed");
    EXPECT_EQ(results.at(1).outcome.label(), "cancelled");
    EXPECT_EQ(filesBelow(tree.path()), (Files{{"x.pdf", "A"}, {"b.pdf", "B"}}));
}

TEST(RenameResult, LabelsEveryOutcome)
{
    EXPECT_EQ(RenameResult::Outcome::renamed().label(), "renamed");
    EXPECT_EQ(RenameResult::Outcome::skippedExisting().label(), "exists");
    // A failure's label is "failed: " followed by its message.
    EXPECT_EQ(RenameResult::Outcome::failed("missing source").label(), "failed: missing source");
    EXPECT_EQ(RenameResult::Outcome::cancelled().label(), "cancelled");
}

} // namespace
} // namespace quillbrae
