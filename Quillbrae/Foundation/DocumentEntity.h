#pragma once

#include "Store/Entity.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace quillbrae {

class BatchEntity;
struct Citation;

// A document's review decision, computed from its flags and title, never stored.
enum class DocumentDecision { accepted, needsReview, notYetAccepted, dismissed };

// The states of local extraction.
struct DocumentExtractionState {
    static inline const QString pending = QStringLiteral("pending");
    static inline const QString extracted = QStringLiteral("extracted");
    static inline const QString failed = QStringLiteral("failed");
};

// The stored fields of a document, in the order of its table.
struct DocumentRecord {
    QUuid id;
    QString relativePath;
    QString contentType;
    QString category;
    std::int64_t byteCount = 0;
    QString sha256;
    std::optional<QString> extractedTitle;
    std::optional<QString> extractedAuthor;
    std::optional<QString> extractedYear;
    std::optional<QString> extractedDOI;
    std::optional<QString> extractedArxiv;
    std::optional<QString> extractedPMID;
    std::optional<QString> extractedISBN;
    std::optional<QString> extractedContainer;
    std::optional<QString> extractedPublisher;
    std::optional<QString> enrichmentSource;
    bool needsReview = false;
    bool reviewedByUser = false;
    bool excludedFromLibrary = false;
    std::optional<QString> perceptualHash;
    Payload sampleText;
    QString extractionState = DocumentExtractionState::pending;
    std::int64_t sourceRootIndex = 0;
    std::optional<QString> consolidatedFilename;
    std::optional<QString> consolidationOutcome;
    std::shared_ptr<BatchEntity> batch;
};

// The persisted record of one file found by a scan: where it lies and what it is, the citation
// fields read from it or confirmed for it, which step supplied them, the user's review decision
// and the outcome of copying it into the library. Deleted with its batch.
class DocumentEntity final : public Entity<DocumentRecord, DocumentEntity> {
public:
    static const EntityType& mapping();

    // A new document, not yet in a store: a new id, "pending", every optional field absent and
    // every flag false.
    DocumentEntity(QString relativePath, QString contentType, QString category, std::int64_t byteCount, QString sha256,
                   std::int64_t sourceRootIndex);
    explicit DocumentEntity(StoreConstruction);

    void setId(QUuid value) { set(&DocumentRecord::id, value); }

    // Below the scan base, components separated by "/".
    const QString& relativePath() const { return values_.relativePath; }
    void setRelativePath(QString value) { set(&DocumentRecord::relativePath, std::move(value)); }

    const QString& contentType() const { return values_.contentType; }
    void setContentType(QString value) { set(&DocumentRecord::contentType, std::move(value)); }

    // Raw name of the file's DocumentCategory.
    const QString& category() const { return values_.category; }
    void setCategory(QString value) { set(&DocumentRecord::category, std::move(value)); }

    std::int64_t byteCount() const { return values_.byteCount; }
    void setByteCount(std::int64_t value) { set(&DocumentRecord::byteCount, value); }

    const QString& sha256() const { return values_.sha256; }
    void setSha256(QString value) { set(&DocumentRecord::sha256, std::move(value)); }

    const std::optional<QString>& extractedTitle() const { return values_.extractedTitle; }
    void setExtractedTitle(std::optional<QString> value) { set(&DocumentRecord::extractedTitle, std::move(value)); }

    const std::optional<QString>& extractedAuthor() const { return values_.extractedAuthor; }
    void setExtractedAuthor(std::optional<QString> value) { set(&DocumentRecord::extractedAuthor, std::move(value)); }

    const std::optional<QString>& extractedYear() const { return values_.extractedYear; }
    void setExtractedYear(std::optional<QString> value) { set(&DocumentRecord::extractedYear, std::move(value)); }

    const std::optional<QString>& extractedDOI() const { return values_.extractedDOI; }
    void setExtractedDOI(std::optional<QString> value) { set(&DocumentRecord::extractedDOI, std::move(value)); }

    const std::optional<QString>& extractedArxiv() const { return values_.extractedArxiv; }
    void setExtractedArxiv(std::optional<QString> value) { set(&DocumentRecord::extractedArxiv, std::move(value)); }

    const std::optional<QString>& extractedPMID() const { return values_.extractedPMID; }
    void setExtractedPMID(std::optional<QString> value) { set(&DocumentRecord::extractedPMID, std::move(value)); }

    const std::optional<QString>& extractedISBN() const { return values_.extractedISBN; }
    void setExtractedISBN(std::optional<QString> value) { set(&DocumentRecord::extractedISBN, std::move(value)); }

    const std::optional<QString>& extractedContainer() const { return values_.extractedContainer; }
    void setExtractedContainer(std::optional<QString> value)
    {
        set(&DocumentRecord::extractedContainer, std::move(value));
    }

    const std::optional<QString>& extractedPublisher() const { return values_.extractedPublisher; }
    void setExtractedPublisher(std::optional<QString> value)
    {
        set(&DocumentRecord::extractedPublisher, std::move(value));
    }

    // Which step last supplied citation fields.
    const std::optional<QString>& enrichmentSource() const { return values_.enrichmentSource; }
    void setEnrichmentSource(std::optional<QString> value) { set(&DocumentRecord::enrichmentSource, std::move(value)); }

    bool needsReview() const { return values_.needsReview; }
    void setNeedsReview(bool value) { set(&DocumentRecord::needsReview, value); }

    // The user accepted the document.
    bool reviewedByUser() const { return values_.reviewedByUser; }
    void setReviewedByUser(bool value) { set(&DocumentRecord::reviewedByUser, value); }

    // The user dismissed the document; it stays out of the library.
    bool excludedFromLibrary() const { return values_.excludedFromLibrary; }
    void setExcludedFromLibrary(bool value) { set(&DocumentRecord::excludedFromLibrary, value); }

    const std::optional<QString>& perceptualHash() const { return values_.perceptualHash; }
    void setPerceptualHash(std::optional<QString> value) { set(&DocumentRecord::perceptualHash, std::move(value)); }

    // Read from the store on first use. Throws ObjectStoreError.
    std::optional<QString> sampleText() const;
    void setSampleText(const std::optional<QString>& value);

    const QString& extractionState() const { return values_.extractionState; }
    void setExtractionState(QString value) { set(&DocumentRecord::extractionState, std::move(value)); }

    // Position of the document's source folder in its batch's bookmark archive.
    std::int64_t sourceRootIndex() const { return values_.sourceRootIndex; }
    void setSourceRootIndex(std::int64_t value) { set(&DocumentRecord::sourceRootIndex, value); }

    const std::optional<QString>& consolidatedFilename() const { return values_.consolidatedFilename; }
    void setConsolidatedFilename(std::optional<QString> value)
    {
        set(&DocumentRecord::consolidatedFilename, std::move(value));
    }

    const std::optional<QString>& consolidationOutcome() const { return values_.consolidationOutcome; }
    void setConsolidationOutcome(std::optional<QString> value)
    {
        set(&DocumentRecord::consolidationOutcome, std::move(value));
    }

    // The owning batch; deleting the document leaves it, deleting it deletes the document.
    const std::shared_ptr<BatchEntity>& batch() const { return values_.batch; }
    void setBatch(std::shared_ptr<BatchEntity> value) { set(&DocumentRecord::batch, std::move(value)); }

    // The title is present and not empty after trimming white space and line breaks.
    bool hasTitle() const;
    bool isAccepted() const;
    // A catalog confirmed the fields and they need no review.
    bool isVerified() const;
    DocumentDecision decision() const;
    // "author – title (year)" from the parts present, else the file name.
    QString displayTitle() const
    {
        return displayTitle(values_.extractedTitle, values_.extractedAuthor, values_.extractedYear,
                            values_.relativePath);
    }
    // The same of a document's values, which may be copies read on another thread.
    static QString displayTitle(const std::optional<QString>& title, const std::optional<QString>& author,
                                const std::optional<QString>& year, const QString& relativePath);
    // Case-insensitive containment (diacritics count) in the display title, author text, DOI
    // text or relative path; an empty search text matches nothing.
    bool matches(const QString& searchText) const;
    QString authorText() const { return values_.extractedAuthor.value_or(QString()); }
    QString yearText() const { return values_.extractedYear.value_or(QString()); }
    QString doiText() const { return values_.extractedDOI.value_or(QString()); }

    // Merges a citation's title, authors ("Family, Given; Family"), year, DOI, container title and
    // publisher where present, and records `source` as the enrichment source. Flags, identifiers
    // and the extraction state are the caller's to set.
    void apply(const Citation& citation, const QString& source);
    // A "document" citation built from the extracted fields; the arXiv and PubMed identifiers are
    // not carried.
    Citation citation() const;
};

} // namespace quillbrae
