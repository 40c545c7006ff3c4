#pragma once

#include "ResearchEntities/DatasetVersionEntity.h"
#include "Store/Entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace quillbrae {

// The states of an analysis run. Stored as text: any other text loads, and no transition leaves it.
struct AnalysisRunStatus {
    static inline const QString pending = QStringLiteral("pending");
    static inline const QString running = QStringLiteral("running");
    static inline const QString completed = QStringLiteral("completed");
    static inline const QString failed = QStringLiteral("failed");
    static inline const QString cancelled = QStringLiteral("cancelled");
};

// What a run does with its versions.
struct AnalysisOperation {
    static inline const QString profile = QStringLiteral("profile"); // one version profiled
    static inline const QString compare = QStringLiteral("compare"); // two versions compared
};

// The stored fields of an analysis run, in the order of its table, with their defaults.
struct AnalysisRunRecord {
    QUuid id = QUuid::createUuid();
    QString scopeHash;
    QString status = AnalysisRunStatus::pending;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> completedAt;
    std::optional<QString> errorCode;
    std::optional<QString> engineName;
    std::optional<QString> engineVersion;
    double progress = 0;
    std::shared_ptr<DatasetVersionEntity> datasetVersion;
    QString operation = AnalysisOperation::profile;
    std::optional<QUuid> comparisonVersionID;
    Payload resultData;
};

// One run of the local-analysis service over dataset versions: a profile of one or a comparison
// of two, its state while it runs and, once completed, the returned contract. The app never
// deletes a run; deleting its version clears `datasetVersion`.
//
// The mark... operations are the run's transitions, shared by every controller that runs the
// service. Each applies only from the status its transition starts at and says whether it did;
// "completed", "failed" and "cancelled" are final.
class AnalysisRunEntity final : public Entity<AnalysisRunRecord, AnalysisRunEntity> {
public:
    static const EntityType& mapping();

    // A new pending profile run, not yet in a store: a new id, created now, progress 0.
    AnalysisRunEntity(std::shared_ptr<DatasetVersionEntity> datasetVersion, QString scopeHash);
    explicit AnalysisRunEntity(StoreConstruction);

    // What the run analysed: the citation scope hash, a version's content (or scope) hash, or
    // for a comparison the keys of both versions joined by ":".
    const QString& scopeHash() const { return values_.scopeHash; }
    void setScopeHash(QString value) { set(&AnalysisRunRecord::scopeHash, std::move(value)); }

    // One of AnalysisRunStatus.
    const QString& status() const { return values_.status; }
    void setStatus(QString value) { set(&AnalysisRunRecord::status, std::move(value)); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&AnalysisRunRecord::createdAt, std::move(value)); }

    const std::optional<QDateTime>& completedAt() const { return values_.completedAt; }
    void setCompletedAt(std::optional<QDateTime> value) { set(&AnalysisRunRecord::completedAt, std::move(value)); }

    // The text form of the error that ended the run, shown unchanged.
    const std::optional<QString>& errorCode() const { return values_.errorCode; }
    void setErrorCode(std::optional<QString> value) { set(&AnalysisRunRecord::errorCode, std::move(value)); }

    const std::optional<QString>& engineName() const { return values_.engineName; }
    void setEngineName(std::optional<QString> value) { set(&AnalysisRunRecord::engineName, std::move(value)); }

    const std::optional<QString>& engineVersion() const { return values_.engineVersion; }
    void setEngineVersion(std::optional<QString> value) { set(&AnalysisRunRecord::engineVersion, std::move(value)); }

    // Fraction done, 0 to 1.
    double progress() const { return values_.progress; }
    void setProgress(double value) { set(&AnalysisRunRecord::progress, value); }

    // The analysed version; for a comparison the first of the two.
    const std::shared_ptr<DatasetVersionEntity>& datasetVersion() const { return values_.datasetVersion; }
    void setDatasetVersion(std::shared_ptr<DatasetVersionEntity> value)
    {
        set(&AnalysisRunRecord::datasetVersion, std::move(value));
    }

    // One of AnalysisOperation.
    const QString& operation() const { return values_.operation; }
    void setOperation(QString value) { set(&AnalysisRunRecord::operation, std::move(value)); }

    // For a comparison, the id of the second version.
    const std::optional<QUuid>& comparisonVersionID() const { return values_.comparisonVersionID; }
    void setComparisonVersionID(std::optional<QUuid> value)
    {
        set(&AnalysisRunRecord::comparisonVersionID, std::move(value));
    }

    // The returned contract as JSON, once completed. Read from the store on first use; throws
    // ObjectStoreError.
    std::optional<QByteArray> resultData() const { return payload(&AnalysisRunRecord::resultData); }
    void setResultData(std::optional<QByteArray> value)
    {
        setPayload(&AnalysisRunRecord::resultData, std::move(value));
    }

    // "pending" -> "running", for a profile.
    bool markRunning();
    // "pending" -> "running" as a comparison with the given second version.
    bool markRunningComparison(const QUuid& comparisonVersionID);
    // While running: raises progress to the fraction clamped to 0...1, never lowers it. A fraction
    // that is not a number changes nothing.
    void raiseProgress(double fraction);
    // "running" -> "completed": the contract, progress 1, completed now, the engine.
    bool markCompleted(QByteArray resultData, QString engineName, QString engineVersion);
    // "running" -> "cancelled" or "failed", completed now; progress stays where it was.
    bool markCancelled(QString errorCode);
    bool markFailed(QString errorCode);

private:
    bool markEnded(const QString& status, QString errorCode);
};

} // namespace quillbrae
