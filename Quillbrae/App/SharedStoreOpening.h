#pragma once

#include "Store/ObjectStore.h"

#include <QString>

#include <memory>

namespace quillbrae {

// The outcome of opening the app's store at start-up: the open store, or the message that says
// why start-up stops. The app does not go on without a store.
struct SharedStoreOpening {
    std::unique_ptr<ObjectStore> store; // none when opening failed
    QString failureMessage; // empty when the store is open

    // Opens (or, on a first launch, creates) the store of the shared schema at its default
    // location. A file that is not such a store is left as it was.
    static SharedStoreOpening open();
};

} // namespace quillbrae
