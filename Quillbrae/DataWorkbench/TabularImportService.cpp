#include "DataWorkbench/TabularImportService.h"

#include "DataWorkbench/TabularImportServiceError.h"
#include "Foundation/OffMainThread.h"
#include "Research/DatasetEntity.h"
#include "Research/DatasetVersionEntity.h"
#include "Research/ResearchProject.h"
#include "Store/StoreContext.h"

#include "Platform/JSONWriter.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

bool sameBytes(const QByteArray& bytes, std::string_view made)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())) == made;
}

std::shared_ptr<DatasetEntity> datasetNamed(const QString& name, const QString& origin, const ResearchProject& project,
                                            StoreContext& context)
{
    for (auto& dataset : context.fetchAll<DatasetEntity>()) {
        if (dataset->project() && dataset->project()->id() == project.id() && dataset->name() == name
            && dataset->origin() == origin)
            return dataset;
    }
    return nullptr;
}

std::vector<std::shared_ptr<DatasetVersionEntity>> versionsOf(const DatasetEntity& dataset, StoreContext& context)
{
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions;
    for (auto& version : context.fetchAll<DatasetVersionEntity>()) {
        if (version->dataset() && version->dataset()->id() == dataset.id())
            versions.push_back(std::move(version));
    }
    return versions;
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
    const auto held = std::make_shared<const TabularImportPreview>(std::move(preview));
    auto check = [held, stopToken] { verifyIntegrity(*held, stopToken); };
    co_await offMainThread(std::move(check));
    co_return persistAcceptedVersion(
        held->dataset, held->name, held->sourceName, QString::fromLatin1(rawValue(held->format)),
        DatasetOrigin::imported, project, true,
        PreparedTabularPayload{held->contentHash, held->recordsData, held->schemaData}, context);
}

void TabularImportService::verifyIntegrity(const TabularImportPreview& preview, const std::stop_token& stopToken)
{
    const std::string contentHash = preview.dataset.canonicalHash(stopToken);
    const std::string recordsData = preview.dataset.talvikRowsJSON(stopToken);
    const std::string schemaData = preview.dataset.canonicalSchemaBytes(stopToken);
    if (preview.contentHash.toStdString() != contentHash || !sameBytes(preview.recordsData, recordsData)
        || !sameBytes(preview.schemaData, schemaData))
        throw TabularImportServiceError(TabularImportServiceError::Kind::integrityMismatch);
}

std::shared_ptr<DatasetVersionEntity> TabularImportService::persistAcceptedVersion(
    const TabularDataset& dataset, const QString& name, const QString& sourceName, const QString& format,
    const QString& origin, const std::shared_ptr<ResearchProject>& project, bool save,
    const std::optional<PreparedTabularPayload>& prepared, StoreContext& context)
{
    // The writer runs on the main thread and is not cancelled halfway.
    const std::stop_token uncancelled;
    std::shared_ptr<DatasetEntity> owner = datasetNamed(name, origin, *project, context);
    const std::vector<std::shared_ptr<DatasetVersionEntity>> versions =
        owner ? versionsOf(*owner, context) : std::vector<std::shared_ptr<DatasetVersionEntity>>{};

    const QString contentHash =
        prepared ? prepared->contentHash : QString::fromStdString(dataset.canonicalHash(uncancelled));
    for (const auto& version : versions) {
        if (version->contentHash() != contentHash)
            continue;
        if (version->isAccepted() != true) {
            version->setIsAccepted(true);
            if (save)
                context.save();
        }
        return version;
    }

    QByteArray recordsData =
        prepared ? prepared->recordsData : QByteArray::fromStdString(dataset.talvikRowsJSON(uncancelled));
    QByteArray schemaData =
        prepared ? prepared->schemaData : QByteArray::fromStdString(encodeJSON(jsonArrayOf(dataset.columns())));

    if (!owner) {
        owner = std::make_shared<DatasetEntity>(project, name, origin);
        context.insert(owner);
    }
    auto version = std::make_shared<DatasetVersionEntity>(owner, nextVersionNumber(versions), contentHash);
    version->setFormat(format);
    version->setContentHash(contentHash);
    version->setRowCount(static_cast<std::int64_t>(dataset.rows().size()));
    version->setIsAccepted(true);
    version->setSourceName(sourceName);
    version->setRecordsData(std::move(recordsData));
    version->setSchemaData(std::move(schemaData));
    context.insert(version);
    if (save)
        context.save();
    return version;
}

} // namespace quillbrae
