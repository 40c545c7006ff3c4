/*
 * Stores a tabular dataset as an accepted version of the project's dataset with the given name and
 * origin, and creates that dataset entity when none matches. Versions are matched by content hash,
 * so writing the same content again reuses and re-accepts the existing version instead of adding
 * one. save decides whether the context is saved here or left to the caller.
 */
#include "Research/AcceptedDatasetVersionWriter.h"

#include "Platform/JSONWriter.h"
#include "Research/DatasetEntity.h"
#include "Store/StoreContext.h"
#include "Tabular/TabularDataset.h"

#include <algorithm>

namespace quillbrae {
namespace {

std::shared_ptr<DatasetEntity> datasetFor(const AcceptedDatasetDescription& description,
                                          const std::shared_ptr<ResearchProject>& project, StoreContext& context)
{
    // Scans every stored dataset. A match needs the same project id, name and origin; a dataset
    // without a project never matches. A new dataset is only inserted, and is saved together with
    // the version when save is true.
    for (const auto& dataset : context.fetchAll<DatasetEntity>()) {
        if (dataset->project() && dataset->project()->id() == project->id() && dataset->name() == description.name
            && dataset->origin() == description.origin)
            return dataset;
    }
    auto dataset = std::make_shared<DatasetEntity>(project, description.name, description.origin);
    context.insert(dataset);
    return dataset;
}

// The columns as a JSON array of {"name", "type"} objects, in column order.
QByteArray schemaJSON(const TabularDataset& dataset)
{
    return QByteArray::fromStdString(encodeJSON(jsonArrayOf(dataset.columns())));
}

} // namespace

std::shared_ptr<DatasetVersionEntity> AcceptedDatasetVersionWriter::persistAcceptedVersion(
    const TabularDataset& dataset, const AcceptedDatasetDescription& description,
    const std::shared_ptr<ResearchProject>& project, bool save, StoreContext& context)
{
    const auto owner = datasetFor(description, project, context);
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions = context.fetchAll<DatasetVersionEntity>();
    // Keeps only this dataset's versions; a version with no dataset is dropped.
    std::erase_if(versions,
                  [&](const auto& version) { return !version->dataset() || version->dataset()->id() != owner->id(); });
    // The same hash is stored on any new version, which is how a later call with equal content
    // finds that version here.
    const QString contentHash = QString::fromStdString(dataset.canonicalHash({}));

    const auto same = std::ranges::find_if(versions, [&](const auto& version) {
        return version->contentHash() && *version->contentHash() == contentHash;
    });
    if (same != versions.end()) {
        // Anything other than true is set to accepted. The context is saved only when this changed
        // something and save is true.
        if ((*same)->isAccepted() != true) {
            (*same)->setIsAccepted(true);
            if (save)
                context.save();
        }
        return *same;
    }

    // nextVersionNumber sees only this dataset's versions, so numbering is per dataset.
    auto version = std::make_shared<DatasetVersionEntity>(owner, nextVersionNumber(versions), contentHash);
    version->setFormat(description.format);
    version->setContentHash(contentHash);
    version->setRowCount(static_cast<std::int64_t>(dataset.rows().size()));
    version->setIsAccepted(true);
    version->setSourceName(description.sourceName);
    version->setRecordsData(QByteArray::fromStdString(dataset.talvikRowsJSON({})));
    version->setSchemaData(schemaJSON(dataset));
    context.insert(version);
    if (save)
        context.save();
    return version;
}

} // namespace quillbrae
