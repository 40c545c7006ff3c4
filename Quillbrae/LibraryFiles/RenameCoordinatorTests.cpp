/*
 * Tests the coordinator that renames a batch's accepted documents in place after a naming
 * template, counts a dry run, and undoes the last run from a journal stored on the batch. They
 * also test the report that sums up a run's results. Each test builds a RenameBatch fixture of
 * root folders and files and saves it. It then runs a coordinator task to its end with waitForTask
 * and checks the files on disk with filesOf, the store through a fresh context, and the returned
 * results. File operations are swapped for hooked or counting ones that create a file, refuse
 * store writes or request a stop during a run. Store writes can also be refused from the start to
 * check what is kept when a save breaks off.
 */
#include "LibraryFiles/RenameCoordinator.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Foundation/StoredEntityUUID.h"
#include "Store/ObjectStore.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreChangeNotifier.h"

#include "QStringPrinting.h"
#include "RenameTesting.h"
#include "TaskWaiting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <stop_token>

namespace quillbrae {
namespace {

// The counts of a dry run, without the sample it found.
RenameDryRun countsOf(RenameDryRun dryRun)
{
    // Clearing the sample lets a whole RenameDryRun be compared with three counts; tests that need
    // the sample read it from a second dry run.
    dryRun.sample.reset();
    return dryRun;
}

using testing::CitationFields;
using testing::FileTree;
using testing::HookedFileOperations;
using testing::RenameBatch;

// Every run here uses the author–title–year template, so a planned name reads like "Author – Title
// (Year).ext", with the year left out when its text is not a whole number.
const NamingTemplate kTemplate = NamingTemplate::authorTitleYear;

using testing::deepLearning;
using testing::graphs;
using testing::speech;

// Each result's destination and outcome, sorted.
std::vector<std::string> outcomeLabels(const std::vector<RenameResult>& results)
{
    // A label is the planned path and the outcome's label, for example "<new path>: renamed" for a
    // moved file or "<new path>: exists" for one whose name was taken.
    std::vector<std::string> labels;
    for (const RenameResult& result : results)
        labels.push_back(result.newRelativePath + ": " + result.outcome.label());
    // Within a root the plan follows the documents' random ids.
    std::ranges::sort(labels);
    return labels;
}

// Members are built in declaration order, so fixture and operations exist before the coordinator
// that is given them; moving coordinator above them would hand it objects not yet built.
class RenameCoordinatorTest : public ::testing::Test {
protected:
    RenameBatch fixture;
    SystemFileOperations operations;
    RenameCoordinator coordinator{operations, fixture.pendingFolder()};

    // The batch in the fixture's own context, which may hold unsaved changes; storedBatch instead
    // reads what the store holds.
    BatchEntity& batch() { return fixture.batch(); }
    // The batch as another window reads it from the store.
    std::shared_ptr<BatchEntity> storedBatch(StoreContext& context) { return context.fetchAll<BatchEntity>().at(0); }
};

// Four documents over two roots: one accepted file in each root needs a new name, one is not
// accepted and one already carries its planned name, so only two results come back.
TEST_F(RenameCoordinatorTest, RenamesAcceptedFilesOfEveryRootAndUndoRestoresTreeAndStore)
{
    fixture.addRoot("first");
    fixture.addRoot("second");
    auto inFirst = fixture.addFile(0, "sub/scan 1.pdf", deepLearning);
    // The trailing false marks the document as not accepted; it keeps its name and gets no journal
    // entry.
    auto notAccepted = fixture.addFile(0, "draft.pdf", graphs, false);
    // Already named as the template would name it, so the run leaves it out of both the results
    // and the journal.
    auto named = fixture.addFile(0, "Chen – Speech Models (2019).pdf", speech);
    auto inSecond = fixture.addFile(1, "paper.txt", graphs);
    fixture.context().save();
    // Snapshots of both roots, compared after the undo to show each tree came back whole.
    const FileTree first = fixture.filesOf(0);
    const FileTree second = fixture.filesOf(1);

    const std::vector<RenameResult> results =
        testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));

    EXPECT_EQ(outcomeLabels(results),
              (std::vector<std::string>{"Ortiz – Graph Methods (2020).txt: renamed",
                                        "sub/Smith – Deep Learning (2021).pdf: renamed"}));
    // outcomeLabels sorts, so the raw order is checked on its own: root 0's result comes before
    // root 1's.
    EXPECT_EQ(results[0].itemID, uuidOf(inFirst->id())) << "the roots in ascending order";
    // Each FileTree pair is a path and the file's contents; the contents are the path the file was
    // added under, so a pair shows where a moved file came from and that nothing was overwritten.
    EXPECT_EQ(fixture.filesOf(0),
              (FileTree{{"sub/Smith – Deep Learning (2021).pdf", "sub/scan 1.pdf"},
                        {"draft.pdf", "draft.pdf"},
                        {named->relativePath().toStdString(), named->relativePath().toStdString()}}));
    EXPECT_EQ(fixture.filesOf(1), (FileTree{{"Ortiz – Graph Methods (2020).txt", "paper.txt"}}));
    {
        // A fresh context reads what the store holds, so these checks prove the journal and paths
        // were saved rather than only set in memory.
        auto reader = fixture.app().freshContext();
        const auto stored = storedBatch(*reader);
        const std::optional<RenameJournal> journal = stored->renameJournal();
        ASSERT_TRUE(journal);
        // Each journal entry holds the document's id, its root index, the old path and the new
        // path; the unaccepted and already named documents have no entry.
        EXPECT_EQ(journal->entries,
                  (std::vector<RenameJournal::Entry>{
                      {uuidOf(inFirst->id()), 0, "sub/scan 1.pdf", "sub/Smith – Deep Learning (2021).pdf"},
                      {uuidOf(inSecond->id()), 1, "paper.txt", "Ortiz – Graph Methods (2020).txt"}}));
        std::map<QUuid, QString> paths;
        for (const auto& document : stored->documents())
            paths[document->id()] = document->relativePath();
        // The stored paths of all four documents, the two left alone included, match the tree on
        // disk.
        EXPECT_EQ(paths,
                  (std::map<QUuid, QString>{{inFirst->id(), "sub/Smith – Deep Learning (2021).pdf"},
                                            {notAccepted->id(), "draft.pdf"},
                                            {named->id(), "Chen – Speech Models (2019).pdf"},
                                            {inSecond->id(), "Ortiz – Graph Methods (2020).txt"}}));
    }

    const std::vector<RenameResult> undone =
        testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));

    // Undo results carry the restored old path as their new path, and each counts as renamed.
    EXPECT_EQ(outcomeLabels(undone), (std::vector<std::string>{"paper.txt: renamed", "sub/scan 1.pdf: renamed"}));
    // The undo also goes root by root, root 0 first.
    EXPECT_EQ(undone[0].itemID, uuidOf(inFirst->id()));
    EXPECT_EQ(fixture.filesOf(0), first);
    EXPECT_EQ(fixture.filesOf(1), second);
    auto reader = fixture.app().freshContext();
    const auto stored = storedBatch(*reader);
    // A full undo leaves no journal bytes in the store.
    EXPECT_TRUE(stored->renameJournalData().isEmpty());
    // The fixture's own entities show the old paths too, so the undo updated the context it was
    // given as well as the store.
    EXPECT_EQ(inFirst->relativePath(), "sub/scan 1.pdf");
    EXPECT_EQ(inSecond->relativePath(), "paper.txt");
    EXPECT_TRUE(testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context())).empty())
        << "nothing left to undo";
}

// Five documents of different kinds: one to rename, one already named, one not accepted, one
// without a title, and one in root 4, which the archive lacks.
TEST_F(RenameCoordinatorTest, DryRunCountsWithoutTouchingAnything)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "Chen – Speech Models (2019).pdf", speech);
    fixture.addFile(0, "b.pdf", graphs, false);
    fixture.addFile(0, "c.pdf", {std::nullopt, "Nobody", "2000"}, true);
    // A document of a root the archive does not have is counted all the same.
    fixture.addDocument(4, "elsewhere.pdf", {"Far Away", std::nullopt, std::nullopt});
    fixture.context().save();
    const FileTree before = fixture.filesOf(0);

    // The counts of this mix are compared as one value, and the same three numbers are expected
    // again below once the archive is broken.
    EXPECT_EQ(countsOf(testing::waitForTask(coordinator.renameDryRun(fixture.batchPointer(), kTemplate))),
              (RenameDryRun{2, 1, 2}));
    // A second dry run supplies the sample that countsOf dropped.
    const auto sample = testing::waitForTask(coordinator.renameDryRun(fixture.batchPointer(), kTemplate)).sample;
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->currentRelativePath, "Chen – Speech Models (2019).pdf")
        << "the first accepted document by path, where upper-case letters come first";
    EXPECT_EQ(fixture.filesOf(0), before);
    // The dry run leaves the context without unsaved changes, so it set nothing on any entity.
    EXPECT_FALSE(fixture.context().hasChanges());

    // The archive is replaced in the fixture's context only, without a save, and the counts must
    // stay as they were.
    batch().setSourceBookmarkArchive("not an archive");
    EXPECT_EQ(countsOf(testing::waitForTask(coordinator.renameDryRun(fixture.batchPointer(), kTemplate))),
              (RenameDryRun{2, 1, 2}))
        << "an archive that cannot be read counts as folders that cannot be reached";
}

TEST_F(RenameCoordinatorTest, BatchWithoutAcceptedDocumentsRenamesNothingAndKeepsItsJournal)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning, false);
    fixture.addFile(0, "b.pdf", speech, false);
    // A journal left by an earlier run, with one entry and a default date; a run that renames
    // nothing must not replace it.
    const RenameJournal earlier{{{UUID::random(), 0, "x.pdf", "y.pdf"}}, {}};
    batch().setRenameJournal(earlier);
    fixture.context().save();

    // Both documents are unaccepted, so only the last count is non-zero.
    EXPECT_EQ(countsOf(testing::waitForTask(coordinator.renameDryRun(fixture.batchPointer(), kTemplate))),
              (RenameDryRun{0, 0, 2}));
    const std::vector<RenameResult> results =
        testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));

    EXPECT_TRUE(results.empty());
    // The report built from these results equals the one built from an empty list, and it has no
    // message.
    EXPECT_EQ(RenameRunReport(results), RenameRunReport(std::vector<RenameResult>{}));
    EXPECT_FALSE(RenameRunReport(results).errorMessage);
    EXPECT_EQ(storedBatch(*fixture.app().freshContext())->renameJournal(), earlier);
}

// Names are compared as the user reads them: another file that differs only in letter case or in
// how its accented letters are encoded takes the name, on this case-sensitive file system too.
TEST_F(RenameCoordinatorTest, ANameTakenAsTheUserSeesItIsPassedOver)
{
    // Each case is a file already in the folder, the citation of the document to rename, and the
    // name the plan must fall back to.
    struct Case {
        const char* existing;
        CitationFields fields;
        const char* planned;
    };
    const Case cases[] = {
        {"SMITH – DEEP LEARNING (2021).pdf", deepLearning, "Smith – Deep Learning (2021) (2).pdf"},
        {"smith – deep learning (2021).PDF", deepLearning, "Smith – Deep Learning (2021) (2).pdf"},
        // The existing name holds "e" and a combining acute accent, the proposal a precomposed "é".
        {"Re\xCC\x81nyi – Entropy (1961).pdf", {"Entropy", "R\xC3\xA9nyi", "1961"}, "Rényi – Entropy (1961) (2).pdf"},
    };
    for (const Case& test : cases) {
        // A fresh fixture and coordinator for each case, since each case writes its own clashing
        // file into a new root.
        RenameBatch batchFixture;
        RenameCoordinator caseCoordinator(operations, batchFixture.pendingFolder());
        const auto root = batchFixture.addRoot("papers");
        testing::writeFile(root / test.existing, "someone else's");
        batchFixture.addFile(0, "scan.pdf", test.fields);
        batchFixture.context().save();

        const auto results = testing::waitForTask(
            caseCoordinator.renameInPlace(batchFixture.batchPointer(), kTemplate, batchFixture.context()));

        ASSERT_EQ(results.size(), 1u) << test.existing;
        // The taken name gets " (2)" before the extension instead of replacing the clashing file.
        EXPECT_EQ(results[0].newRelativePath, test.planned) << test.existing;
        // The clashing file keeps its contents.
        EXPECT_EQ(testing::readFile(root / test.existing), "someone else's");
    }
}

TEST_F(RenameCoordinatorTest, YearTextsGiveTheNameAYearOnlyWhenTheyAreWholeNumbers)
{
    // Each pair is a year text and the planned name: a leading "+" still counts as a whole number,
    // while a leading space, a trailing letter or an empty text drop the year and its parentheses.
    const std::pair<const char*, const char*> cases[] = {
        {"2021", "Smith – Deep Learning (2021).pdf"},
        {"+2021", "Smith – Deep Learning (2021).pdf"},
        {" 2021", "Smith – Deep Learning.pdf"},
        {"2021a", "Smith – Deep Learning.pdf"},
        {"", "Smith – Deep Learning.pdf"},
    };
    fixture.addRoot("papers");
    int n = 0;
    for (const auto& [year, expected] : cases) {
        // A new file for each case, numbered by n so every source path is distinct.
        auto document = fixture.addFile(0, "scan" + std::to_string(n++) + ".pdf", {"Deep Learning", "Smith", year});
        const auto results =
            testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));
        ASSERT_EQ(results.size(), 1u) << year;
        EXPECT_EQ(results[0].newRelativePath, expected) << year;
        // Undoing and then excluding the document keep it out of the next pass, so each run's
        // single result belongs to the newest case.
        testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));
        document->setExcludedFromLibrary(true);
    }
}

TEST_F(RenameCoordinatorTest, ACaseOnlyRenameGoesThroughAndIsUndone)
{
    fixture.addRoot("papers");
    auto document = fixture.addFile(0, "smith – deep learning (2021).pdf", deepLearning);
    fixture.context().save();

    const auto results =
        testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));

    EXPECT_EQ(outcomeLabels(results), std::vector<std::string>{"Smith – Deep Learning (2021).pdf: renamed"});
    // Only the letter case changed, yet the file moved: a name that differs from the file's own
    // name only in case does not count as taken.
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"Smith – Deep Learning (2021).pdf", "smith – deep learning (2021).pdf"}}));
    testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));
    // The undo restores the lower-case spelling on disk, and the entity's path follows.
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"smith – deep learning (2021).pdf", "smith – deep learning (2021).pdf"}}));
    EXPECT_EQ(document->relativePath(), "smith – deep learning (2021).pdf");
}

// A file that appears under the planned name after planning, before the move, is kept: the
// rename is reported as a conflict and nothing is recorded for it.
TEST_F(RenameCoordinatorTest, ADestinationCreatedBeforeTheMoveIsKept)
{
    // The hook runs as each file is about to move; createDestination writes a file holding
    // "arrived" at the planned name.
    HookedFileOperations arriving(testing::createDestination);
    RenameCoordinator hooked(arriving, fixture.pendingFolder());
    fixture.addRoot("papers");
    auto document = fixture.addFile(0, "scan.pdf", deepLearning);
    fixture.context().save();

    const auto results =
        testing::waitForTask(hooked.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));

    EXPECT_EQ(outcomeLabels(results), std::vector<std::string>{"Smith – Deep Learning (2021).pdf: exists"});
    // The source stays in place and the arrived file keeps its contents, so the move refused to
    // overwrite.
    EXPECT_EQ(fixture.filesOf(0),
              (FileTree{{"scan.pdf", "scan.pdf"}, {"Smith – Deep Learning (2021).pdf", "arrived"}}));
    // The document's path in the context is unchanged, as no move happened.
    EXPECT_EQ(document->relativePath(), "scan.pdf");
    EXPECT_TRUE(storedBatch(*fixture.app().freshContext())->renameJournalData().isEmpty());
    // One skipped rename gives the conflict sentence alone, with no undo hint since nothing was
    // renamed.
    EXPECT_EQ(RenameRunReport(results).errorMessage,
              "1 file was left unchanged because the proposed name already exists. Nothing was overwritten.");
}

TEST_F(RenameCoordinatorTest, AnUnreachableRootStopsTheWorkThatNeedsItBeforeAnyFileMoves)
{
    // Each case breaks root 1's access in a different way after a run has already renamed files in
    // both roots.
    struct Case {
        const char* name;
        std::function<void(RenameBatch&)> breakRoot;
    };
    const Case cases[] = {
        {"stale bookmark", [](RenameBatch& f) { f.moveRootAway(1); }},
        {"unreadable bookmark",
         [](RenameBatch& f) {
             // The archive keeps root 0's record, but root 1's record is replaced by text that is
             // no bookmark.
             f.batch().setSourceBookmarkArchive(
                 SourceBookmarkArchive::encode({BookmarkRecord::make(QFile::decodeName(f.root(0).c_str())), "junk"}));
         }},
        {"index past the archive",
         [](RenameBatch& f) {
             // Only root 0's record is kept, so index 1 falls past the end of the archive.
             f.batch().setSourceBookmarkArchive(
                 SourceBookmarkArchive::encode({BookmarkRecord::make(QFile::decodeName(f.root(0).c_str()))}));
         }},
    };
    for (const Case& test : cases) {
        RenameBatch f;
        RenameCoordinator caseCoordinator(operations, f.pendingFolder());
        f.addRoot("first");
        f.addRoot("second");
        f.addFile(0, "a.pdf", deepLearning);
        f.addFile(1, "b.pdf", speech);
        f.context().save();
        // A first run renames both files, leaving a two-entry journal for the undo to work from.
        ASSERT_EQ(testing::waitForTask(caseCoordinator.renameInPlace(f.batchPointer(), kTemplate, f.context())).size(),
                  2u);
        const FileTree first = f.filesOf(0);
        // Root 0's tree and the raw journal bytes, to show the failed undo touched neither.
        const QByteArray journal = f.batch().renameJournalData();
        test.breakRoot(f);
        f.context().save();

        // try/catch instead of EXPECT_THROW, so the error's kind and message can be checked;
        // ADD_FAILURE flags an undo that returned normally.
        try {
            testing::waitForTask(caseCoordinator.undoLastRename(f.batchPointer(), f.context()));
            ADD_FAILURE() << test.name << ": the undo went ahead";
        } catch (const RenameError& error) {
            EXPECT_EQ(error.kind(), RenameError::Kind::unreachableSource) << test.name;
            EXPECT_EQ(renameFailureDescription(error),
                      "Quillbrae couldn't reach one of the original folders. Add the folder again, then retry.");
        }
        // Root 0 could be reached, yet its file stays renamed: the undo checks the roots before it
        // moves anything.
        EXPECT_EQ(f.filesOf(0), first) << test.name;
        EXPECT_EQ(storedBatch(*f.app().freshContext())->renameJournalData(), journal) << test.name;

        // A run needs the root only when one of its documents needs a new name.
        f.addDocument(1, "c.pdf", graphs);
        // The new c.pdf in root 1 needs a name, so the run needs the broken root and throws, while
        // root 0's file, already named, is left as it is.
        EXPECT_THROW(testing::waitForTask(caseCoordinator.renameInPlace(f.batchPointer(), kTemplate, f.context())),
                     RenameError)
            << test.name;
        EXPECT_EQ(f.filesOf(0), first) << test.name;
    }
}

TEST_F(RenameCoordinatorTest, ANegativeRootIndexCountsAsUnreachable)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    // A document whose root index is -1, below the first index of the archive.
    fixture.addDocument(-1, "b.pdf", speech);
    fixture.context().save();
    const FileTree before = fixture.filesOf(0);

    // The dry run returns counts instead of throwing, while the run below throws.
    EXPECT_EQ(countsOf(testing::waitForTask(coordinator.renameDryRun(fixture.batchPointer(), kTemplate))),
              (RenameDryRun{2, 0, 0}));
    // The run throws before moving a.pdf, though a.pdf's own root can be reached.
    EXPECT_THROW(testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context())),
                 RenameError);
    EXPECT_EQ(fixture.filesOf(0), before);

    // A journal entry with root -1, set in the context only, makes the undo throw too.
    batch().setRenameJournal(RenameJournal{{{UUID::random(), -1, "b.pdf", "c.pdf"}}, {}});
    EXPECT_THROW(testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context())),
                 RenameError);
}

TEST_F(RenameCoordinatorTest, AnUnreadableArchiveFailsRunAndUndo)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    batch().setSourceBookmarkArchive("not an archive");
    fixture.context().save();

    // Unlike the dry run, which still returns counts past an unreadable archive, a run and an undo
    // throw the archive's own error type.
    EXPECT_THROW(testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context())),
                 SourceBookmarkArchiveError);
    EXPECT_THROW(testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context())),
                 SourceBookmarkArchiveError);
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}}));
}

// An undo record that cannot be read is reported as such, never as an undo that restored nothing,
// and stays as it was.
TEST_F(RenameCoordinatorTest, AnUnreadableUndoRecordIsReportedAndKept)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    // Truncated JSON that cannot be parsed as a journal.
    batch().setRenameJournalData("{\"entries\": [");
    fixture.context().save();

    try {
        testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));
        ADD_FAILURE() << "the undo went ahead";
    } catch (const RenameError& error) {
        EXPECT_EQ(error.kind(), RenameError::Kind::unreadableUndoRecord);
        EXPECT_EQ(renameFailureDescription(error),
                  "Quillbrae couldn't read the record of the last rename, so it can't be undone. Your files keep "
                  "their current names.");
    }
    // The stored bytes stay exactly as they were, so the failed undo rewrote nothing.
    EXPECT_EQ(storedBatch(*fixture.app().freshContext())->renameJournalData(), "{\"entries\": [");
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}}));
}

TEST_F(RenameCoordinatorTest, AnUndoKeepsWhatItCouldNotRestoreUntilTheWayIsFree)
{
    const auto root = fixture.addRoot("papers");
    auto blocked = fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.context().save();
    testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));
    // A copy of the journal, to compare its date with what a partial undo keeps.
    const RenameJournal run = *batch().renameJournal();
    // A new file now holds a.pdf's old name, so a.pdf's undo must not go through.
    testing::writeFile(root / "a.pdf", "a new file under the old name");

    const auto first = testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));

    // b.pdf comes back, while a.pdf's undo is reported as "exists" and nothing is overwritten.
    EXPECT_EQ(outcomeLabels(first), (std::vector<std::string>{"a.pdf: exists", "b.pdf: renamed"}));
    const std::optional<RenameJournal> left = storedBatch(*fixture.app().freshContext())->renameJournal();
    ASSERT_TRUE(left);
    // The left-over journal keeps the run's date and only the blocked entry.
    EXPECT_EQ(left->date, run.date);
    ASSERT_EQ(left->entries.size(), 1u);
    EXPECT_EQ(left->entries[0].itemID, uuidOf(blocked->id()));
    // The blocked document keeps its new path.
    EXPECT_EQ(blocked->relativePath(), "Smith – Deep Learning (2021).pdf");

    // Once the old name is free again, a second undo finishes the remaining entry and the journal
    // is emptied.
    std::filesystem::remove(root / "a.pdf");
    const auto second = testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));

    EXPECT_EQ(outcomeLabels(second), std::vector<std::string>{"a.pdf: renamed"});
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}, {"b.pdf", "b.pdf"}}));
    EXPECT_TRUE(storedBatch(*fixture.app().freshContext())->renameJournalData().isEmpty());
}

// What a partial undo left stays undoable through a later run, which adds its own renames.
TEST_F(RenameCoordinatorTest, ARunAfterAPartialUndoKeepsTheLeftOverEntriesUndoable)
{
    const auto root = fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.context().save();
    testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));
    // Blocking a.pdf's old name leaves its entry in the journal after this undo; the blocker is
    // removed before the next run.
    testing::writeFile(root / "a.pdf", "in the way");
    testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));
    std::filesystem::remove(root / "a.pdf");
    // A document added after the undo gives the next run something new to rename.
    auto later = fixture.addFile(0, "c.pdf", graphs);

    const auto results =
        testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));

    // a.pdf still holds its planned name, so this run renames only b.pdf again and the new c.pdf.
    EXPECT_EQ(outcomeLabels(results),
              (std::vector<std::string>{"Chen – Speech Models (2019).pdf: renamed",
                                        "Ortiz – Graph Methods (2020).pdf: renamed"}));
    // Three entries: the one left over and the two of this run.
    EXPECT_EQ(storedBatch(*fixture.app().freshContext())->renameJournal()->entries.size(), 3u);
    const auto undone = testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));
    // One undo puts all three back, the left-over entry along with the new ones.
    EXPECT_EQ(RenameRunReport(undone).renamed, 3);
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}, {"b.pdf", "b.pdf"}, {"c.pdf", "c.pdf"}}));
    EXPECT_EQ(later->relativePath(), "c.pdf");
    EXPECT_TRUE(batch().renameJournalData().isEmpty());
}

// The record is saved before the first move; a save that then fails after the moves leaves it
// behind, so every renamed file can still be put back.
TEST_F(RenameCoordinatorTest, ASaveThatFailsAfterTheMovesStillLeavesTheUndoRecord)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.context().save();
    // The hook makes the store refuse writes at the first move, after the journal has been saved.
    HookedFileOperations refusing([&](int, const std::string&) { fixture.app().refuseWrites(true); });
    RenameCoordinator hooked(refusing, fixture.pendingFolder());

    // Saving the new paths after the moves fails, so the run throws the store's error.
    EXPECT_THROW(testing::waitForTask(hooked.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context())),
                 ObjectStoreError);

    fixture.app().refuseWrites(false);
    // Both files were moved all the same.
    EXPECT_EQ(fixture.filesOf(0),
              (FileTree{{"Smith – Deep Learning (2021).pdf", "a.pdf"}, {"Chen – Speech Models (2019).pdf", "b.pdf"}}));
    auto reader = fixture.app().freshContext();
    const auto stored = storedBatch(*reader);
    ASSERT_TRUE(stored->renameJournal());
    EXPECT_EQ(stored->renameJournal()->entries.size(), 2u);
    // The undo works from the batch of a fresh context, built from what the store holds, and puts
    // both files back.
    const auto undone = testing::waitForTask(coordinator.undoLastRename(stored, *reader));
    EXPECT_EQ(RenameRunReport(undone).renamed, 2);
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}, {"b.pdf", "b.pdf"}}));
    // The loop can't tell which document is which, so each must hold one of the two original
    // names.
    for (const auto& document : stored->documents())
        EXPECT_TRUE(document->relativePath() == "a.pdf" || document->relativePath() == "b.pdf");
}

TEST_F(RenameCoordinatorTest, ManyNewPathsAreSavedASliceAtATimeWithTheJournalInTheLastSlice)
{
    fixture.addRoot("papers");
    // One more than a slice, so the new paths take two saves: a full slice and a single path.
    const std::size_t count = RenameCoordinator::kPathsPerSave + 1;
    for (std::size_t i = 0; i < count; ++i)
        fixture.addFile(0, "scan " + std::to_string(i) + ".pdf",
                        {QStringLiteral("Paper %1").arg(i), QStringLiteral("Smith"), QStringLiteral("2021")});
    fixture.context().save();
    // Each save of documents, and the entries of the journal stored when it was made.
    using Saved = std::pair<std::size_t, std::size_t>;
    std::vector<Saved> saves;
    // Saves of other entity types are skipped, and at each document save the journal is read back
    // from a fresh context.
    QObject::connect(&fixture.app().store().changeNotifier(), &StoreChangeNotifier::rowsChanged,
                     [&](const SavedRowChanges& changes) {
                         if (changes.entityTypeName != "DocumentEntity")
                             return;
                         const auto journal = storedBatch(*fixture.app().freshContext())->renameJournal();
                         saves.emplace_back(changes.changed.size(), journal ? journal->entries.size() : 0);
                     });

    testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context()));
    // Both slices of the run are saved while the stored journal already lists every rename.
    EXPECT_EQ(saves, (std::vector<Saved>{{count - 1, count}, {1, count}}));
    EXPECT_EQ(fixture.filesOf(0).size(), count);
    for (const auto& document : storedBatch(*fixture.app().freshContext())->documents())
        EXPECT_TRUE(document->relativePath().startsWith("Smith – Paper ")) << document->relativePath().toStdString();

    saves.clear();
    testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));
    // During the undo the full journal stays through the first slice; the last slice stores the
    // emptied journal with the last path, so its count drops to 0.
    EXPECT_EQ(saves, (std::vector<Saved>{{count - 1, count}, {1, 0}}))
        << "the journal still lists every rename until the last slice";
    for (const auto& document : storedBatch(*fixture.app().freshContext())->documents())
        EXPECT_TRUE(document->relativePath().startsWith("scan ")) << document->relativePath().toStdString();
}

TEST_F(RenameCoordinatorTest, ASaveThatFailsBeforeTheMovesMovesNothing)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.context().save();
    // The store refuses writes from the start, so the save that comes before the first move fails.
    fixture.app().refuseWrites(true);

    EXPECT_THROW(testing::waitForTask(coordinator.renameInPlace(fixture.batchPointer(), kTemplate, fixture.context())),
                 ObjectStoreError);

    // No file moved, and once writes are allowed again the store shows no journal.
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}}));
    fixture.app().refuseWrites(false);
    EXPECT_TRUE(storedBatch(*fixture.app().freshContext())->renameJournalData().isEmpty());
}

// A result whose id and paths don't matter; only the outcome feeds the report.
RenameResult resultOf(RenameResult::Outcome outcome)
{
    return {UUID::random(), "old.pdf", "new.pdf", std::move(outcome)};
}

TEST(RenameRunReport, CountsAndWarning)
{
    using Outcome = RenameResult::Outcome;
    struct Case {
        std::vector<Outcome> outcomes;
        std::optional<QString> message;
    };
    // Each case lists outcomes and the expected warning, or none when every file was renamed.
    const Case cases[] = {
        {{Outcome::renamed(), Outcome::renamed(), Outcome::renamed()}, std::nullopt},
        {{Outcome::renamed(), Outcome::skippedExisting(), Outcome::renamed()},
         "1 file was left unchanged because the proposed name already exists. Nothing was overwritten. The 2 "
         "successful renames can be undone."},
        {{Outcome::failed("missing source"), Outcome::failed("Permission denied")},
         "Quillbrae couldn't rename 2 files. The original file couldn't be found."},
        {{Outcome::failed("The disk is full."), Outcome::renamed(), Outcome::skippedExisting(),
          Outcome::skippedExisting()},
         "Quillbrae couldn't rename 1 file. The disk is full. 2 files were left unchanged because the proposed name "
         "already exists. Nothing was overwritten. The 1 successful rename can be undone."},
        {{Outcome::failed("destination escapes source folder")},
         "Quillbrae couldn't rename 1 file. The saved folder access no longer matched the original file. Add the "
         "folder again, then retry."},
        {{Outcome::failed("source escapes source folder")},
         "Quillbrae couldn't rename 1 file. The saved folder access no longer matched the original file. Add the "
         "folder again, then retry."},
    };
    for (const Case& test : cases) {
        std::vector<RenameResult> results;
        for (const Outcome& outcome : test.outcomes)
            results.push_back(resultOf(outcome));
        const RenameRunReport report(results);
        EXPECT_EQ(report.errorMessage, test.message);
        // None of these outcomes is cancelled, so renamed, conflicts and failed add up to all the
        // results.
        EXPECT_EQ(report.renamed + report.conflicts + report.failed, std::int64_t(results.size()));
    }
    const RenameRunReport counted({resultOf(Outcome::renamed()), resultOf(Outcome::skippedExisting()),
                                   resultOf(Outcome::failed("x")), resultOf(Outcome::failed("y"))});
    // failed counts every failure, whatever its text.
    EXPECT_EQ(std::tuple(counted.renamed, counted.conflicts, counted.failed), std::tuple(1, 1, 2));
}

// The real calls, counting how often a folder's names are read.
class NameReadingCount final : public SystemFileOperations {
public:
    // Counts each read, then lets the real file operations answer.
    std::vector<std::string> names(int directory) override
    {
        ++reads;
        return SystemFileOperations::names(directory);
    }

    std::atomic<int> reads = 0;
};

// Checking a new name against the folder once per document made a plan of a large folder
// quadratic: each folder a plan looks into is read once, however many documents it holds.
TEST_F(RenameCoordinatorTest, APlanReadsEachFolderOnce)
{
    NameReadingCount counting;
    RenameCoordinator countingCoordinator(counting, fixture.pendingFolder());
    fixture.addRoot("papers");
    // Forty files at the root and two more in sub, each needing a new name.
    for (int i = 0; i < 40; ++i)
        fixture.addFile(0, "scan " + std::to_string(i) + ".pdf",
                        {QStringLiteral("Paper %1").arg(i), QStringLiteral("Smith"), QStringLiteral("2020")});
    fixture.addFile(0, "sub/one.pdf", deepLearning);
    fixture.addFile(0, "sub/two.pdf", speech);
    fixture.context().save();

    EXPECT_EQ(countsOf(testing::waitForTask(countingCoordinator.renameDryRun(fixture.batchPointer(), kTemplate))),
              (RenameDryRun{42, 0, 0}));
    EXPECT_EQ(counting.reads, 2) << "the root and its subfolder";
}

// A stop while files move leaves the files not yet reached as they are; each file renamed so far
// is recorded and the undo puts it back.
TEST_F(RenameCoordinatorTest, AStoppedRunKeepsWhatMovedUndoable)
{
    // The hook counts moves and requests a stop at the second, while that move is under way.
    std::stop_source stop;
    int moves = 0;
    HookedFileOperations stopping([&](int, const std::string&) {
        if (++moves == 2)
            stop.request_stop();
    });
    RenameCoordinator hooked(stopping, fixture.pendingFolder());
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    fixture.addFile(0, "c.pdf", graphs);
    fixture.context().save();
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;

    // The options pass the stop token and a progress callback that records each (handled, total)
    // pair.
    const auto results = testing::waitForTask(hooked.renameInPlace(
        fixture.batchPointer(), kTemplate, fixture.context(),
        {stop.get_token(), [&](std::int64_t handled, std::int64_t total) { progress.emplace_back(handled, total); }}));
    // Lets any queued events from the task be handled before progress and the store are checked.
    QCoreApplication::processEvents();

    const RenameRunReport report(results);
    EXPECT_EQ(report.renamed, 2) << "the file under way when the stop came is renamed";
    // The third file, never reached, is reported as cancelled.
    EXPECT_EQ(std::ranges::count_if(results,
                                    [](const RenameResult& result) {
                                        return result.outcome.kind == RenameResult::Outcome::Kind::cancelled;
                                    }),
              1);
    EXPECT_FALSE(report.errorMessage) << "a stop is no failure";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<std::int64_t, std::int64_t>{3, 3})) << "every file handled, moved or not";
    const auto stored = storedBatch(*fixture.app().freshContext());
    ASSERT_TRUE(stored->renameJournal());
    // Only the two moved files have journal entries.
    EXPECT_EQ(stored->renameJournal()->entries.size(), 2u);

    const FileTree stopped = fixture.filesOf(0);
    // The undo runs through the unhooked coordinator and puts the two moved files back.
    const auto undone = testing::waitForTask(coordinator.undoLastRename(fixture.batchPointer(), fixture.context()));
    EXPECT_EQ(RenameRunReport(undone).renamed, 2);
    EXPECT_EQ(fixture.filesOf(0), (FileTree{{"a.pdf", "a.pdf"}, {"b.pdf", "b.pdf"}, {"c.pdf", "c.pdf"}}));
    // The tree after the stop differs from the original, so the restore above undid real moves.
    EXPECT_NE(stopped, fixture.filesOf(0));
}

} // namespace
} // namespace quillbrae
