#pragma once

#include "ResearchEntities/ResearchProject.h"
#include "Store/Entity.h"
#include "Synthesis/EvidenceSynthesisResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace quillbrae {

// The states of a synthesis run: pending, then one final state. Stored as text: any other text
// loads, and no transition leaves it.
struct SynthesisRunStatus {
    static inline const QString pending = QStringLiteral("pending");
    static inline const QString succeeded = QStringLiteral("succeeded");
    static inline const QString failed = QStringLiteral("failed");
    static inline const QString cancelled = QStringLiteral("cancelled");
    static inline const QString interrupted = QStringLiteral("interrupted");
};

// The stored fields of a synthesis run, in the order of its table, with their defaults.
struct SynthesisRunRecord {
    QUuid id = QUuid::createUuid();
    std::shared_ptr<ResearchProject> project;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> completedAt;
    QString status = SynthesisRunStatus::pending;
    QString question;
    QString provider;
    QString model;
    QString scopeHash;
    std::optional<QString> errorMessage;
    std::optional<QUuid> retryOfID;
    std::optional<QString> requestHash;
    std::optional<QString> destination;
    Payload evidenceData;
    Payload resultData;
};

// One evidence-cited synthesis sent to a model provider after the user reviewed the exact
// outbound request: what was asked of whom, the evidence sent, the consent hash and the outcome.
// A retry is a new run naming the old one in `retryOfID`; the old run never changes. The app
// never deletes a run; deleting its project clears `project`.
class SynthesisRunEntity final : public Entity<SynthesisRunRecord, SynthesisRunEntity> {
public:
    static const EntityType& mapping();

    // A new pending run, not yet in a store: a new id, created now. The destination is kept as
    // setDestination keeps it.
    SynthesisRunEntity(std::shared_ptr<ResearchProject> project, QString question, QString provider, QString model,
                       QString scopeHash, QByteArray evidenceData, std::optional<QUuid> retryOfID,
                       std::optional<QString> requestHash, const std::optional<QUrl>& destination);
    explicit SynthesisRunEntity(StoreConstruction);

    const std::shared_ptr<ResearchProject>& project() const { return values_.project; }
    void setProject(std::shared_ptr<ResearchProject> value) { set(&SynthesisRunRecord::project, std::move(value)); }

    // When the run was recorded, just before the request was sent.
    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&SynthesisRunRecord::createdAt, std::move(value)); }

    const std::optional<QDateTime>& completedAt() const { return values_.completedAt; }
    void setCompletedAt(std::optional<QDateTime> value) { set(&SynthesisRunRecord::completedAt, std::move(value)); }

    // One of SynthesisRunStatus.
    const QString& status() const { return values_.status; }
    void setStatus(QString value) { set(&SynthesisRunRecord::status, std::move(value)); }

    const QString& question() const { return values_.question; }
    void setQuestion(QString value) { set(&SynthesisRunRecord::question, std::move(value)); }

    const QString& provider() const { return values_.provider; }
    void setProvider(QString value) { set(&SynthesisRunRecord::provider, std::move(value)); }

    const QString& model() const { return values_.model; }
    void setModel(QString value) { set(&SynthesisRunRecord::model, std::move(value)); }

    const QString& scopeHash() const { return values_.scopeHash; }
    void setScopeHash(QString value) { set(&SynthesisRunRecord::scopeHash, std::move(value)); }

    // Why the run did not succeed.
    const std::optional<QString>& errorMessage() const { return values_.errorMessage; }
    void setErrorMessage(std::optional<QString> value) { set(&SynthesisRunRecord::errorMessage, std::move(value)); }

    const std::optional<QUuid>& retryOfID() const { return values_.retryOfID; }
    void setRetryOfID(std::optional<QUuid> value) { set(&SynthesisRunRecord::retryOfID, std::move(value)); }

    // The consent hash of the outbound request the user reviewed.
    const std::optional<QString>& requestHash() const { return values_.requestHash; }
    void setRequestHash(std::optional<QString> value) { set(&SynthesisRunRecord::requestHash, std::move(value)); }

    // The endpoint the request went to, as encoded URL text.
    const std::optional<QString>& destination() const { return values_.destination; }
    // The endpoint is kept without its user info and without query items that carry credentials
    // (keys, tokens, secrets, passwords, signatures), so no secret lands in the store.
    void setDestination(const std::optional<QUrl>& value);
    // The text setDestination keeps for the URL.
    static QString storedDestination(const QUrl& url);

    // JSON array of the evidence items as they were sent. Read from the store on first use;
    // throws ObjectStoreError.
    QByteArray evidenceData() const { return payload(&SynthesisRunRecord::evidenceData).value_or(QByteArray()); }
    void setEvidenceData(QByteArray value) { setPayload(&SynthesisRunRecord::evidenceData, std::move(value)); }

    // JSON of the result, written on success. Read from the store on first use; throws
    // ObjectStoreError.
    std::optional<QByteArray> resultData() const { return payload(&SynthesisRunRecord::resultData); }
    void setResultData(std::optional<QByteArray> value)
    {
        setPayload(&SynthesisRunRecord::resultData, std::move(value));
    }
    // The stored result read strictly; nothing when there is none or it cannot be read. Throws
    // ObjectStoreError.
    std::optional<EvidenceSynthesisResult> result() const;

    // "pending" -> "succeeded", "cancelled" or "failed", completed now. Each says whether it
    // applied: only a pending run ends.
    bool markSucceeded(QByteArray resultData);
    bool markCancelled(QString errorMessage);
    bool markFailed(QString errorMessage);

private:
    bool markEnded(const QString& status, std::optional<QString> errorMessage);
};

} // namespace quillbrae
