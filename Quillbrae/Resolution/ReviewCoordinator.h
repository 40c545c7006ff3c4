#pragma once

#include <memory>
#include <vector>

namespace quillbrae {

class DocumentEntity;
class StoreContext;

// Records the user's review decisions on documents and saves them: accept, dismiss and restore.
// Holds nothing between calls. Runs on the main thread, where the context and its documents live.
//
// Each operation ends with one save of the context, so other pending work of that context is
// written with it (the editor's field edits, for instance). A failed save is thrown unchanged
// (ObjectStoreError); the context has then rolled back everything that was pending, the decision
// included, so nothing of it is written by a later save.
class ReviewCoordinator {
public:
    // Accepts each document in list order (no longer needs review, decided by the user; a
    // dismissed document stays dismissed), then saves, also for an empty list.
    static void accept(const std::vector<std::shared_ptr<DocumentEntity>>& documents, StoreContext& context);
    static void accept(DocumentEntity& document, StoreContext& context);

    // The documents a catalog confirmed that the user has neither accepted nor dismissed, in list
    // order.
    static std::vector<std::shared_ptr<DocumentEntity>>
    verifiedWaiting(const std::vector<std::shared_ptr<DocumentEntity>>& documents);
    // Accepts those documents, in list order, and gives how many it accepted. When there are none
    // it saves nothing.
    static int acceptVerified(const std::vector<std::shared_ptr<DocumentEntity>>& documents, StoreContext& context);

    // Dismisses the document (`excluded` true: kept out of the library, decided by the user) or
    // restores it (`excluded` false: only the exclusion is lifted), then saves.
    static void setExcluded(DocumentEntity& document, bool excluded, StoreContext& context);
    // The same for each document in list order, with one save at the end.
    static void setExcluded(const std::vector<std::shared_ptr<DocumentEntity>>& documents, bool excluded,
                            StoreContext& context);
};

} // namespace quillbrae
