#pragma once

#include "Foundation/DocumentEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectDocumentMembership.h"
#include "ResearchEntities/ResearchProject.h"

#include "Analysis/CitationAnalysisInput.h"
#include "Analysis/CitationAnalysisRecordBuilder.h"

#include <QUuid>

#include <memory>
#include <vector>

namespace quillbrae {

class StoreContext;

// A project's citation scope: the library documents linked to it by a membership that are, at the
// moment of asking, accepted, not dismissed and titled (DocumentEntity::isAccepted). Memberships
// are plain id pairs, so one whose document has gone simply contributes nothing.
//
// Every function works on the main thread through the given context, and throws what its fetches
// and saves throw (ObjectStoreError). A save that fails rolls the context back, so the memberships,
// deletions and date of a failed edit do not stay pending.

// Links each qualifying document that is not a member yet (a document given twice counts once) and
// gives how many were linked. Only when there were some is the project's `updatedAt` set to now and
// the context saved.
int addAcceptedDocuments(const std::vector<std::shared_ptr<DocumentEntity>>& documents, ResearchProject& project,
                         StoreContext& context);

// The documents of the scope, in store order (the order of the memberships plays no part).
std::vector<std::shared_ptr<DocumentEntity>> acceptedDocuments(const ResearchProject& project, StoreContext& context);

// The project's memberships, in store order, whatever their documents are now.
std::vector<std::shared_ptr<ProjectDocumentMembership>> memberships(const ResearchProject& project,
                                                                    StoreContext& context);

// Unlinks the document (every membership of it, should there be several), sets `updatedAt` to now
// and saves, also when the document was no member.
void removeDocument(const QUuid& documentID, ResearchProject& project, StoreContext& context);

// The document's citation facts as the shared core takes them. Authors are the ";"-separated
// pieces of the author text, each trimmed of spaces and tabs, empty pieces between separators left
// out; the year is read only from a whole text of an optional sign and ASCII digits; the
// identifier map holds "doi", "arxiv", "pmid" and "isbn" for the texts present and not empty.
CitationAnalysisInput analysisInput(const DocumentEntity& document);

// The scope's records, their canonical JSON and its SHA-256, from the shared core. The hash depends
// only on which documents qualify and on their facts, never on fetch order. An empty scope gives no
// records; it is the caller's to refuse.
CitationAnalysisScope citationScope(const ResearchProject& project, StoreContext& context);

// Whether the version was made from another scope than the project's current one: its stored
// scope hash differs (exactly) from the current scope's. Nothing else of the version counts.
bool isStale(const DatasetVersionEntity& version, const ResearchProject& project, StoreContext& context);

} // namespace quillbrae
