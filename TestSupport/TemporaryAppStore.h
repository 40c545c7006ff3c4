#pragma once

// The app's store, of its full schema, in a fresh temporary folder, with one context on it; and
// the library documents the research tests gather into projects.

#include "App/SharedSchema.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quillbrae::testing {

struct TemporaryAppStore {
    QTemporaryDir folder;
    ObjectStore store{folder.filePath("Quillbrae.sqlite"), sharedSchema()};
    StoreContext context{store};

    // Makes every save fail (with ObjectStoreError), or lets saves through again.
    void refuseWrites(bool refuse)
    {
        store.connection().execute(refuse ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
    }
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
