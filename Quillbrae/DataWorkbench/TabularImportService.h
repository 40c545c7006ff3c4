#pragma once

#include "DataWorkbench/TabularImportPreview.h"
#include "DataWorkbench/TabularImportWorker.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stop_token>

namespace quillbrae {

class DatasetVersionEntity;
class ResearchProject;
class StoreContext;

// Turns a reviewed preview into an accepted, immutable dataset version of a project through the one
// writer of accepted versions (AcceptedDatasetVersionWriter). A version is identified by its content
// hash: accepting content a dataset already holds returns that version rather than making another.
// Entity work runs on the main thread with the service's context.
class TabularImportService {
public:
    TabularImportService(StoreContext& context, TabularImportWorker worker);

    StoreContext& context() const { return *context_; }
    const TabularImportWorker& worker() const { return worker_; }

    // Checks the preview's encodings against its dataset on the thread pool, then writes it with
    // the writer of accepted versions: named after the file, origin "imported", the preview's format, saved, with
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

private:
    StoreContext* context_;
    TabularImportWorker worker_;
};

} // namespace quillbrae
