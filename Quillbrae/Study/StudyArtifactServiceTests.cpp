/*
 * Tests extraction end to end against a temporary store and a real folder of generated PDFs, and
 * tests the storage rules against versions inserted by hand. StudyTextExtractionTest builds a
 * batch with one bookmarked folder, "papers", and a document for paper.pdf in it. Each of its
 * tests extracts and then checks the returned text and the stored versions. StudyTextStorageTest
 * creates states extraction never leaves: several current versions, another document's versions,
 * and versions without sections or evidence. Stored state is always read through a fresh context,
 * so only saved changes count. The failure tests check the thrown error's kind and that nothing
 * was stored.
 */
#include "Study/StudyArtifactService.h"

#include "Citation/ExtractionError.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/BookmarkStore.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "PDFFixtureWriter.h"
#include "Platform/JSONReadError.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"
#include "Study/StudyArtifactServiceError.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>

namespace quillbrae {
namespace {

using testing::PDFFixture;

std::string pageText(const DocumentTextArtifact& artifact, std::size_t index)
{
    // Page text is compared without surrounding whitespace and newlines. at() throws if the page
    // does not exist.
    return trimmedWhitespaceAndNewlines(artifact.pages.at(index).text);
}

QString qtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// A batch whose one source folder, "papers", holds paper.pdf, and the document of that file.
class StudyTextExtractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(papers);
        writePaper("Quill feathers, first reading");
        // The archive holds one bookmark, so only source-root index 0 names a folder.
        batch = std::make_shared<BatchEntity>(
            "Batch", SourceBookmarkArchive::encode({BookmarkRecord::make(qtPath(papers))}), QByteArray());
        document = std::make_shared<DocumentEntity>("paper.pdf", "com.adobe.pdf", "pdf", 10, QString(64, 'a'), 0);
        document->setBatch(batch);
        context().insert(batch);
        context().insert(document);
        context().save();
    }

    void writePaper(const std::string& text, const std::string& name = "paper.pdf")
    {
        // Two pages are written, so page 0 carries the given text and page 1 reads "Methods".
        testing::writePDF(PDFFixture{.pages = {{.textLines = {text}}, {.textLines = {"Methods"}}}}, papers / name);
    }

    StoreContext& context() { return store.context(); }

    DocumentTextArtifact extract(const QString& version = "1")
    {
        // failureOf relies on waitForTask passing the task's exception on to the caller.
        return testing::waitForTask(service.extractText(document, version, context()));
    }

    // Every stored version of the document as (number, current), through a fresh context.
    std::vector<std::pair<std::int64_t, bool>> storedVersions()
    {
        // A fresh context sees only what was saved, not changes pending in the service's context.
        auto reader = store.freshContext();
        std::vector<std::pair<std::int64_t, bool>> versions;
        for (const auto& record : reader->fetchAll<DocumentTextArtifactEntity>())
            versions.emplace_back(record->versionNumber(), record->isCurrent());
        return versions;
    }

    template <class Error>
    typename Error::Kind failureOf()
    {
        // Only the expected error type is caught; any other exception escapes and fails the test.
        // If nothing is thrown, a failure is recorded and a value-initialised kind is returned.
        try {
            extract();
        } catch (const Error& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the extraction did not fail as expected";
        return {};
    }

    testing::TemporaryAppStore store;
    std::filesystem::path papers = store.folder() / "papers";
    QSettings settings{qtPath(store.folder() / "settings.ini"), QSettings::IniFormat};
    BookmarkStore bookmarks{settings};
    StudyArtifactService service{bookmarks};
    std::shared_ptr<BatchEntity> batch;
    std::shared_ptr<DocumentEntity> document;
};

TEST_F(StudyTextExtractionTest, TheFirstExtractionIsStoredAsCurrentVersionOne)
{
    const DocumentTextArtifact artifact = extract();

    EXPECT_EQ(pageText(artifact, 0), "Quill feathers, first reading");
    EXPECT_EQ(artifact.sourceHash, SHA256Hasher::hash(testing::readFile(papers / "paper.pdf")));
    // One extraction leaves exactly one version, numbered 1 and current.
    EXPECT_EQ(storedVersions(), (std::vector<std::pair<std::int64_t, bool>>{{1, true}}));
    const auto current = StudyArtifactService::currentArtifact(document->id(), context());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->extractionMethod(), "embeddedText");
    EXPECT_EQ(StudyArtifactService::decodeTextArtifact(*current), artifact);
}

TEST_F(StudyTextExtractionTest, AnUnchangedFileGivesTheStoredTextWithoutExtractingAgain)
{
    extract();
    // Text no extraction of the file could give: it can only come from the store.
    {
        auto editor = store.freshContext();
        auto record = editor->fetchAll<DocumentTextArtifactEntity>().front();
        // Only the pages data is edited, so the hash and version still match, and the next
        // extraction must return this text unchanged.
        record->setPagesData(R"([{"pageNumber":1,"text":"stored, not extracted"}])");
        editor->save();
    }

    const DocumentTextArtifact again = extract();

    ASSERT_EQ(again.pages.size(), 1u);
    EXPECT_EQ(again.pages[0].text, "stored, not extracted");
    EXPECT_EQ(storedVersions(), (std::vector<std::pair<std::int64_t, bool>>{{1, true}}));
}

TEST_F(StudyTextExtractionTest, AChangedFileOrVersionIsStoredAsTheNextCurrentVersion)
{
    extract();
    // Rewriting the file changes its hash, so the current version no longer matches.
    writePaper("Quill feathers, second reading");
    const DocumentTextArtifact changed = extract();
    EXPECT_EQ(pageText(changed, 0), "Quill feathers, second reading");
    EXPECT_EQ(storedVersions(), (std::vector<std::pair<std::int64_t, bool>>{{1, false}, {2, true}}));

    auto reader = store.freshContext();
    const auto records = reader->fetchAll<DocumentTextArtifactEntity>();
    ASSERT_TRUE(records[0]->supersededAt().has_value());
    // The new version is created no earlier than the moment its predecessor was superseded.
    EXPECT_GE(records[1]->createdAt(), *records[0]->supersededAt());
    EXPECT_FALSE(records[1]->supersededAt().has_value());

    // The file is the same but the version text differs, so a third version is stored.
    extract("2");
    EXPECT_EQ(storedVersions(), (std::vector<std::pair<std::int64_t, bool>>{{1, false}, {2, false}, {3, true}}));
}

TEST_F(StudyTextExtractionTest, AStoredVersionThatDoesNotReadBackIsReplaced)
{
    extract();
    {
        auto editor = store.freshContext();
        // "scanned" is no known method, so the version does not read back. It is then treated as
        // absent and replaced, even though its hash and version match.
        editor->fetchAll<DocumentTextArtifactEntity>().front()->setExtractionMethod("scanned");
        editor->save();
    }
    EXPECT_EQ(pageText(extract(), 0), "Quill feathers, first reading");
    EXPECT_EQ(storedVersions(), (std::vector<std::pair<std::int64_t, bool>>{{1, false}, {2, true}}));
}

TEST_F(StudyTextExtractionTest, TheDocumentMustNameOneOfItsBatchFolders)
{
    // With a single bookmark, -1 and 1 both fall outside the archive.
    for (const std::int64_t index : {std::int64_t(-1), std::int64_t(1)}) {
        document->setSourceRootIndex(index);
        EXPECT_EQ(failureOf<StudyArtifactServiceError>(), StudyArtifactServiceError::Kind::invalidSourceRoot) << index;
    }
    // The missing batch is reported before the archive is looked at. The unreadable archive then
    // throws from decoding, before any file is opened.
    document->setBatch(nullptr);
    EXPECT_EQ(failureOf<StudyArtifactServiceError>(), StudyArtifactServiceError::Kind::missingBatch);
    batch->setSourceBookmarkArchive("not an archive");
    document->setBatch(batch);
    EXPECT_THROW(extract(), SourceBookmarkArchiveError);
    EXPECT_TRUE(storedVersions().empty());
}

TEST_F(StudyTextExtractionTest, EscapesFromTheFolderAreRefusedAndNothingIsStored)
{
    testing::writePDF(PDFFixture{.pages = {{.textLines = {"Outside"}}}}, store.folder() / "outside.pdf");
    std::filesystem::create_symlink(store.folder() / "outside.pdf", papers / "link.pdf");
    // A symbolic link, a path through the parent folder, and an empty path are all refused the
    // same way.
    for (const char* relativePath : {"link.pdf", "../outside.pdf", ""}) {
        document->setRelativePath(relativePath);
        EXPECT_EQ(failureOf<StudyArtifactServiceError>(), StudyArtifactServiceError::Kind::sourceOutsideRoot)
            << relativePath;
    }
    EXPECT_TRUE(storedVersions().empty());
}

TEST_F(StudyTextExtractionTest, AStaleBookmarkExtractsNothing)
{
    // The original folder is moved and a new one is made at the same path. The bookmark reports
    // itself stale instead of following the path to the new folder.
    std::filesystem::rename(papers, store.folder() / "moved");
    std::filesystem::create_directories(papers);
    writePaper("Another folder at the same path");
    EXPECT_EQ(failureOf<BookmarkError>(), BookmarkError::Kind::stale);
    EXPECT_TRUE(storedVersions().empty());
}

TEST_F(StudyTextExtractionTest, AFileChosenByItselfIsFoundInTheFolderThatHoldsIt)
{
    // The second bookmark names the file itself, so the scan root becomes the folder that holds
    // it, and "paper.pdf" is found there.
    batch->setSourceBookmarkArchive(SourceBookmarkArchive::encode(
        {BookmarkRecord::make(qtPath(store.folder().path())), BookmarkRecord::make(qtPath(papers / "paper.pdf"))}));
    document->setSourceRootIndex(1);
    EXPECT_EQ(pageText(extract(), 0), "Quill feathers, first reading");
}

TEST_F(StudyTextExtractionTest, AFileThatIsNoPDFFailsAsTheExtractorSays)
{
    // The file is hashed before extraction fails. The extractor's own error reaches the caller
    // unchanged, and no version is stored.
    testing::writeFile(papers / "paper.pdf", "plain text");
    EXPECT_EQ(failureOf<ExtractionError>(), ExtractionError::Kind::unreadable);
    EXPECT_TRUE(storedVersions().empty());
}

// Versions put in place by hand, in states that extraction never leaves behind.
class StudyTextStorageTest : public ::testing::Test {
protected:
    // The artifact has one page, one section and one evidence span. Comparing a decoded version
    // with this value shows that every field survives encoding.
    static DocumentTextArtifact artifact(std::string sourceHash, std::string version = "1")
    {
        return {.sourceHash = std::move(sourceHash),
                .extractorHash = "x",
                .extractionVersion = std::move(version),
                .pages = {{1, "Page one"}},
                .sections = {{"Page 1", {1, 0, 8}}},
                .evidence = {{"Page 1", {1, 0, 8}}}};
    }

    std::shared_ptr<DocumentTextArtifactEntity> addVersion(std::int64_t number, bool isCurrent,
                                                           const std::string& sourceHash, QUuid owner = {})
    {
        // Versions get extractor hash "x", version "1", the method "embeddedText" and no sections
        // or evidence. The owner defaults to the fixture's document.
        auto record = std::make_shared<DocumentTextArtifactEntity>(
            owner.isNull() ? documentID : owner, QString::fromStdString(sourceHash), "x", "1", "embeddedText",
            R"([{"pageNumber":1,"text":"Page one"}])", std::nullopt, std::nullopt, number, isCurrent);
        context().insert(record);
        context().save();
        return record;
    }

    std::vector<std::pair<std::int64_t, bool>> versions(const QUuid& owner)
    {
        std::vector<std::pair<std::int64_t, bool>> result;
        for (const auto& record : store.freshContext()->fetchAll<DocumentTextArtifactEntity>()) {
            if (record->documentID() == owner)
                result.emplace_back(record->versionNumber(), record->isCurrent());
        }
        return result;
    }

    StoreContext& context() { return store.context(); }

    testing::TemporaryAppStore store;
    QUuid documentID = QUuid::createUuid();
};

TEST_F(StudyTextStorageTest, ANewVersionIsNumberedAboveTheHighestAndSupersedesEveryCurrentOne)
{
    addVersion(1, false, "a");
    const auto second = addVersion(2, true, "b");
    addVersion(3, false, "c");
    const QUuid other = QUuid::createUuid();
    addVersion(7, true, "d", other);

    // The highest existing number is 3, so the new version is 4. The other document's version 7 is
    // neither counted nor superseded.
    const auto stored = StudyArtifactService::storeArtifact(artifact("e"), documentID, context());

    EXPECT_EQ(stored->versionNumber(), 4);
    EXPECT_TRUE(second->supersededAt().has_value());
    EXPECT_EQ(versions(documentID),
              (std::vector<std::pair<std::int64_t, bool>>{{1, false}, {2, false}, {3, false}, {4, true}}));
    EXPECT_EQ(versions(other), (std::vector<std::pair<std::int64_t, bool>>{{7, true}})) << "another document's";
}

TEST_F(StudyTextStorageTest, OfTwoCurrentVersionsTheHigherOneIsKeptWhenItMatches)
{
    addVersion(2, true, "a");
    const auto third = addVersion(3, true, "b");

    // Version 3 sorts first, is current and matches "b", so it is kept and returned. Version 2 is
    // superseded and saved, which leaves no pending changes.
    EXPECT_EQ(StudyArtifactService::storeArtifact(artifact("b"), documentID, context()), third);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(versions(documentID), (std::vector<std::pair<std::int64_t, bool>>{{2, false}, {3, true}}));

    // Now 3 is the only current version, so nothing is superseded and nothing is saved.
    EXPECT_EQ(StudyArtifactService::storeArtifact(artifact("b"), documentID, context()), third)
        << "storing the current one again changes nothing";
    EXPECT_EQ(versions(documentID), (std::vector<std::pair<std::int64_t, bool>>{{2, false}, {3, true}}));
}

TEST_F(StudyTextStorageTest, OfTwoCurrentVersionsNeitherIsKeptWhenNeitherMatches)
{
    addVersion(2, true, "a");
    addVersion(3, true, "b");
    // The first current version is 3, holding "b", which does not match "a". Version 2, which does
    // hold "a", is never examined, so version 4 is stored and both older ones are superseded.
    EXPECT_EQ(StudyArtifactService::storeArtifact(artifact("a"), documentID, context())->versionNumber(), 4)
        << "only the first current version is examined";
    EXPECT_EQ(versions(documentID), (std::vector<std::pair<std::int64_t, bool>>{{2, false}, {3, false}, {4, true}}));
}

TEST_F(StudyTextStorageTest, AStoredVersionReadsBackWithWhatItHolds)
{
    const auto stored = StudyArtifactService::storeArtifact(artifact("a"), documentID, context());
    // The artifact is read back through a fresh context, so the comparison covers what was
    // actually saved.
    EXPECT_EQ(
        StudyArtifactService::decodeTextArtifact(*store.freshContext()->fetchAll<DocumentTextArtifactEntity>().front()),
        artifact("a"));
    EXPECT_EQ(stored->extractionMethod(), "embeddedText");
    EXPECT_EQ(stored->pagesData(), R"([{"pageNumber":1,"text":"Page one"}])");

    // addVersion stores no section or evidence data.
    const auto bare = addVersion(9, false, "b");
    const DocumentTextArtifact read = StudyArtifactService::decodeTextArtifact(*bare);
    EXPECT_TRUE(read.sections.empty()) << "absent sections read as none";
    EXPECT_TRUE(read.evidence.empty());
}

TEST_F(StudyTextStorageTest, StoredDataThatIsNoListOfRecordsDoesNotReadBack)
{
    const auto record = addVersion(1, true, "a");
    const struct {
        const char* name;
        std::function<void()> spoil;
        JSONReadError::Kind kind;
    } cases[] = {
        {"an unknown method", [&] { record->setExtractionMethod("scanned"); }, JSONReadError::Kind::invalidValue},
        {"sections that are an object", [&] { record->setSectionsData(R"({"title":"x"})"); },
         JSONReadError::Kind::typeMismatch},
        {"evidence without a span", [&] { record->setEvidenceData(R"([{"label":"x"}])"); },
         JSONReadError::Kind::keyNotFound},
        {"pages that are no JSON", [&] { record->setPagesData("[{"); }, JSONReadError::Kind::malformedJSON},
    };
    for (const auto& c : cases) {
        // Rolling back discards the previous case's unsaved change, so each case spoils a single
        // field of the saved record.
        context().rollback();
        c.spoil();
        try {
            // The decode reads the entity in memory, unsaved spoiling included.
            StudyArtifactService::decodeTextArtifact(*record);
            ADD_FAILURE() << c.name << " was read";
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
    }
}

} // namespace
} // namespace quillbrae
