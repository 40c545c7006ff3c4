#pragma once

#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "Study/EvidenceDigestEnvironment.h"
#include "Study/SynthesisSelection.h"
#include "Synthesis/DocumentTextArtifact.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace quillbrae {

class BookmarkStore;
class DocumentEntity;
class StoreContext;

// The study text of library documents: extracting it into numbered, stored versions of which one
// per document is current, reading a stored version back, and turning chosen pages into bounded
// evidence for the Evidence Digest. Used on the main thread with the caller's store context; keeps
// no state between calls.
class StudyArtifactService {
public:
    // At most this many pages are read, each cut to this many characters.
    static constexpr std::int64_t maximumPages = 10'000;
    static constexpr std::int64_t maximumCharactersPerPage = 1'000'000;

    // The bookmarks must outlive the service.
    explicit StudyArtifactService(const BookmarkStore& bookmarks);

    // The document's study text: the current stored version when it was made from a file with the
    // same hash by the same extraction version, otherwise a new extraction, stored as the new
    // current version. The file is found through its batch's folder bookmark, opened inside that
    // folder (StudySourceLocator), hashed, and parsed from that same descriptor; hashing and
    // extraction run off the main thread while access to the folder stays open. Throws
    // StudyArtifactServiceError, SourceBookmarkArchiveError, BookmarkError, BookmarkRecordError,
    // FileOperationError, RegularFileError, SHA256Error, ExtractionError, ObjectStoreError and
    // JSONWriteError.
    QCoro::Task<DocumentTextArtifact> extractText(std::shared_ptr<DocumentEntity> document, QString extractionVersion,
                                                  StoreContext& context) const;

    // Stores the artifact as the document's new current version, superseding every other current
    // one, unless the first current version (highest number, then latest) matches its source hash
    // and extraction version and reads back: that one then stays current and is returned, and only
    // other current versions are superseded. Throws ObjectStoreError and JSONWriteError; a failed
    // save leaves nothing of the change in the context.
    static std::shared_ptr<DocumentTextArtifactEntity> storeArtifact(const DocumentTextArtifact& artifact,
                                                                     const QUuid& documentID, StoreContext& context);

    // The document's current version with the highest number (then the latest), or null. Throws
    // ObjectStoreError.
    static std::shared_ptr<DocumentTextArtifactEntity> currentArtifact(const QUuid& documentID, StoreContext& context);

    // The artifact a stored version holds; absent section and evidence data read as empty lists.
    // Throws JSONReadError for a method other than the three raw values (invalidValue at
    // "extractionMethod") or data that is not a JSON array of such records, and ObjectStoreError
    // when the data cannot be read from the store.
    static DocumentTextArtifact decodeTextArtifact(const DocumentTextArtifactEntity& record);

    // The excerpts of the selection's spans in their order, all together at most
    // `maximumCharacters` characters (none for a negative budget): the span that reaches the limit
    // is cut, spans after it and spans that point nowhere give nothing. An empty span gives an
    // empty excerpt at no cost. Never fails; touches no shared state.
    static std::vector<EvidencePreview> resolveEvidence(const SynthesisSelection& selection,
                                                        const DocumentTextArtifact& artifact,
                                                        std::int64_t maximumCharacters);

    // The Evidence Digest: resolves the selection against the stored version it names (current or
    // not) and hands the excerpts to the local producer, or, when the hosted path is asked for and
    // the selection has spans, online lookups are on and the user consented, to the hosted one.
    // Writes nothing. Throws StudySynthesisExecutionError, StudySynthesisAuthorizationError, the
    // errors of the fetch and of decodeTextArtifact, and whatever the producer throws.
    static QCoro::Task<QString> synthesizeDigest(SynthesisSelection selection, bool usesHostedProvider,
                                                 bool hostedConsent, EvidenceDigestEnvironment environment);

private:
    const BookmarkStore& bookmarks_;
};

} // namespace quillbrae
