#pragma once

#include "Store/DataFolderLock.h"
#include "Store/ObjectStore.h"

#include <QString>

#include <memory>

namespace quillbrae {

// The outcome of opening the app's store at start-up: the open store with the lock of its data
// folder, or the message that says why start-up stops. The app does not go on without a store.
struct SharedStoreOpening {
    std::unique_ptr<DataFolderLock> lock; // held for as long as the store is open; none on failure
    std::unique_ptr<ObjectStore> store; // none when opening failed
    QString failureMessage; // empty when the store is open

    // Takes the data folder's lock, then opens (or, on a first launch, creates) the store of the
    // shared schema at `location`. While another copy of the app holds the lock the store is not
    // looked at. A file that is not such a store is left as it was. Any thread may open it; the
    // store's change notifier then belongs to that thread.
    static SharedStoreOpening open(const QString& location = ObjectStore::defaultLocation());
};

} // namespace quillbrae
