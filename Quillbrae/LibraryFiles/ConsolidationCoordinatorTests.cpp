/*
 * Drives ConsolidationCoordinator against real temporary folders and a real store. A fixture
 * builds a batch of source roots and documents, gives it a library folder bookmark and saves it,
 * then runs consolidate to completion. The tests check the outcome in four places: the copies and
 * citation records on disk, what a fresh store context reads back for each document and for the
 * batch, the returned results, and the ConsolidationRunReport built from them. Further tests cover
 * runs that fail before copying, a record writer that throws, reading items and schemes from
 * stored text, and choosing the library folder through a real file dialog.
 */
#include "LibraryFiles/ConsolidationCoordinator.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/BookmarkStore.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FileDialogFolderChooser.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Foundation/StoredEntityUUID.h"

#include "Platform/JSONReader.h"

#include "QStringPrinting.h"
#include "RenameTesting.h"
#include "TaskWaiting.h"
#include "VisibleFileDialog.h"

#include <QFileDialog>
#include <QSettings>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <stdexcept>

namespace quillbrae {
namespace {

using testing::CitationFields;
using testing::FileTree;
using testing::RenameBatch;

using testing::deepLearning;
using testing::graphs;
using testing::speech;

// Every run here names by author, title and year and files by year, which is why each expected
// path looks like "2021/Smith – Deep Learning (2021).pdf".
const NamingTemplate kTemplate = NamingTemplate::authorTitleYear;
const FolderScheme kByYear = FolderScheme::of(FolderScheme::year);

// A batch over real folders, its library folder and the coordinator that consolidates into it.
struct ConsolidationFixture {
    // Members are built in declaration order: the coordinator is built from `fixture`,
    // `operations` and `defaults`, so it must come after them. Because it is also destroyed first,
    // those references outlive it, as its constructor requires.
    RenameBatch fixture;
    testing::TemporaryDirectory folders;
    std::filesystem::path library = folders / "Library";
    // An INI file inside the temporary folder keeps these tests away from the app's standard
    // settings store, and it is deleted with the folder.
    QSettings defaults{QString::fromStdString((folders / "settings.ini").string()), QSettings::IniFormat};
    SystemFileOperations operations;
    ConsolidationCoordinator coordinator{operations, fixture.pendingFolder(), defaults};

    BatchEntity& batch() { return fixture.batch(); }

    // The batch's library folder, made now so that it has a bookmark.
    void chooseLibrary()
    {
        std::filesystem::create_directories(library);
        // The bookmark is made from the path of the folder just created; decodeName turns the
        // path's bytes into a QString.
        batch().setDestinationBookmarkData(BookmarkRecord::make(QFile::decodeName(library.c_str())));
    }

    std::vector<ConsolidationResult> consolidate(ConsolidationCoordinator::SidecarWriter writer = {})
    {
        // waitForTask blocks until the coroutine ends. It returns the results or lets the run's
        // exception escape, and the failure cases rely on catching that exception.
        return testing::waitForTask(
            coordinator.consolidate(fixture.batchPointer(), kTemplate, kByYear, fixture.context(), std::move(writer)));
    }

    // Each stored document's file name and outcome, by its root and its path there ("0:a.pdf").
    std::map<QString, QString> storedOutcomes()
    {
        std::map<QString, QString> outcomes;
        // A fresh context reads what the run saved, not the objects still in memory in
        // fixture.context(). at(0) relies on the store holding this fixture's single batch.
        auto reader = fixture.app().freshContext();
        for (const auto& document : reader->fetchAll<BatchEntity>().at(0)->documents())
            outcomes[QString::number(document->sourceRootIndex()) + ":" + document->relativePath()] =
                document->consolidatedFilename().value_or("-") + " " + document->consolidationOutcome().value_or("-");
        return outcomes;
    }

    QString storedState() { return fixture.app().freshContext()->fetchAll<BatchEntity>().at(0)->state(); }
};

// Inheriting the fixture lets each test reach `fixture`, `library` and `coordinator` directly.
class ConsolidationCoordinatorTest : public ::testing::Test, protected ConsolidationFixture { };

// The record as JSON, failing when its bytes are not the canonical pretty form of that JSON.
nlohmann::json canonicalRecord(const std::string& bytes)
{
    const nlohmann::json record = parseJSON(bytes);
    // dump(2) indents by two spaces, and nlohmann::json's default object map keeps keys sorted.
    // Equal bytes therefore mean the writer produced exactly this form.
    EXPECT_EQ(bytes, record.dump(2)) << "sorted keys, two-space indent, slashes as they are";
    return record;
}

TEST_F(ConsolidationCoordinatorTest, CopiesAcceptedFilesWithTheirRecordsAndRecordsEveryOutcome)
{
    fixture.addRoot("first");
    fixture.addRoot("second");
    auto paper = fixture.addFile(0, "scans/paper.pdf", deepLearning);
    paper->setExtractedContainer("Journal of Tests");
    paper->setExtractedDOI("10.1000/a/b");
    fixture.addFile(0, "same.pdf", speech);
    // The same bytes as the first root's "same.pdf": one copy for both.
    fixture.addFile(1, "same.pdf", graphs);
    // The fourth argument false leaves this document unaccepted, so the run skips it.
    fixture.addFile(1, "draft.pdf", graphs, false);
    chooseLibrary();
    // Saving first makes the run start from stored state, and fixes the snapshots of the source
    // trees that are compared afterwards.
    fixture.context().save();
    const FileTree first = fixture.filesOf(0);
    const FileTree second = fixture.filesOf(1);

    const std::vector<ConsolidationResult> results = consolidate();

    // One result for each accepted document: the paper and both "same.pdf" files, but not the
    // draft.
    EXPECT_EQ(results.size(), 3u);
    const FileTree copies = testing::filesBelow(library);
    ASSERT_EQ(copies.size(), 4u) << "two copies, two records, nothing else";
    EXPECT_EQ(copies.at("2021/Smith – Deep Learning (2021).pdf"), "scans/paper.pdf");
    const nlohmann::json record = canonicalRecord(copies.at("2021/Smith – Deep Learning (2021).citation.json"));
    EXPECT_EQ(record, parseJSON(R"({"id": "smith2021", "type": "article-journal", "title": "Deep Learning",
        "author": [{"family": "Smith"}], "issued": {"date-parts": [[2021]]},
        "container-title": "Journal of Tests", "DOI": "10.1000/a/b"})"));
    // Which of the two equal files gets copied is not fixed, so the test finds out which planned
    // name exists and derives the expectations for the other file from it.
    const bool chenFirst = copies.contains("2019/Chen – Speech Models (2019).pdf");
    const std::string kept = chenFirst ? "2019/Chen – Speech Models (2019)" : "2020/Ortiz – Graph Methods (2020)";
    EXPECT_EQ(copies.at(kept + ".pdf"), "same.pdf");
    EXPECT_TRUE(copies.contains(kept + ".citation.json"));

    // substr(5) drops the five-character year folder ("2019/" or "2020/") because the stored file
    // name has no folder.
    const QString keptName = QString::fromStdString(kept.substr(5)) + ".pdf";
    const auto outcomes = storedOutcomes();
    EXPECT_EQ(outcomes.at("0:scans/paper.pdf"), "Smith – Deep Learning (2021).pdf copied");
    EXPECT_EQ(outcomes.at("1:draft.pdf"), "- -") << "a document not accepted is not touched";
    EXPECT_EQ(outcomes.at(chenFirst ? "0:same.pdf" : "1:same.pdf"), keptName + " copied");
    EXPECT_EQ(outcomes.at(chenFirst ? "1:same.pdf" : "0:same.pdf"), keptName + " duplicate")
        << "a duplicate carries the name of the copy it shares";
    EXPECT_EQ(storedState(), BatchState::consolidated);
    EXPECT_EQ(fixture.filesOf(0), first) << "the sources are never changed";
    EXPECT_EQ(fixture.filesOf(1), second);
    const ConsolidationRunReport report(results, batch());
    EXPECT_EQ(report.copied, 2);
    EXPECT_EQ(report.duplicates, 1);
    EXPECT_FALSE(report.errorMessage);
}

// A second run finds every copy of the first in place: nothing is written, each document's copy
// is still in the library, so it stays "copied"; a different file under a planned name is kept
// and named in the report.
TEST_F(ConsolidationCoordinatorTest, ASecondRunChangesNothingAndReportsWhatIsInTheLibrary)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    auto other = fixture.addFile(0, "c.pdf", graphs);
    chooseLibrary();
    // A foreign file is placed under c.pdf's planned name before the first run, so c.pdf is not
    // copied on either run.
    testing::writeFiles(library, {{"2020/Ortiz – Graph Methods (2020).pdf", "someone else's paper"}});
    fixture.context().save();

    consolidate();
    const FileTree afterFirst = testing::filesBelow(library);
    const auto outcomesAfterFirst = storedOutcomes();
    // The second run meets both earlier copies in place with the content they were scanned with.
    const std::vector<ConsolidationResult> second = consolidate();

    EXPECT_EQ(testing::filesBelow(library), afterFirst);
    EXPECT_EQ(storedOutcomes(), outcomesAfterFirst);
    EXPECT_EQ(outcomesAfterFirst.at("0:a.pdf"), "Smith – Deep Learning (2021).pdf copied");
    EXPECT_EQ(outcomesAfterFirst.at("0:c.pdf"), "Ortiz – Graph Methods (2020).pdf exists");
    EXPECT_EQ(afterFirst.at("2020/Ortiz – Graph Methods (2020).pdf"), "someone else's paper");
    EXPECT_FALSE(afterFirst.contains("2020/Ortiz – Graph Methods (2020).citation.json"))
        << "no record beside a file that is not this document's copy";
    EXPECT_EQ(storedState(), BatchState::consolidated) << "a taken name does not make the run incomplete";

    const ConsolidationRunReport report(second, batch());
    // On the second run nothing is written, yet both documents whose copies are in place count as
    // copied.
    EXPECT_EQ(report.copied, 2);
    EXPECT_EQ(report.nameTaken, 1);
    ASSERT_TRUE(report.errorMessage);
    EXPECT_TRUE(report.errorMessage->contains(other->displayTitle())) << report.errorMessage->toStdString();
    // The warning names the document that was not copied and begins with the count of such
    // documents.
    EXPECT_TRUE(report.errorMessage->startsWith("1 document wasn't copied")) << report.errorMessage->toStdString();
}

TEST_F(ConsolidationCoordinatorTest, ACopyWhoseRecordIsMissingGetsItBackAndAnExistingRecordIsKept)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    chooseLibrary();
    fixture.context().save();
    consolidate();
    const auto removed = library / "2021" / "Smith – Deep Learning (2021).citation.json";
    const std::string record = testing::readFile(removed);
    // One record is deleted and another is overwritten with user text before the second run.
    std::filesystem::remove(removed);
    const auto edited = library / "2019" / "Chen – Speech Models (2019).citation.json";
    testing::writeFile(edited, "the user's own notes");

    consolidate();

    // The restored record is byte-for-byte the one first written, so the same document must encode
    // to the same bytes each time.
    EXPECT_EQ(testing::readFile(removed), record);
    EXPECT_EQ(testing::readFile(edited), "the user's own notes");
    // A record that is not the coordinator's own does not stop its copy from staying "copied".
    EXPECT_EQ(storedOutcomes().at("0:b.pdf"), "Chen – Speech Models (2019).pdf copied");
}

// Two papers of one title, one as PDF and one as a Word file, each keep a record of their own.
TEST_F(ConsolidationCoordinatorTest, CopiesThatDifferOnlyInExtensionGetRecordsOfTheirOwn)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "talk.pdf", deepLearning);
    auto word = fixture.addFile(0, "talk.docx", deepLearning);
    word->setExtractedContainer("Proceedings");
    chooseLibrary();
    fixture.context().save();

    consolidate();

    const FileTree copies = testing::filesBelow(library);
    // Four files means the two records did not collide on one name even though the copies differ
    // only in extension.
    EXPECT_EQ(copies.size(), 4u);
    std::set<std::string> containers;
    for (const auto& [path, bytes] : copies)
        if (path.ends_with(".citation.json"))
            containers.insert(parseJSON(bytes).value("container-title", "none"));
    EXPECT_EQ(containers, (std::set<std::string>{"Proceedings", "none"}));
}

TEST_F(ConsolidationCoordinatorTest, ABatchWithoutAcceptedDocumentsIsConsolidatedWithNothingToCopy)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning, false);
    chooseLibrary();
    fixture.context().save();

    // With nothing accepted, the run returns no results and writes nothing, yet the batch still
    // becomes consolidated.
    EXPECT_TRUE(consolidate().empty());
    EXPECT_TRUE(testing::filesBelow(library).empty());
    EXPECT_EQ(storedState(), BatchState::consolidated);
}

TEST_F(ConsolidationCoordinatorTest, ARunThatCannotStartCopiesAndRecordsNothing)
{
    struct Case {
        const char* name;
        std::function<void(ConsolidationFixture&)> arrange;
        std::function<void(const std::exception&)> check;
    };
    // Builds a check that the failure is a ConsolidationError of the given kind. ASSERT_NE returns
    // from the lambda before the null pointer is used.
    const auto isConsolidationError = [](ConsolidationError::Kind kind) {
        return [kind](const std::exception& failure) {
            const auto* error = dynamic_cast<const ConsolidationError*>(&failure);
            ASSERT_NE(error, nullptr) << failure.what();
            EXPECT_EQ(error->kind(), kind);
        };
    };
    const Case cases[] = {
        {"no library folder", [](auto& test) { test.batch().setDestinationBookmarkData({}); },
         isConsolidationError(ConsolidationError::Kind::noDestination)},
        {"a source folder moved away", [](auto& test) { test.fixture.moveRootAway(1); },
         isConsolidationError(ConsolidationError::Kind::unreachableSource)},
        {"a document of a root the batch does not have",
         [](auto& test) { test.fixture.addDocument(5, "x.pdf", speech); },
         isConsolidationError(ConsolidationError::Kind::unreachableSource)},
        {"the library folder replaced",
         [](auto& test) {
             // A new, empty folder at the old path is not the bookmarked folder, so resolving the
             // bookmark fails with BookmarkError instead of copying into the wrong place.
             std::filesystem::rename(test.library, test.folders / "Old library");
             std::filesystem::create_directories(test.library);
         },
         [](const std::exception& failure) { EXPECT_NE(dynamic_cast<const BookmarkError*>(&failure), nullptr); }},
        {"an archive that cannot be read", [](auto& test) { test.batch().setSourceBookmarkArchive("not an archive"); },
         [](const std::exception& failure) {
             EXPECT_NE(dynamic_cast<const SourceBookmarkArchiveError*>(&failure), nullptr);
         }},
    };
    for (const Case& test : cases) {
        // Each case gets its own fixture instead of the test's members, so one case's damage
        // cannot leak into the next.
        ConsolidationFixture fresh;
        fresh.fixture.addRoot("first");
        fresh.fixture.addRoot("second");
        fresh.fixture.addFile(0, "a.pdf", deepLearning);
        fresh.fixture.addFile(1, "b.pdf", speech);
        fresh.chooseLibrary();
        // The arrangement runs after the library is chosen and before the save, so the run sees
        // the changed stored state.
        test.arrange(fresh);
        fresh.fixture.context().save();
        try {
            fresh.consolidate();
            ADD_FAILURE() << test.name << ": the run went through";
        } catch (const std::exception& failure) {
            // SCOPED_TRACE labels any failure raised inside check with the case's name.
            SCOPED_TRACE(test.name);
            test.check(failure);
            // Each kind of failure that stops a run must still yield a sentence to show.
            EXPECT_FALSE(consolidationFailureDescription(failure).isEmpty());
        }
        EXPECT_TRUE(testing::filesBelow(fresh.library).empty()) << test.name;
        for (const auto& [path, outcome] : fresh.storedOutcomes())
            EXPECT_EQ(outcome, "- -") << test.name;
        // The batch stays in its first state, as if the run had never started.
        EXPECT_EQ(fresh.storedState(), BatchState::created) << test.name;
    }
}

TEST_F(ConsolidationCoordinatorTest, ARecordThatCannotBeWrittenFailsItsDocumentAndKeepsTheCopy)
{
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", deepLearning);
    fixture.addFile(0, "b.pdf", speech);
    chooseLibrary();
    fixture.context().save();
    int writes = 0;
    // The second record write fails with ENOSPC; the others go through the coordinator's own
    // atomic writer, so the first record does land on disk.
    const auto secondFails = [&](std::span<const std::uint8_t> bytes, const std::filesystem::path& location) {
        if (++writes == 2)
            throw FileOperationError(FileOperationError::Kind::systemError, ENOSPC);
        coordinator.writeSidecarAtomically(bytes, location);
    };

    const std::vector<ConsolidationResult> results = consolidate(secondFails);

    ASSERT_EQ(results.size(), 2u);
    // The test expects results in the order the records were written, so the second result is the
    // one whose record failed.
    const ConsolidationResult& failed = results[1];
    EXPECT_EQ(failed.outcome.label(),
              "failed: Quillbrae copied the file but couldn't write its citation sidecar. No space left on device.");
    const auto failedCopy = library / *failed.relativeDirectory / failed.destinationFilename;
    EXPECT_TRUE(std::filesystem::exists(failedCopy)) << "the copy stays";
    // Three files: both copies and the one record that was written.
    EXPECT_EQ(testing::filesBelow(library).size(), 3u);
    // A single failed document leaves the batch incomplete instead of consolidated.
    EXPECT_EQ(storedState(), BatchState::consolidationIncomplete);
    const ConsolidationRunReport report(results, batch());
    EXPECT_EQ(report.failed, 1);
    ASSERT_TRUE(report.errorMessage);
    EXPECT_TRUE(report.errorMessage->startsWith("Quillbrae couldn't copy 1 document."))
        << report.errorMessage->toStdString();
}

TEST_F(ConsolidationCoordinatorTest, ADocumentBecomesAnItemOfItsStoredFields)
{
    struct Case {
        const char* year;
        std::optional<std::int64_t> value;
    };
    // The year must be the whole stored text: an optional leading sign is accepted, but
    // surrounding spaces, trailing letters, empty text and values beyond the 64-bit range all give
    // no year.
    const Case years[] = {
        {"2021", 2021},          {"+2021", 2021},         {"-44", -44},       {" 2021", std::nullopt},
        {"2021 ", std::nullopt}, {"2021a", std::nullopt}, {"", std::nullopt}, {"99999999999999999999", std::nullopt}};
    fixture.addRoot("papers");
    for (const Case& test : years) {
        // The extension and the original name come only from the last path component, so the dot
        // in "dir.v2" does not count.
        auto document = fixture.addDocument(0, "dir.v2/Report", {" Title ", std::nullopt, test.year});
        const ConsolidationItem item = ConsolidationCoordinator::consolidationItem(*document);
        EXPECT_EQ(item.year, test.value) << test.year;
        EXPECT_EQ(item.title, " Title ") << "the title as stored";
        EXPECT_EQ(item.author, std::nullopt);
        EXPECT_EQ(item.fileExtension, "") << "a dot in a folder name is no extension";
        EXPECT_EQ(item.originalName, "Report");
        // The item is keyed by the document's stored id in UUID form.
        EXPECT_EQ(item.id, uuidOf(document->id()));
    }
    auto withExtension = fixture.addDocument(0, "a/b.tar.gz", speech);
    // Only the last suffix counts: "b.tar.gz" has the extension "gz".
    EXPECT_EQ(ConsolidationCoordinator::consolidationItem(*withExtension).fileExtension, "gz");
}

TEST_F(ConsolidationCoordinatorTest, OnlyTheFourExactSchemeNamesChooseAScheme)
{
    // Matching is exact and case-sensitive: "Author", a leading space and unknown names all fall
    // back to `none`.
    const std::pair<const char*, FolderScheme::Kind> cases[] = {
        {"author", FolderScheme::author},   {"year", FolderScheme::year},   {"authorYear", FolderScheme::authorYear},
        {"journal", FolderScheme::journal}, {"Author", FolderScheme::none}, {"collection", FolderScheme::none},
        {"", FolderScheme::none},           {" year", FolderScheme::none},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(ConsolidationCoordinator::folderScheme(text).kind(), kind) << text;
}

class ChooseConsolidationFolderTest : public ConsolidationCoordinatorTest {
protected:
    // A real file dialog chooser, so the tests can find, fill in and close the panel it shows.
    FileDialogFolderChooser chooser;

    QCoro::Task<bool> choose() { return coordinator.chooseConsolidationFolder(fixture.batchPointer(), chooser); }
    void storeDefault(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        // The key under which the last chosen folder is kept; the test below reads it back through
        // resolveLibraryFolder.
        defaults.setValue("defaultLibraryBookmark", BookmarkRecord::make(QFile::decodeName(folder.c_str())));
    }
    QString batchFolder()
    {
        // Resolves the batch's bookmark through the same settings and turns the result into a
        // local path for comparison.
        return BookmarkStore(defaults).resolveBookmarkData(batch().destinationBookmarkData()).toLocalFile();
    }
};

TEST_F(ChooseConsolidationFolderTest, ABatchKeepsItsOwnFolderElseTakesTheLastOneChosen)
{
    chooseLibrary();
    const QByteArray own = batch().destinationBookmarkData();
    storeDefault(folders / "Default");
    // The batch already has a usable folder of its own, so the stored default is ignored and the
    // bookmark bytes stay the same.
    EXPECT_TRUE(QCoro::waitFor(choose()));
    EXPECT_EQ(batch().destinationBookmarkData(), own);

    batch().setDestinationBookmarkData({});
    EXPECT_TRUE(QCoro::waitFor(choose()));
    EXPECT_EQ(batchFolder(), QFile::decodeName((folders / "Default").c_str()));
    // Falling back to the last chosen folder needs no dialog.
    EXPECT_EQ(testing::visibleFileDialog(), nullptr) << "no panel was needed";
}

// A library folder that was moved or replaced would make every run fail; its bookmark is given up
// and the folder asked for again.
TEST_F(ChooseConsolidationFolderTest, AFolderThatWentStaleIsAskedForAgain)
{
    chooseLibrary();
    // Moving the library away leaves the batch's bookmark stale.
    std::filesystem::rename(library, folders / "Moved");
    std::filesystem::create_directories(folders / "Chosen");

    // The task is started but not yet awaited: it waits on the dialog, and the test answers the
    // dialog before waiting for the result.
    auto choosing = choose();
    QFileDialog* dialog = testing::visibleFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Use This Folder");
    EXPECT_EQ(dialog->windowTitle(), "Quillbrae copies organized documents here. You can change it later.");
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly)) << "new folders can be made";
    dialog->setDirectory(QFile::decodeName(folders.path().c_str()));
    // Picks "Chosen" inside the temporary folder; accepting hands that folder to the waiting task.
    dialog->selectFile(QFile::decodeName((folders / "Chosen").c_str()));
    static_cast<QDialog*>(dialog)->accept();

    EXPECT_TRUE(QCoro::waitFor(choosing));
    EXPECT_EQ(batchFolder(), QFile::decodeName((folders / "Chosen").c_str()));
    // The newly picked folder becomes both the batch's folder and the stored last choice.
    EXPECT_EQ(BookmarkStore(defaults).resolveLibraryFolder()->url.toLocalFile(), batchFolder())
        << "kept as the last folder chosen";
}

TEST_F(ChooseConsolidationFolderTest, ACancelledPanelLeavesTheBatchWithoutFolder)
{
    storeDefault(folders / "Default");
    // The stored bookmark now points at a folder that no longer exists, so it must not count as a
    // library folder.
    std::filesystem::remove(folders / "Default");

    auto choosing = choose();
    QFileDialog* dialog = testing::visibleFileDialog();
    ASSERT_NE(dialog, nullptr) << "a stored folder that is gone is no library folder";
    // Cancelling the panel ends the task with false.
    dialog->reject();

    EXPECT_FALSE(QCoro::waitFor(choosing));
    // The batch gets no bookmark, and nothing takes the place of the missing default.
    EXPECT_TRUE(batch().destinationBookmarkData().isEmpty());
}

} // namespace
} // namespace quillbrae
