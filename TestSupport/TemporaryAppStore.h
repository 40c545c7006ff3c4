#pragma once

#include "App/SharedSchema.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"
#include "TemporaryDirectory.h"

#include <QString>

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

    // The object as a later reading of the store finds it, fetched by a context of its own (kept
    // until the next call, for the payloads it reads on first use); null when it was not saved.
    template <class T>
    std::shared_ptr<T> storedCopy(const T& object)
    {
        reader_ = freshContext();
        for (const std::shared_ptr<T>& found : reader_->fetchAll<T>()) {
            if (found->id() == object.id())
                return found;
        }
        return nullptr;
    }

    // Makes every save fail (with ObjectStoreError), or lets saves through again.
    void refuseWrites(bool refuse)
    {
        store_.connection().execute(refuse ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
    }

private:
    TemporaryDirectory folder_;
    ObjectStore store_{QString::fromStdString((folder_ / "Quillbrae.sqlite").string()), sharedSchema()};
    StoreContext context_{store_};
    std::unique_ptr<StoreContext> reader_;
};

// A library document the user accepted under the title, inserted into the context, not saved.
inline std::shared_ptr<DocumentEntity> acceptedDocument(StoreContext& context, const QString& title)
{
    auto document = std::make_shared<DocumentEntity>(title + ".pdf", "com.adobe.pdf", "pdf", 1000, QString(64, 'a'), 0);
    document->setExtractedTitle(title);
    document->setReviewedByUser(true);
    context.insert(document);
    return document;
}

} // namespace quillbrae::testing
