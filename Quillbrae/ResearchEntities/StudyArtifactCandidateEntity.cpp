/*
 * Maps a table or figure candidate onto store fields and implements its one-way review. `mapping`
 * describes each record field once, in the record's order. The main constructor fills in what
 * discovery gives, while id, state, isCurrent and createdAt come from the record defaults.
 * `accept` and `reject` are the only transitions, and both act only on a pending candidate.
 */
#include "ResearchEntities/StudyArtifactCandidateEntity.h"

namespace quillbrae {

const EntityType& StudyArtifactCandidateEntity::mapping()
{
    using R = StudyArtifactCandidateRecord;
    // Built once, on the first call, and shared by every later call. The project reference uses
    // the nullify rule, so deleting the project clears this field instead of deleting the
    // candidate.
    static const EntityType type = describe("StudyArtifactCandidateEntity",
                                            {
                                                columnField<&R::id>("id"),
                                                columnField<&R::identity>("identity"),
                                                referenceField<&R::project>("project", DeleteRule::nullify),
                                                columnField<&R::documentID>("documentID"),
                                                columnField<&R::sourceHash>("sourceHash"),
                                                columnField<&R::textArtifactID>("textArtifactID"),
                                                columnField<&R::textArtifactVersion>("textArtifactVersion"),
                                                columnField<&R::extractorHash>("extractorHash"),
                                                columnField<&R::artifactExtractionVersion>("artifactExtractionVersion"),
                                                columnField<&R::discoveryVersion>("discoveryVersion"),
                                                columnField<&R::pageNumber>("pageNumber"),
                                                columnField<&R::kind>("kind"),
                                                columnField<&R::label>("label"),
                                                columnField<&R::caption>("caption"),
                                                columnField<&R::confidence>("confidence"),
                                                columnField<&R::discoveryMethod>("discoveryMethod"),
                                                columnField<&R::state>("state"),
                                                columnField<&R::isCurrent>("isCurrent"),
                                                columnField<&R::createdAt>("createdAt"),
                                                columnField<&R::reviewedAt>("reviewedAt"),
                                                columnField<&R::acceptedDatasetVersionID>("acceptedDatasetVersionID"),
                                                payloadField<&R::payloadData>("payloadData"),
                                            });
    return type;
}

// The parameter order differs from the record's: pageNumber and kind come before textArtifactID.
// Callers must pass arguments in this order, not the table order.
StudyArtifactCandidateEntity::StudyArtifactCandidateEntity(
    QString identity, std::shared_ptr<ResearchProject> project, QUuid documentID, QString sourceHash,
    std::int64_t pageNumber, QString kind, std::optional<QUuid> textArtifactID, std::int64_t textArtifactVersion,
    QString extractorHash, QString artifactExtractionVersion, QString discoveryVersion, QString label, QString caption,
    double confidence, QString discoveryMethod, std::optional<QByteArray> payloadData)
{
    // Writes values_ directly rather than through set, which fits an object that is not yet in a
    // store.
    values_.identity = std::move(identity);
    values_.project = std::move(project);
    values_.documentID = documentID;
    values_.sourceHash = std::move(sourceHash);
    values_.pageNumber = pageNumber;
    values_.kind = std::move(kind);
    values_.textArtifactID = textArtifactID;
    values_.textArtifactVersion = textArtifactVersion;
    values_.extractorHash = std::move(extractorHash);
    values_.artifactExtractionVersion = std::move(artifactExtractionVersion);
    values_.discoveryVersion = std::move(discoveryVersion);
    values_.label = std::move(label);
    values_.caption = std::move(caption);
    values_.confidence = confidence;
    values_.discoveryMethod = std::move(discoveryMethod);
    // A nullopt payload marks a candidate for which discovery gave no table, as figures do in the
    // tests.
    values_.payloadData.replace(std::move(payloadData));
}

// Leaves every field at its record default, including a fresh id and createdAt.
StudyArtifactCandidateEntity::StudyArtifactCandidateEntity(StoreConstruction)
{
}

// Once a candidate is accepted or rejected, both methods return false and change nothing. The
// timestamp comes from the clock at the call, in UTC.
bool StudyArtifactCandidateEntity::accept(std::optional<QUuid> acceptedDatasetVersionID)
{
    if (values_.state != StudyArtifactCandidateState::pending)
        return false;
    setState(StudyArtifactCandidateState::accepted);
    setReviewedAt(QDateTime::currentDateTimeUtc());
    setAcceptedDatasetVersionID(std::move(acceptedDatasetVersionID));
    return true;
}

// Leaves acceptedDatasetVersionID untouched, so a rejected candidate keeps whatever it had, which
// is none for one made pending.
bool StudyArtifactCandidateEntity::reject()
{
    if (values_.state != StudyArtifactCandidateState::pending)
        return false;
    setState(StudyArtifactCandidateState::rejected);
    setReviewedAt(QDateTime::currentDateTimeUtc());
    return true;
}

} // namespace quillbrae
