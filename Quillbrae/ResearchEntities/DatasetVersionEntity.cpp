/*
 * Maps a dataset version's record, including its two payloads, to its stored table. It builds new
 * citation versions and picks the number for the next version of a dataset.
 */
#include "ResearchEntities/DatasetVersionEntity.h"

#include <algorithm>

namespace quillbrae {

const EntityType& DatasetVersionEntity::mapping()
{
    // Built once, on the first call; recordsData and schemaData are payload fields rather than
    // plain columns, and are read through payload() in the header.
    static const EntityType type =
        describe("DatasetVersionEntity",
                 {
                     columnField<&DatasetVersionRecord::id>("id"),
                     columnField<&DatasetVersionRecord::versionNumber>("versionNumber"),
                     columnField<&DatasetVersionRecord::scopeHash>("scopeHash"),
                     columnField<&DatasetVersionRecord::createdAt>("createdAt"),
                     referenceField<&DatasetVersionRecord::dataset>("dataset", DeleteRule::nullify),
                     columnField<&DatasetVersionRecord::format>("format"),
                     columnField<&DatasetVersionRecord::contentHash>("contentHash"),
                     columnField<&DatasetVersionRecord::rowCount>("rowCount"),
                     columnField<&DatasetVersionRecord::isAccepted>("isAccepted"),
                     columnField<&DatasetVersionRecord::sourceName>("sourceName"),
                     payloadField<&DatasetVersionRecord::recordsData>("recordsData"),
                     payloadField<&DatasetVersionRecord::schemaData>("schemaData"),
                 });
    return type;
}

DatasetVersionEntity::DatasetVersionEntity(std::shared_ptr<DatasetEntity> dataset, std::int64_t versionNumber,
                                           QString scopeHash)
{
    values_.dataset = std::move(dataset);
    values_.versionNumber = versionNumber;
    values_.scopeHash = std::move(scopeHash);
    // Each optional content field is set to a present value. A new version therefore has an empty
    // content hash and source name rather than none, 0 rows, and isAccepted true. The payloads are
    // left untouched, so recordsData reads empty and schemaData absent.
    values_.format = DatasetVersionFormat::citationRecords;
    values_.contentHash = QString();
    values_.rowCount = 0;
    values_.isAccepted = true;
    values_.sourceName = QString();
}

DatasetVersionEntity::DatasetVersionEntity(StoreConstruction)
{
}

std::int64_t nextVersionNumber(const std::vector<std::shared_ptr<DatasetVersionEntity>>& versionsOfTheDataset)
{
    // Starting at 0 makes an empty list give 1. Every entry is dereferenced, so none may be null;
    // e.g. versions 3 and 1 give a maximum of 3 and return 4.
    std::int64_t highest = 0;
    for (const auto& version : versionsOfTheDataset)
        highest = std::max(highest, version->versionNumber());
    return highest + 1;
}

} // namespace quillbrae
