/*
 * Maps the run's record to its stored table and implements its status transitions. Each mark
 * method checks the current status before writing any field, so a refused call changes nothing.
 */
#include "ResearchEntities/AnalysisRunEntity.h"

#include <algorithm>
#include <cmath>

namespace quillbrae {

const EntityType& AnalysisRunEntity::mapping()
{
    // Built once on first call. Deleting the referenced version nullifies `datasetVersion`, and
    // `resultData` is stored as a payload rather than as a column.
    static const EntityType type =
        describe("AnalysisRunEntity",
                 {
                     columnField<&AnalysisRunRecord::id>("id"),
                     columnField<&AnalysisRunRecord::scopeHash>("scopeHash"),
                     columnField<&AnalysisRunRecord::status>("status"),
                     columnField<&AnalysisRunRecord::createdAt>("createdAt"),
                     columnField<&AnalysisRunRecord::completedAt>("completedAt"),
                     columnField<&AnalysisRunRecord::errorCode>("errorCode"),
                     columnField<&AnalysisRunRecord::engineName>("engineName"),
                     columnField<&AnalysisRunRecord::engineVersion>("engineVersion"),
                     columnField<&AnalysisRunRecord::progress>("progress"),
                     referenceField<&AnalysisRunRecord::datasetVersion>("datasetVersion", DeleteRule::nullify),
                     columnField<&AnalysisRunRecord::operation>("operation"),
                     columnField<&AnalysisRunRecord::comparisonVersionID>("comparisonVersionID"),
                     payloadField<&AnalysisRunRecord::resultData>("resultData"),
                 });
    return type;
}

AnalysisRunEntity::AnalysisRunEntity(std::shared_ptr<DatasetVersionEntity> datasetVersion, QString scopeHash)
{
    values_.datasetVersion = std::move(datasetVersion);
    values_.scopeHash = std::move(scopeHash);
}

AnalysisRunEntity::AnalysisRunEntity(StoreConstruction)
{
}

bool AnalysisRunEntity::markRunning()
{
    if (values_.status != AnalysisRunStatus::pending)
        return false;
    setStatus(AnalysisRunStatus::running);
    return true;
}

bool AnalysisRunEntity::markRunningComparison(const QUuid& comparisonVersionID)
{
    if (values_.status != AnalysisRunStatus::pending)
        return false;
    // A refused call leaves the operation as "profile" and the comparison id unset.
    setOperation(AnalysisOperation::compare);
    setComparisonVersionID(comparisonVersionID);
    setStatus(AnalysisRunStatus::running);
    return true;
}

void AnalysisRunEntity::raiseProgress(double fraction)
{
    // NaN is rejected here because it compares false with every bound and would pass through
    // std::clamp. For example, with progress 0.4: 1.3 stores 1.0, 0.2 keeps 0.4, and -0.5 clamps
    // to 0, which is not higher, so nothing changes.
    if (values_.status != AnalysisRunStatus::running || std::isnan(fraction))
        return;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    if (clamped > values_.progress)
        setProgress(clamped);
}

bool AnalysisRunEntity::markCompleted(QByteArray resultData, QString engineName, QString engineVersion)
{
    if (values_.status != AnalysisRunStatus::running)
        return false;
    setResultData(std::move(resultData));
    // Progress becomes 1 whatever the service last reported.
    setProgress(1);
    // Completion times, like creation times, are in UTC.
    setCompletedAt(QDateTime::currentDateTimeUtc());
    setEngineName(std::move(engineName));
    setEngineVersion(std::move(engineVersion));
    setStatus(AnalysisRunStatus::completed);
    return true;
}

bool AnalysisRunEntity::markCancelled(QString errorCode)
{
    return markEnded(AnalysisRunStatus::cancelled, std::move(errorCode));
}

bool AnalysisRunEntity::markFailed(QString errorCode)
{
    return markEnded(AnalysisRunStatus::failed, std::move(errorCode));
}

// Shared by cancel and fail. Unlike completion, it leaves progress, result and engine fields as
// they were.
bool AnalysisRunEntity::markEnded(const QString& status, QString errorCode)
{
    if (values_.status != AnalysisRunStatus::running)
        return false;
    setErrorCode(std::move(errorCode));
    setCompletedAt(QDateTime::currentDateTimeUtc());
    setStatus(status);
    return true;
}

} // namespace quillbrae
