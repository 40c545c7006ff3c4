#pragma once

#include "ResearchEntities/ResearchProject.h"
#include "Store/Entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace quillbrae {

// What a candidate is. Stored as text: any other text loads.
struct StudyArtifactCandidateKind {
    static inline const QString table = QStringLiteral("table");
    static inline const QString figure = QStringLiteral("figure");
};

// The review states of a candidate: pending, then accepted or rejected once.
struct StudyArtifactCandidateState {
    static inline const QString pending = QStringLiteral("pending");
    static inline const QString accepted = QStringLiteral("accepted");
    static inline const QString rejected = QStringLiteral("rejected");
};

// The stored fields of a candidate, in the order of its table, with their defaults.
struct StudyArtifactCandidateRecord {
    QUuid id = QUuid::createUuid();
    QString identity;
    std::shared_ptr<ResearchProject> project;
    QUuid documentID = QUuid::createUuid();
    QString sourceHash;
    std::optional<QUuid> textArtifactID;
    std::int64_t textArtifactVersion = 1;
    QString extractorHash;
    QString artifactExtractionVersion;
    QString discoveryVersion;
    std::int64_t pageNumber = 1;
    QString kind = StudyArtifactCandidateKind::table;
    QString label;
    QString caption;
    double confidence = 0;
    QString discoveryMethod;
    QString state = StudyArtifactCandidateState::pending;
    bool isCurrent = true;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> reviewedAt;
    std::optional<QUuid> acceptedDatasetVersionID;
    Payload payloadData;
};

// One table or figure that discovery found in a document's study text, for the user to review.
// Its text artifact, document and accepted dataset version are named by id only. The app never
// deletes one; deleting its project clears `project`.
class StudyArtifactCandidateEntity final : public Entity<StudyArtifactCandidateRecord, StudyArtifactCandidateEntity> {
public:
    static const EntityType& mapping();

    // A new pending, current candidate, not yet in a store: a new id, created now, not reviewed.
    StudyArtifactCandidateEntity(QString identity, std::shared_ptr<ResearchProject> project, QUuid documentID,
                                 QString sourceHash, std::int64_t pageNumber, QString kind,
                                 std::optional<QUuid> textArtifactID, std::int64_t textArtifactVersion,
                                 QString extractorHash, QString artifactExtractionVersion, QString discoveryVersion,
                                 QString label, QString caption, double confidence, QString discoveryMethod,
                                 std::optional<QByteArray> payloadData);
    explicit StudyArtifactCandidateEntity(StoreConstruction);

    // The key by which discovery recognises the same candidate again.
    const QString& identity() const { return values_.identity; }
    void setIdentity(QString value) { set(&StudyArtifactCandidateRecord::identity, std::move(value)); }

    const std::shared_ptr<ResearchProject>& project() const { return values_.project; }
    void setProject(std::shared_ptr<ResearchProject> value)
    {
        set(&StudyArtifactCandidateRecord::project, std::move(value));
    }

    const QUuid& documentID() const { return values_.documentID; }
    void setDocumentID(QUuid value) { set(&StudyArtifactCandidateRecord::documentID, value); }

    const QString& sourceHash() const { return values_.sourceHash; }
    void setSourceHash(QString value) { set(&StudyArtifactCandidateRecord::sourceHash, std::move(value)); }

    // The DocumentTextArtifactEntity it was found in, and that artifact's version, extractor hash
    // and extraction version.
    const std::optional<QUuid>& textArtifactID() const { return values_.textArtifactID; }
    void setTextArtifactID(std::optional<QUuid> value)
    {
        set(&StudyArtifactCandidateRecord::textArtifactID, std::move(value));
    }
    std::int64_t textArtifactVersion() const { return values_.textArtifactVersion; }
    void setTextArtifactVersion(std::int64_t value) { set(&StudyArtifactCandidateRecord::textArtifactVersion, value); }
    const QString& extractorHash() const { return values_.extractorHash; }
    void setExtractorHash(QString value) { set(&StudyArtifactCandidateRecord::extractorHash, std::move(value)); }
    const QString& artifactExtractionVersion() const { return values_.artifactExtractionVersion; }
    void setArtifactExtractionVersion(QString value)
    {
        set(&StudyArtifactCandidateRecord::artifactExtractionVersion, std::move(value));
    }

    const QString& discoveryVersion() const { return values_.discoveryVersion; }
    void setDiscoveryVersion(QString value) { set(&StudyArtifactCandidateRecord::discoveryVersion, std::move(value)); }

    std::int64_t pageNumber() const { return values_.pageNumber; }
    void setPageNumber(std::int64_t value) { set(&StudyArtifactCandidateRecord::pageNumber, value); }

    // One of StudyArtifactCandidateKind.
    const QString& kind() const { return values_.kind; }
    void setKind(QString value) { set(&StudyArtifactCandidateRecord::kind, std::move(value)); }

    const QString& label() const { return values_.label; }
    void setLabel(QString value) { set(&StudyArtifactCandidateRecord::label, std::move(value)); }

    const QString& caption() const { return values_.caption; }
    void setCaption(QString value) { set(&StudyArtifactCandidateRecord::caption, std::move(value)); }

    double confidence() const { return values_.confidence; }
    void setConfidence(double value) { set(&StudyArtifactCandidateRecord::confidence, value); }

    const QString& discoveryMethod() const { return values_.discoveryMethod; }
    void setDiscoveryMethod(QString value) { set(&StudyArtifactCandidateRecord::discoveryMethod, std::move(value)); }

    // One of StudyArtifactCandidateState.
    const QString& state() const { return values_.state; }
    void setState(QString value) { set(&StudyArtifactCandidateRecord::state, std::move(value)); }

    // Whether the latest discovery over its document, for its project, still found it.
    bool isCurrent() const { return values_.isCurrent; }
    void setIsCurrent(bool value) { set(&StudyArtifactCandidateRecord::isCurrent, value); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&StudyArtifactCandidateRecord::createdAt, std::move(value)); }

    const std::optional<QDateTime>& reviewedAt() const { return values_.reviewedAt; }
    void setReviewedAt(std::optional<QDateTime> value)
    {
        set(&StudyArtifactCandidateRecord::reviewedAt, std::move(value));
    }

    // For an accepted table, the id of the dataset version it was written as.
    const std::optional<QUuid>& acceptedDatasetVersionID() const { return values_.acceptedDatasetVersionID; }
    void setAcceptedDatasetVersionID(std::optional<QUuid> value)
    {
        set(&StudyArtifactCandidateRecord::acceptedDatasetVersionID, std::move(value));
    }

    // The table read from the page as canonical tabular bytes; none when the discoverer gave no
    // table. Read from the store on first use; throws ObjectStoreError.
    std::optional<QByteArray> payloadData() const { return payload(&StudyArtifactCandidateRecord::payloadData); }
    void setPayloadData(std::optional<QByteArray> value)
    {
        setPayload(&StudyArtifactCandidateRecord::payloadData, std::move(value));
    }

    // "pending" -> "accepted", reviewed now; a table names the dataset version it was written as,
    // a figure none. Says whether it applied: only a pending candidate is reviewed.
    bool accept(std::optional<QUuid> acceptedDatasetVersionID);
    // "pending" -> "rejected", reviewed now.
    bool reject();
};

} // namespace quillbrae
