#pragma once

#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace quillbrae {

class StoreContext;
class TabularDataset;

// What an accepted table is called and where it came from: the dataset's name and origin, which
// together with the project pick the dataset, and the version's source name and format.
struct AcceptedDatasetDescription {
    QString name;
    QString sourceName;
    QString format; // one of DatasetVersionFormat
    QString origin; // one of DatasetOrigin
};

// A table's three canonical encodings, for a writer whose caller made (and checked) them already.
struct PreparedTabularPayload {
    QString contentHash;
    QByteArray recordsData;
    QByteArray schemaData;
};

// The one writer of accepted dataset versions, for imports and for tables taken from study text
// alike. A version is identified by the SHA-256 of its table's canonical bytes, so accepting the
// same content again under the same project, name and origin gives back the version it made then.
class AcceptedDatasetVersionWriter {
public:
    // Finds the project's dataset of that name and origin (exact texts; the first in store order),
    // then returns its version with the table's content hash, marked accepted, or inserts a new
    // accepted version numbered one above the dataset's highest (and the dataset itself when the
    // project has none of that name and origin). The encodings come from `prepared` when given,
    // else from the table; they are all made before anything is inserted, so a failed encoding
    // leaves the context as it was. Saves the context only when `save` asks for it; a failed save
    // rolls the context back. Throws ObjectStoreError and the table's encoding errors.
    static std::shared_ptr<DatasetVersionEntity>
    persistAcceptedVersion(const TabularDataset& dataset, const AcceptedDatasetDescription& description,
                           const std::shared_ptr<ResearchProject>& project, bool save, StoreContext& context,
                           const std::optional<PreparedTabularPayload>& prepared = std::nullopt);

    // The table's rows as a version stores them (its rows JSON), written straight into the buffer
    // that keeps them. Throws CancellationError.
    static QByteArray recordsOf(const TabularDataset& dataset, const std::stop_token& stopToken);
};

} // namespace quillbrae
