/*
 * Writes accepted dataset versions. It looks up the project's dataset by name and origin and
 * collects that dataset's versions. It then either reuses the version whose content hash matches,
 * or inserts a new version built from the table's encodings. Both lookup helpers scan every stored
 * entity of their type, so their cost grows with the store, not with the project.
 */
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"

#include "Platform/JSONWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "Store/StoreContext.h"
#include "Tabular/TabularDataset.h"

#include <nlohmann/json.hpp>

#include <stop_token>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

std::shared_ptr<DatasetEntity> datasetNamed(const AcceptedDatasetDescription& description,
                                            const ResearchProject& project, StoreContext& context)
{
    // The first match in fetch order wins. A dataset whose project is cleared never matches.
    for (auto& dataset : context.fetchAll<DatasetEntity>()) {
        if (dataset->project() && dataset->project()->id() == project.id() && dataset->name() == description.name
            && dataset->origin() == description.origin)
            return dataset;
    }
    return nullptr;
}

std::vector<std::shared_ptr<DatasetVersionEntity>> versionsOf(const DatasetEntity& dataset, StoreContext& context)
{
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions;
    for (auto& version : context.fetchAll<DatasetVersionEntity>()) {
        // Versions whose dataset reference is cleared are skipped.
        if (version->dataset() && version->dataset()->id() == dataset.id())
            versions.push_back(std::move(version));
    }
    return versions;
}

} // namespace

std::shared_ptr<DatasetVersionEntity> AcceptedDatasetVersionWriter::persistAcceptedVersion(
    const TabularDataset& dataset, const AcceptedDatasetDescription& description,
    const std::shared_ptr<ResearchProject>& project, bool save, StoreContext& context,
    const std::optional<PreparedTabularPayload>& prepared)
{
    // The writer runs on the main thread and is not cancelled halfway.
    const std::stop_token uncancelled;
    std::shared_ptr<DatasetEntity> owner = datasetNamed(description, *project, context);
    // Without an owner there are no versions, so numbering starts from an empty list.
    const std::vector<std::shared_ptr<DatasetVersionEntity>> versions =
        owner ? versionsOf(*owner, context) : std::vector<std::shared_ptr<DatasetVersionEntity>>{};

    // A prepared hash is taken as given and is not checked against `dataset`.
    const QString contentHash =
        prepared ? prepared->contentHash : QString::fromStdString(dataset.canonicalHash(uncancelled));
    for (const auto& version : versions) {
        // Versions match on content hash alone. The format, source name and row count of a reused
        // version are left as they were.
        if (version->contentHash() != contentHash)
            continue;
        // `isAccepted` is optional, so both false and unset become true. An already accepted match
        // changes nothing and is not saved.
        if (version->isAccepted() != true) {
            version->setIsAccepted(true);
            if (save)
                context.save();
        }
        return version;
    }

    // Records and schema are encoded only when no version matched, so reusing a version costs only
    // the hash.
    QByteArray recordsData = prepared ? prepared->recordsData : recordsOf(dataset, uncancelled);
    QByteArray schemaData =
        prepared ? prepared->schemaData : QByteArray::fromStdString(encodeJSON(jsonArrayOf(dataset.columns())));

    // The dataset is created only after every encoding has succeeded.
    if (!owner) {
        owner = std::make_shared<DatasetEntity>(project, description.name, description.origin);
        context.insert(owner);
    }
    auto version = std::make_shared<DatasetVersionEntity>(owner, nextVersionNumber(versions), contentHash);
    version->setFormat(description.format);
    version->setContentHash(contentHash);
    // The row count comes from `dataset` even when `prepared` is given.
    version->setRowCount(static_cast<std::int64_t>(dataset.rowCount()));
    version->setIsAccepted(true);
    version->setSourceName(description.sourceName);
    version->setRecordsData(std::move(recordsData));
    version->setSchemaData(std::move(schemaData));
    context.insert(version);
    if (save)
        context.save();
    return version;
}

QByteArray AcceptedDatasetVersionWriter::recordsOf(const TabularDataset& dataset, const std::stop_token& stopToken)
{
    // Measured first, so that the buffer is made once at its size: grown as the rows come, a large
    // table's records would be copied on the way and hold about twice their size at the end.
    std::size_t size = 0;
    // The first pass only sums the block sizes. The second pass appends the blocks. Both passes
    // watch the stop token, so either can throw.
    dataset.writeTalvikRowsJSON([&size](std::string_view block) { size += block.size(); }, stopToken);
    QByteArray records;
    records.reserve(static_cast<qsizetype>(size));
    dataset.writeTalvikRowsJSON(
        [&records](std::string_view block) { records.append(block.data(), static_cast<qsizetype>(block.size())); },
        stopToken);
    return records;
}

} // namespace quillbrae
