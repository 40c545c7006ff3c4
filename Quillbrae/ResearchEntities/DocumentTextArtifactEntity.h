#pragma once

#include "Store/Entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace quillbrae {

// The stored fields of a study-text version, in the order of its table, with their defaults.
struct DocumentTextArtifactRecord {
    QUuid id = QUuid::createUuid();
    QUuid documentID = QUuid::createUuid();
    QString sourceHash;
    QString extractorHash;
    QString extractionVersion;
    QString extractionMethod;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::int64_t versionNumber = 1;
    bool isCurrent = true;
    std::optional<QDateTime> supersededAt;
    Payload pagesData;
    Payload sectionsData;
    Payload evidenceData;
};

// One stored version of the study text extracted from one library document: its pages, section
// spans and evidence spans as JSON, and the hashes and version that say from which file and by
// which extractor it was made. Versions of a document are numbered from 1; at most one is
// current. Its payloads never change and the app never deletes one.
class DocumentTextArtifactEntity final : public Entity<DocumentTextArtifactRecord, DocumentTextArtifactEntity> {
public:
    static const EntityType& mapping();

    // A new version, not yet in a store: a new id, created now. Its writer always makes it current.
    DocumentTextArtifactEntity(QUuid documentID, QString sourceHash, QString extractorHash, QString extractionVersion,
                               QString extractionMethod, QByteArray pagesData, std::optional<QByteArray> sectionsData,
                               std::optional<QByteArray> evidenceData, std::int64_t versionNumber, bool isCurrent);
    explicit DocumentTextArtifactEntity(StoreConstruction);

    // The id of the DocumentEntity whose text this is.
    const QUuid& documentID() const { return values_.documentID; }
    void setDocumentID(QUuid value) { set(&DocumentTextArtifactRecord::documentID, value); }

    const QString& sourceHash() const { return values_.sourceHash; }
    void setSourceHash(QString value) { set(&DocumentTextArtifactRecord::sourceHash, std::move(value)); }

    const QString& extractorHash() const { return values_.extractorHash; }
    void setExtractorHash(QString value) { set(&DocumentTextArtifactRecord::extractorHash, std::move(value)); }

    const QString& extractionVersion() const { return values_.extractionVersion; }
    void setExtractionVersion(QString value) { set(&DocumentTextArtifactRecord::extractionVersion, std::move(value)); }

    // "embeddedText", "opticalCharacterRecognition" or "mixed"; another text is invalid stored
    // data, found when the artifact is decoded.
    const QString& extractionMethod() const { return values_.extractionMethod; }
    void setExtractionMethod(QString value) { set(&DocumentTextArtifactRecord::extractionMethod, std::move(value)); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&DocumentTextArtifactRecord::createdAt, std::move(value)); }

    // 1-based among the versions of the same document.
    std::int64_t versionNumber() const { return values_.versionNumber; }
    void setVersionNumber(std::int64_t value) { set(&DocumentTextArtifactRecord::versionNumber, value); }

    bool isCurrent() const { return values_.isCurrent; }
    void setIsCurrent(bool value) { set(&DocumentTextArtifactRecord::isCurrent, value); }

    const std::optional<QDateTime>& supersededAt() const { return values_.supersededAt; }
    void setSupersededAt(std::optional<QDateTime> value)
    {
        set(&DocumentTextArtifactRecord::supersededAt, std::move(value));
    }

    // JSON arrays of the artifact's pages, section spans and evidence spans. A reader treats an
    // absent section or evidence list as empty. Read from the store on first use; throw
    // ObjectStoreError.
    QByteArray pagesData() const { return payload(&DocumentTextArtifactRecord::pagesData).value_or(QByteArray()); }
    void setPagesData(QByteArray value) { setPayload(&DocumentTextArtifactRecord::pagesData, std::move(value)); }
    std::optional<QByteArray> sectionsData() const { return payload(&DocumentTextArtifactRecord::sectionsData); }
    void setSectionsData(std::optional<QByteArray> value)
    {
        setPayload(&DocumentTextArtifactRecord::sectionsData, std::move(value));
    }
    std::optional<QByteArray> evidenceData() const { return payload(&DocumentTextArtifactRecord::evidenceData); }
    void setEvidenceData(std::optional<QByteArray> value)
    {
        setPayload(&DocumentTextArtifactRecord::evidenceData, std::move(value));
    }

    // A current version stops being current at the given moment; an old one is never current
    // again. Says whether it applied.
    bool supersede(const QDateTime& moment);
};

} // namespace quillbrae
