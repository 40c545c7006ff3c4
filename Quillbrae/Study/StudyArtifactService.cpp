/*
 * Extracts a document's PDF text into numbered stored versions, reuses a matching current version,
 * and turns selected spans into bounded excerpts for a local or hosted digest producer.
 * extractText resolves the batch's folder bookmark and keeps access to that folder through a
 * FolderAccess until its suspensions end. It hashes and extracts the file off the main thread,
 * then hands a new result to storeArtifact. storeArtifact and currentArtifact share the ordering
 * of versionsOf (highest number, then latest), so "current" means the first current record in that
 * order. readBack turns a failure to decode into absence, so that a broken stored version is
 * replaced rather than returned.
 */
#include "Study/StudyArtifactService.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/BookmarkStore.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/OffMainThread.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Inventory/FolderInventory.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"
#include "Study/StudyArtifactServiceError.h"
#include "Study/StudySourceLocator.h"
#include "Study/StudySynthesisAuthorizationError.h"
#include "Study/StudySynthesisExecutionError.h"
#include "Synthesis/PDFStudyArtifactExtractor.h"

#include <QDateTime>

#include <algorithm>

namespace quillbrae {
namespace {

// Access to a source folder, held for as long as the work in it lasts, suspensions included.
class FolderAccess {
public:
    // started_ records whether startAccessing actually began access, so the destructor stops only
    // access it started. The path is kept because stopAccessing is called with the same path.
    explicit FolderAccess(QString path) : path_(std::move(path)), started_(BookmarkRecord::startAccessing(path_)) { }
    ~FolderAccess()
    {
        if (started_)
            BookmarkRecord::stopAccessing(path_);
    }
    // Copying is deleted because each copy would stop the same access once, ending it while the
    // other copy still relies on it.
    FolderAccess(const FolderAccess&) = delete;
    FolderAccess& operator=(const FolderAccess&) = delete;

private:
    QString path_;
    bool started_;
};

// The extractor fingerprint and the method take no part: they follow from the version.
bool matches(const DocumentTextArtifactEntity& record, const QString& sourceHash, const QString& extractionVersion)
{
    // Both are exact string comparisons. A single changed byte in the file changes the hash, and
    // any different version text fails the match, so either change makes the stored version stale.
    return record.sourceHash() == sourceHash && record.extractionVersion() == extractionVersion;
}

template <class Record>
std::vector<Record> decodeRecords(const QByteArray& bytes)
{
    // A top-level value that is not an array throws typeMismatch with an empty path. Each element
    // is read under a path such as "[2]", so an error inside the third record names that index.
    const nlohmann::json value = parseJSONWithUniqueKeys(std::string_view(bytes.constData(), bytes.size()));
    if (!value.is_array())
        throw JSONReadError(JSONReadError::Kind::typeMismatch, "");
    std::vector<Record> records;
    records.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index)
        records.push_back(Record::fromJSON(JSONReader(value[index], "[" + std::to_string(index) + "]")));
    return records;
}

template <class Record>
QByteArray encodeRecords(const std::vector<Record>& records)
{
    // ordered_json keeps each object's keys in the order the records write them, so the stored
    // bytes come out as, for example, [{"pageNumber":1,"text":"Page one"}].
    return QByteArray::fromStdString(encodeJSON(nlohmann::ordered_json(records)));
}

// A stored version whose data cannot be read back counts as absent, so that extracting again
// replaces it instead of failing on it for good.
std::optional<DocumentTextArtifact> readBack(const DocumentTextArtifactEntity& record)
{
    // Only read and store errors are turned into absence; any other exception still reaches the
    // caller.
    try {
        return StudyArtifactService::decodeTextArtifact(record);
    } catch (const JSONReadError&) {
        return std::nullopt;
    } catch (const ObjectStoreError&) {
        return std::nullopt;
    }
}

// Every version of the document, the highest number first and, among equal numbers, the latest.
std::vector<std::shared_ptr<DocumentTextArtifactEntity>> versionsOf(const QUuid& documentID, StoreContext& context)
{
    // Every artifact record in the store is fetched and then filtered in memory, so the cost grows
    // with the whole store, not with this document's versions.
    std::vector<std::shared_ptr<DocumentTextArtifactEntity>> versions = context.fetchAll<DocumentTextArtifactEntity>();
    std::erase_if(versions, [&](const auto& record) { return record->documentID() != documentID; });
    // The sort is stable, so records equal in both number and creation time keep their fetch
    // order. For example, current versions numbered 2 and 3 sort as 3 then 2.
    std::ranges::stable_sort(versions, [](const auto& lhs, const auto& rhs) {
        if (lhs->versionNumber() != rhs->versionNumber())
            return lhs->versionNumber() > rhs->versionNumber();
        return lhs->createdAt() > rhs->createdAt();
    });
    return versions;
}

} // namespace

StudyArtifactService::StudyArtifactService(const BookmarkStore& bookmarks) : bookmarks_(bookmarks)
{
}

QCoro::Task<DocumentTextArtifact> StudyArtifactService::extractText(std::shared_ptr<DocumentEntity> document,
                                                                    QString extractionVersion,
                                                                    StoreContext& context) const
{
    const std::shared_ptr<BatchEntity> batch = document->batch();
    // This check comes first, so a document without a batch fails before any archive is decoded or
    // any file is touched.
    if (!batch)
        throw StudyArtifactServiceError(StudyArtifactServiceError::Kind::missingBatch);
    const QList<QByteArray> bookmarks = SourceBookmarkArchive::decode(batch->sourceBookmarkArchive());
    const std::int64_t rootIndex = document->sourceRootIndex();
    // The index must lie in [0, bookmarks.size()). With a single bookmark, both -1 and 1 are
    // refused.
    if (rootIndex < 0 || rootIndex >= bookmarks.size())
        throw StudyArtifactServiceError(StudyArtifactServiceError::Kind::invalidSourceRoot);
    // The bookmark is resolved before folder access begins. A bookmark that fails to resolve
    // throws here, before anything is read or stored.
    const QString rootPath = bookmarks_.resolveBookmarkData(bookmarks[rootIndex]).toLocalFile();

    // The access object lives in the coroutine frame, so it stays open across both co_awaits. It
    // is released when the coroutine returns or throws.
    const FolderAccess access(rootPath);
    // Relative paths lie below the folder the scan walked, which for a file chosen by itself is
    // the folder that holds it.
    const auto file = std::make_shared<const RegularFile>(
        StudySourceLocator::open(FolderInventory::scanRoot(rootPath.toStdString()), document->relativePath()));
    // The lambda captures the shared file by value, so the work off the thread holds the
    // descriptor itself. Extraction later reads the same descriptor, so the hash describes the
    // bytes that are parsed.
    auto hash = [file] { return SHA256Hasher::hashFile(file->descriptor(), {}); };
    auto hashing = offMainThread(std::move(hash));
    const QString sourceHash = QString::fromStdString(co_await hashing);

    // Reuse needs three things: the first current version, its hash and version matching, and a
    // full decode. Anything less falls through to a fresh extraction.
    if (const auto current = currentArtifact(document->id(), context);
        current && matches(*current, sourceHash, extractionVersion)) {
        if (std::optional<DocumentTextArtifact> stored = readBack(*current))
            co_return std::move(*stored);
    }

    // Extraction is bounded by the class limits: at most 10,000 pages, each cut to 1,000,000
    // characters.
    const PDFStudyArtifactExtractor extractor(extractionVersion.toStdString(),
                                              {maximumPages, maximumCharactersPerPage});
    auto extract = [file, extractor] { return extractor.extract(*file, {}); };
    auto extracting = offMainThread(std::move(extract));
    DocumentTextArtifact artifact = co_await extracting;
    // If a current version matched here but did not read back, storeArtifact's own readBack fails
    // too, so it stores a new version instead of keeping the broken one.
    storeArtifact(artifact, document->id(), context);
    co_return artifact;
}

std::shared_ptr<DocumentTextArtifactEntity> StudyArtifactService::storeArtifact(const DocumentTextArtifact& artifact,
                                                                                const QUuid& documentID,
                                                                                StoreContext& context)
{
    const QString sourceHash = QString::fromStdString(artifact.sourceHash);
    const QString extractionVersion = QString::fromStdString(artifact.extractionVersion);
    const auto versions = versionsOf(documentID, context);

    // Only the first current version is examined; any other current one is superseded either way.
    const auto firstCurrent = std::ranges::find_if(versions, &DocumentTextArtifactEntity::isCurrent);
    if (firstCurrent != versions.end() && matches(**firstCurrent, sourceHash, extractionVersion)
        && readBack(**firstCurrent)) {
        const QDateTime moment = QDateTime::currentDateTimeUtc();
        // supersede is called before the ||, so every other record is superseded even after one
        // has reported a change. save runs only if some call returned true.
        bool supersededOther = false;
        for (const auto& record : versions) {
            if (record != *firstCurrent)
                supersededOther = record->supersede(moment) || supersededOther;
        }
        if (supersededOther)
            context.save();
        // The existing entity is returned, and the artifact passed in is not stored. When nothing
        // was superseded, the context is left without changes.
        return *firstCurrent;
    }

    // Encoded before anything changes, so that a failure leaves the context as it was.
    QByteArray pages = encodeRecords(artifact.pages);
    QByteArray sections = encodeRecords(artifact.sections);
    QByteArray evidence = encodeRecords(artifact.evidence);
    const QDateTime moment = QDateTime::currentDateTimeUtc();
    // Starting from 0 makes the first version number 1. Existing versions 1, 2 and 3 give 4;
    // another document's version 7 is never counted, because versionsOf filtered it out.
    std::int64_t highest = 0;
    for (const auto& record : versions) {
        // Every version of this document is superseded, current or not, at the same moment. That
        // moment is taken before the new record is created.
        record->supersede(moment);
        highest = std::max(highest, record->versionNumber());
    }
    auto record = std::make_shared<DocumentTextArtifactEntity>(
        documentID, sourceHash, QString::fromStdString(artifact.extractorHash), extractionVersion,
        QString::fromUtf8(rawValue(artifact.extractionMethod)), std::move(pages), std::move(sections),
        std::move(evidence), highest + 1, /*isCurrent=*/true);
    context.insert(record);
    // The new record is saved together with the supersessions, in one save.
    context.save();
    return record;
}

std::shared_ptr<DocumentTextArtifactEntity> StudyArtifactService::currentArtifact(const QUuid& documentID,
                                                                                  StoreContext& context)
{
    const auto versions = versionsOf(documentID, context);
    const auto current = std::ranges::find_if(versions, &DocumentTextArtifactEntity::isCurrent);
    // This is null when the document has no current version, for example before its first
    // extraction.
    return current == versions.end() ? nullptr : *current;
}

DocumentTextArtifact StudyArtifactService::decodeTextArtifact(const DocumentTextArtifactEntity& record)
{
    // Pages are required. An unknown method such as "scanned" throws invalidValue at
    // "extractionMethod" before any data is decoded.
    DocumentTextArtifact artifact{.sourceHash = record.sourceHash().toStdString(),
                                  .extractorHash = record.extractorHash().toStdString(),
                                  .extractionVersion = record.extractionVersion().toStdString(),
                                  .extractionMethod = rawValueCase<DocumentTextExtractionMethod>(
                                      record.extractionMethod().toStdString(), "extractionMethod"),
                                  .pages = decodeRecords<DocumentPageText>(record.pagesData())};
    if (const std::optional<QByteArray> sections = record.sectionsData())
        artifact.sections = decodeRecords<DocumentSectionSpan>(*sections);
    if (const std::optional<QByteArray> evidence = record.evidenceData())
        artifact.evidence = decodeRecords<DocumentEvidenceSpan>(*evidence);
    return artifact;
}

std::vector<EvidencePreview> StudyArtifactService::resolveEvidence(const SynthesisSelection& selection,
                                                                   const DocumentTextArtifact& artifact,
                                                                   std::int64_t maximumCharacters)
{
    // A negative budget is clamped to 0, which makes every span skip and the result empty.
    std::int64_t remaining = std::max<std::int64_t>(maximumCharacters, 0);
    std::vector<EvidencePreview> previews;
    for (const PageTextSpan& span : selection.spans) {
        // Once the budget is spent, the remaining spans are skipped and add nothing.
        if (remaining < 1)
            continue;
        // The remaining budget is passed in so the span that reaches the limit comes back cut. An
        // empty optional means the span points nowhere; it costs nothing and adds nothing.
        if (std::optional<EvidencePreview> preview = artifact.evidencePreview(span, remaining)) {
            // Cost is counted in graphemes. With a budget of 10, a 6-grapheme excerpt leaves 4 for
            // the following spans. An empty excerpt costs 0 and is still kept.
            remaining -= static_cast<std::int64_t>(graphemeCount(preview->text));
            previews.push_back(std::move(*preview));
        }
    }
    return previews;
}

QCoro::Task<QString> StudyArtifactService::synthesizeDigest(SynthesisSelection selection, bool usesHostedProvider,
                                                            bool hostedConsent, EvidenceDigestEnvironment environment)
{
    // The version is looked up by ID among all records, of any document and in any state.
    const auto records = environment.context.fetchAll<DocumentTextArtifactEntity>();
    // Current or not: a selection keeps pointing into the version it was made in.
    const auto record = std::ranges::find(records, selection.artifactID, &DocumentTextArtifactEntity::id);
    if (record == records.end())
        throw StudySynthesisExecutionError(StudySynthesisExecutionError::Kind::artifactNotFound);
    std::vector<EvidencePreview> previews =
        resolveEvidence(selection, decodeTextArtifact(**record), environment.maximumCharacters);
    // An empty result, including one caused by a zero budget, fails before either producer runs.
    if (previews.empty())
        throw StudySynthesisExecutionError(StudySynthesisExecutionError::Kind::noResolvableEvidence);

    // The local producer gets no settings or consent checks.
    if (!usesHostedProvider) {
        auto producing = environment.localSynthesizer(std::move(previews));
        co_return co_await producing;
    }
    // Excerpts imply spans, so the first refusal guards the rule rather than a case met here.
    if (selection.spans.empty())
        throw StudySynthesisAuthorizationError(StudySynthesisAuthorizationError::Kind::noEvidence);
    // Both the app-wide online setting and this call's consent are required; either one alone is
    // refused.
    if (!environment.settings.allowOnlineLookups() || !hostedConsent)
        throw StudySynthesisAuthorizationError(StudySynthesisAuthorizationError::Kind::hostedConsentRequired);
    auto producing = environment.hostedSynthesizer(std::move(previews));
    co_return co_await producing;
}

} // namespace quillbrae
