/*
 * Maps membership objects to their stored table and gives the two ways to build one. The column
 * list is built once and shared by every call to mapping. The two-id constructor sets only the
 * links, so the id and the added time come from the record's defaults.
 */
#include "ResearchEntities/ProjectDocumentMembership.h"

namespace quillbrae {

const EntityType& ProjectDocumentMembership::mapping()
{
    // A function-local static is built on first use and reused after that. The column names are
    // the stored names, so renaming one changes what the store reads.
    static const EntityType type = describe("ProjectDocumentMembership",
                                            {
                                                columnField<&ProjectDocumentMembershipRecord::id>("id"),
                                                columnField<&ProjectDocumentMembershipRecord::projectID>("projectID"),
                                                columnField<&ProjectDocumentMembershipRecord::documentID>("documentID"),
                                                columnField<&ProjectDocumentMembershipRecord::addedAt>("addedAt"),
                                            });
    return type;
}

ProjectDocumentMembership::ProjectDocumentMembership(QUuid projectID, QUuid documentID)
{
    values_.projectID = projectID;
    values_.documentID = documentID;
}

// Sets nothing, so every field keeps its record default.
ProjectDocumentMembership::ProjectDocumentMembership(StoreConstruction)
{
}

} // namespace quillbrae
