#pragma once

#include "App/SharedSchema.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"
#include "TemporaryDirectory.h"

#include <memory>

namespace quillbrae::testing {

// A store of the app's schema in a folder of its own, with one context on it, for tests of
// services that work on the store; gone with everything in it at the end.
class TemporaryAppStore {
public:
    TemporaryAppStore() = default;
    TemporaryAppStore(const TemporaryAppStore&) = delete;
    TemporaryAppStore& operator=(const TemporaryAppStore&) = delete;

    ObjectStore& store() { return store_; }
    StoreContext& context() { return context_; }
    const TemporaryDirectory& folder() const { return folder_; }

    // A second context on the same store, as another window would see what was saved.
    std::unique_ptr<StoreContext> freshContext() { return std::make_unique<StoreContext>(store_); }

private:
    TemporaryDirectory folder_;
    ObjectStore store_{QString::fromStdString((folder_ / "Quillbrae.sqlite").string()), sharedSchema()};
    StoreContext context_{store_};
};

} // namespace quillbrae::testing
