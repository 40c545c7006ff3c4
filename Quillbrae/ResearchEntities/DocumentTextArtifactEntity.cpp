/*
 * Maps one extracted-text version of a document to its stored table, with its pages, sections and
 * evidence payloads. It builds new versions and retires the current one. supersede is the one
 * change the class makes on its own: it moves a version from current to superseded once, through
 * the same setters any other edit uses.
 */
#include "ResearchEntities/DocumentTextArtifactEntity.h"

namespace quillbrae {

const EntityType& DocumentTextArtifactEntity::mapping()
{
    // Built once, on the first call; the three JSON lists are payload fields, not plain columns.
    static const EntityType type =
        describe("DocumentTextArtifactEntity",
                 {
                     columnField<&DocumentTextArtifactRecord::id>("id"),
                     columnField<&DocumentTextArtifactRecord::documentID>("documentID"),
                     columnField<&DocumentTextArtifactRecord::sourceHash>("sourceHash"),
                     columnField<&DocumentTextArtifactRecord::extractorHash>("extractorHash"),
                     columnField<&DocumentTextArtifactRecord::extractionVersion>("extractionVersion"),
                     columnField<&DocumentTextArtifactRecord::extractionMethod>("extractionMethod"),
                     columnField<&DocumentTextArtifactRecord::createdAt>("createdAt"),
                     columnField<&DocumentTextArtifactRecord::versionNumber>("versionNumber"),
                     columnField<&DocumentTextArtifactRecord::isCurrent>("isCurrent"),
                     columnField<&DocumentTextArtifactRecord::supersededAt>("supersededAt"),
                     payloadField<&DocumentTextArtifactRecord::pagesData>("pagesData"),
                     payloadField<&DocumentTextArtifactRecord::sectionsData>("sectionsData"),
                     payloadField<&DocumentTextArtifactRecord::evidenceData>("evidenceData"),
                 });
    return type;
}

DocumentTextArtifactEntity::DocumentTextArtifactEntity(QUuid documentID, QString sourceHash, QString extractorHash,
                                                       QString extractionVersion, QString extractionMethod,
                                                       QByteArray pagesData, std::optional<QByteArray> sectionsData,
                                                       std::optional<QByteArray> evidenceData,
                                                       std::int64_t versionNumber, bool isCurrent)
{
    values_.documentID = documentID;
    values_.sourceHash = std::move(sourceHash);
    values_.extractorHash = std::move(extractorHash);
    values_.extractionVersion = std::move(extractionVersion);
    values_.extractionMethod = std::move(extractionMethod);
    // Payloads are filled through replace. Pages are always present, while an absent sections or
    // evidence list stays absent.
    values_.pagesData.replace(std::move(pagesData));
    values_.sectionsData.replace(std::move(sectionsData));
    values_.evidenceData.replace(std::move(evidenceData));
    values_.versionNumber = versionNumber;
    // isCurrent is taken as given, and id and createdAt keep their record defaults.
    values_.isCurrent = isCurrent;
}

DocumentTextArtifactEntity::DocumentTextArtifactEntity(StoreConstruction)
{
}

bool DocumentTextArtifactEntity::supersede(const QDateTime& moment)
{
    // An already superseded version refuses the call and keeps its first supersededAt; e.g.
    // supersede(t1) returns true, and a later supersede(t2) returns false, leaving t1.
    if (!values_.isCurrent)
        return false;
    // Clears isCurrent before stamping the moment, both through the setters rather than through
    // values_ directly.
    setIsCurrent(false);
    setSupersededAt(moment);
    return true;
}

} // namespace quillbrae
