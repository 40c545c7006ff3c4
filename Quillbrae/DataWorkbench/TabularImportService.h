#pragma once

#include "DataWorkbench/TabularImportPreview.h"
#include "DataWorkbench/TabularImportWorker.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

namespace quillbrae {

class DatasetVersionEntity;
class ResearchProject;
class StoreContext;

// A dataset's three canonical encodings, for a writer whose caller made them already.
struct PreparedTabularPayload {
    QString contentHash;
    QByteArray recordsData;
    QByteArray schemaData;
};

// Turns a reviewed preview into an accepted, immutable dataset version of a project, and holds the
// one writer of accepted dataset versions. A version is identified by its content hash: accepting
// content a dataset already holds returns that version rather than making another. Entity work
// runs on the main thread with the service's context.
class TabularImportService {
public:
    TabularImportService(StoreContext& context, TabularImportWorker worker);

    StoreContext& context() const { return *context_; }
    const TabularImportWorker& worker() const { return worker_; }

    // Checks the preview's encodings against its dataset on the thread pool, then writes it with
    // the writer below: named after the file, origin "imported", the preview's format, saved, with
    // the preview's encodings. Nothing is written when the check fails or the stop token is
    // triggered during it (CancellationError). Throws TabularImportServiceError
    // (integrityMismatch), the encoders' errors and ObjectStoreError.
    QCoro::Task<std::shared_ptr<DatasetVersionEntity>> accept(TabularImportPreview preview,
                                                              std::shared_ptr<ResearchProject> project,
                                                              std::stop_token stopToken = {}) const;

    // Throws TabularImportServiceError (integrityMismatch) unless the dataset's canonical hash,
    // records JSON and canonical schema bytes, made again, equal the preview's byte for byte; and
    // the encoders' errors. Blocking; meant for a pool thread.
    static void verifyIntegrity(const TabularImportPreview& preview, const std::stop_token& stopToken);

    // The one writer of accepted dataset versions; main thread. The dataset is the project's one
    // of that name and origin (made and inserted when there is none); a version of it that holds
    // the same content is returned, accepted again when it was not; otherwise a new version
    // numbered one above the dataset's highest is inserted. Saves the context when `save` is true.
    // Without a prepared payload it encodes the dataset itself (the schema as the plain JSON of
    // its columns). Everything that can fail but the save runs before anything is inserted, and a
    // failed save rolls the context back, so a failure leaves no half-written dataset behind.
    // Throws the encoders' errors and ObjectStoreError.
    static std::shared_ptr<DatasetVersionEntity>
    persistAcceptedVersion(const TabularDataset& dataset, const QString& name, const QString& sourceName,
                           const QString& format, const QString& origin,
                           const std::shared_ptr<ResearchProject>& project, bool save,
                           const std::optional<PreparedTabularPayload>& prepared, StoreContext& context);

private:
    StoreContext* context_;
    TabularImportWorker worker_;
};

} // namespace quillbrae
