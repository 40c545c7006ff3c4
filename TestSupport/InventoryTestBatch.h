#pragma once
// A batch of the app's store with documents made from a few fields, the settings, and
// the inventory screen's environment over them, shared by the inventory's test programs.

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Library/InventoryViewModel.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "TemporaryAppStore.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace quillbrae::testing {

// The fields of a document that the inventory reads.
struct InventoryFields {
    QString path;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> year;
    std::optional<QString> doi;
    std::optional<QString> source;
    bool needsReview = false;
    bool reviewedByUser = false;
    bool excluded = false;
    // A hash of its own unless given.
    QString sha256;
    QString extractionState = DocumentExtractionState::extracted;
    std::optional<QString> consolidationOutcome;
};

class InventoryBatch {
public:
    InventoryBatch()
    {
        context().insert(batch);
        context().save();
    }

    StoreContext& context() { return store.context(); }

    // Adds a document to the batch, not yet saved.
    std::shared_ptr<DocumentEntity> add(const InventoryFields& fields)
    {
        const QString sha =
            fields.sha256.isEmpty() ? QString::number(++added_).rightJustified(64, u'0') : fields.sha256;
        auto document = std::make_shared<DocumentEntity>(fields.path, "com.adobe.pdf", "pdf", 1000, sha, 0);
        document->setExtractedTitle(fields.title);
        document->setExtractedAuthor(fields.author);
        document->setExtractedYear(fields.year);
        document->setExtractedDOI(fields.doi);
        document->setEnrichmentSource(fields.source);
        document->setNeedsReview(fields.needsReview);
        document->setReviewedByUser(fields.reviewedByUser);
        document->setExcludedFromLibrary(fields.excluded);
        document->setExtractionState(fields.extractionState);
        document->setConsolidationOutcome(fields.consolidationOutcome);
        document->setBatch(batch);
        context().insert(document);
        return document;
    }

    // The flags of the document (needs review, reviewed by the user, dismissed) as another window
    // reads them from the store.
    std::tuple<bool, bool, bool> storedFlags(const DocumentEntity& document)
    {
        const auto fresh = store.freshContext();
        for (const auto& stored : fresh->fetchAll<DocumentEntity>()) {
            if (stored->id() == document.id())
                return {stored->needsReview(), stored->reviewedByUser(), stored->excludedFromLibrary()};
        }
        throw std::runtime_error("not stored: " + document.relativePath().toStdString());
    }

    InventoryEnvironment environment(InventorySheets sheets = {})
    {
        return {.context = context(),
                .storeChanges = store.store().changeNotifier(),
                .settings = settings,
                .defaults = defaults,
                .sheets = std::move(sheets)};
    }

    TemporaryAppStore store;
    QSettings defaults{QString::fromStdString((store.folder() / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    std::shared_ptr<BatchEntity> batch = std::make_shared<BatchEntity>("Spring papers", QByteArray(), QByteArray());

private:
    int added_ = 0;
};

} // namespace quillbrae::testing
