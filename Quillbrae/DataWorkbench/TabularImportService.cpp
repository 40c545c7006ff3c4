/*
 * Accepts a reviewed preview in two steps. First verifyIntegrity, run through offMainThread, makes
 * the hash, records JSON and schema bytes again from the preview's dataset and throws on any
 * difference. Only after that check returns does accept pass the dataset, a description built from
 * the preview and the prepared encodings to the writer of accepted versions. The preview is moved
 * into a shared, const holder, so the pooled check and the write read the same unchanging value.
 */
#include "DataWorkbench/TabularImportService.h"

#include "DataWorkbench/TabularImportServiceError.h"
#include "Foundation/OffMainThread.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include "Platform/RawValues.h"

#include <string_view>
#include <utility>

namespace quillbrae {
namespace {

// Compares through a view, without copying the QByteArray. Lengths must match as well as contents.
bool sameBytes(const QByteArray& bytes, std::string_view made)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())) == made;
}

} // namespace

TabularImportService::TabularImportService(StoreContext& context, TabularImportWorker worker)
    : context_(&context), worker_(std::move(worker))
{
}

QCoro::Task<std::shared_ptr<DatasetVersionEntity>>
TabularImportService::accept(TabularImportPreview preview, std::shared_ptr<ResearchProject> project,
                             std::stop_token stopToken) const
{
    // Taken before the first suspension, so the service itself need not outlive the acceptance.
    StoreContext& context = *context_;
    // Shared because both the lambda handed to the pool and the coroutine body read the preview.
    const auto held = std::make_shared<const TabularImportPreview>(std::move(preview));
    // An exception from the check, including cancellation, leaves the co_await below, so
    // persistAcceptedVersion is never reached and nothing is written.
    auto check = [held, stopToken] { verifyIntegrity(*held, stopToken); };
    co_await offMainThread(std::move(check));
    // The true argument asks the writer to save. The description carries the file's stem, the file
    // name, the format's raw value such as "csv", and the imported origin.
    co_return AcceptedDatasetVersionWriter::persistAcceptedVersion(
        held->dataset,
        AcceptedDatasetDescription{held->name, held->sourceName, QString::fromLatin1(rawValue(held->format)),
                                   DatasetOrigin::imported},
        project, true, context, PreparedTabularPayload{held->contentHash, held->recordsData, held->schemaData});
}

void TabularImportService::verifyIntegrity(const TabularImportPreview& preview, const std::stop_token& stopToken)
{
    // All three encodings are made again from the dataset, never taken from the preview's copies.
    const std::string contentHash = preview.dataset.canonicalHash(stopToken);
    // The rows are compared block by block as they are written, never held a second time.
    const std::string_view records(preview.recordsData.constData(),
                                   static_cast<std::size_t>(preview.recordsData.size()));
    std::size_t compared = 0;
    bool sameRecords = true;
    preview.dataset.writeTalvikRowsJSON(
        [&](std::string_view block) {
            // Short-circuiting skips the comparison once a block has differed, so substr only runs
            // while compared is within the stored records. A block longer than the rest gets a
            // shorter view and fails.
            sameRecords = sameRecords && records.substr(compared, block.size()) == block;
            compared += block.size();
        },
        stopToken);
    // Records that run past what the dataset writes pass every block, so the total length must
    // match too: stored "[1,2] " against written "[1,2]" fails here.
    sameRecords = sameRecords && compared == records.size();
    const std::string schemaData = preview.dataset.canonicalSchemaBytes(stopToken);
    // Any one of the three differing refuses the whole preview.
    if (preview.contentHash.toStdString() != contentHash || !sameRecords || !sameBytes(preview.schemaData, schemaData))
        throw TabularImportServiceError(TabularImportServiceError::Kind::integrityMismatch);
}

} // namespace quillbrae
