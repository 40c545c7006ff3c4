/*
 * Defines how a DocumentEntity is stored and the values derived from its record. mapping() lists
 * each DocumentRecord field with its kind: the sample text as a lazily read payload, and the batch
 * as a cascading reference. The other methods work only on the in-memory values_: review state is
 * computed from flags and title, text is built for display and search, and citation fields are
 * copied to and from a Citation.
 */
#include "Foundation/DocumentEntity.h"

#include "Foundation/BatchEntity.h"

#include "Citation/Citation.h"
#include "Citation/YearText.h"

#include <algorithm>
#include <array>

namespace quillbrae {

namespace {

// The catalog steps whose fields count as confirmed.
const std::array<QString, 7> kVerifiedSources = {
    QStringLiteral("crossref"),         QStringLiteral("pubmed"), QStringLiteral("arxiv"),
    QStringLiteral("openlibrary"),      QStringLiteral("online"), QStringLiteral("crossref-title-search"),
    QStringLiteral("semantic-scholar"),
};

// Trailing slashes are removed first, but never the last character, so "a/b/c.pdf/" gives "c.pdf",
// a path with no slash comes back whole, and "/" stays "/" before the split.
QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    return trimmed.section('/', -1);
}

} // namespace

// The static is built on the first call and shared after that. Its field list follows the order of
// DocumentRecord, the table's column order.
const EntityType& DocumentEntity::mapping()
{
    static const EntityType type =
        describe("DocumentEntity",
                 {
                     columnField<&DocumentRecord::id>("id"),
                     columnField<&DocumentRecord::relativePath>("relativePath"),
                     columnField<&DocumentRecord::contentType>("contentType"),
                     columnField<&DocumentRecord::category>("category"),
                     columnField<&DocumentRecord::byteCount>("byteCount"),
                     columnField<&DocumentRecord::sha256>("sha256"),
                     columnField<&DocumentRecord::extractedTitle>("extractedTitle"),
                     columnField<&DocumentRecord::extractedAuthor>("extractedAuthor"),
                     columnField<&DocumentRecord::extractedYear>("extractedYear"),
                     columnField<&DocumentRecord::extractedDOI>("extractedDOI"),
                     columnField<&DocumentRecord::extractedArxiv>("extractedArxiv"),
                     columnField<&DocumentRecord::extractedPMID>("extractedPMID"),
                     columnField<&DocumentRecord::extractedISBN>("extractedISBN"),
                     columnField<&DocumentRecord::extractedContainer>("extractedContainer"),
                     columnField<&DocumentRecord::extractedPublisher>("extractedPublisher"),
                     columnField<&DocumentRecord::enrichmentSource>("enrichmentSource"),
                     columnField<&DocumentRecord::needsReview>("needsReview"),
                     columnField<&DocumentRecord::reviewedByUser>("reviewedByUser"),
                     columnField<&DocumentRecord::excludedFromLibrary>("excludedFromLibrary"),
                     columnField<&DocumentRecord::perceptualHash>("perceptualHash"),
                     payloadField<&DocumentRecord::sampleText>("sampleText"),
                     columnField<&DocumentRecord::extractionState>("extractionState"),
                     columnField<&DocumentRecord::sourceRootIndex>("sourceRootIndex"),
                     columnField<&DocumentRecord::consolidatedFilename>("consolidatedFilename"),
                     columnField<&DocumentRecord::consolidationOutcome>("consolidationOutcome"),
                     referenceField<&DocumentRecord::batch>("batch", DeleteRule::cascade),
                 });
    return type;
}

DocumentEntity::DocumentEntity(QString relativePath, QString contentType, QString category, std::int64_t byteCount,
                               QString sha256, std::int64_t sourceRootIndex)
{
    // Each construction draws a fresh random id. Fields not set here keep DocumentRecord's
    // defaults, for example "pending" and false flags.
    values_.id = QUuid::createUuid();
    values_.relativePath = std::move(relativePath);
    values_.contentType = std::move(contentType);
    values_.category = std::move(category);
    values_.byteCount = byteCount;
    values_.sha256 = std::move(sha256);
    values_.sourceRootIndex = sourceRootIndex;
}

// Leaves every value at its default and creates no id, so the store must fill in the record.
DocumentEntity::DocumentEntity(StoreConstruction)
{
}

std::optional<QString> DocumentEntity::sampleText() const
{
    // An absent payload stays absent. Stored bytes are decoded as UTF-8, the inverse of
    // setSampleText.
    const std::optional<QByteArray> bytes = payload(&DocumentRecord::sampleText);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void DocumentEntity::setSampleText(const std::optional<QString>& value)
{
    // Absent text clears the payload instead of storing empty bytes.
    setPayload(&DocumentRecord::sampleText, value ? std::optional(value->toUtf8()) : std::nullopt);
}

bool DocumentEntity::hasTitle() const
{
    // trimmed() strips spaces, tabs and line breaks, so a title of " \n\t" counts as missing.
    return values_.extractedTitle && !values_.extractedTitle->trimmed().isEmpty();
}

bool DocumentEntity::isAccepted() const
{
    return values_.reviewedByUser && !values_.excludedFromLibrary && hasTitle();
}

bool DocumentEntity::isVerified() const
{
    // Matching is exact and case-sensitive: "Crossref" or any other spelling is not verified, and
    // needsReview overrides even a listed source.
    return values_.enrichmentSource && !values_.needsReview
        && std::ranges::find(kVerifiedSources, *values_.enrichmentSource) != kVerifiedSources.end();
}

DocumentDecision DocumentEntity::decision() const
{
    // The order of the checks sets precedence: dismissal beats acceptance, and acceptance beats
    // needsReview, so an accepted document that still needs review reports accepted.
    if (values_.excludedFromLibrary)
        return DocumentDecision::dismissed;
    if (isAccepted())
        return DocumentDecision::accepted;
    if (values_.needsReview)
        return DocumentDecision::needsReview;
    return DocumentDecision::notYetAccepted;
}

QString DocumentEntity::displayTitle(const std::optional<QString>& title, const std::optional<QString>& author,
                                     const std::optional<QString>& year, const QString& relativePath)
{
    // Only an absent or literally empty title falls back to the file name. A title of spaces is
    // used as it stands.
    if (!title || title->isEmpty())
        return lastPathComponent(relativePath);
    // Sized once: the inventory makes this text for every document it sorts by title.
    QString result;
    // The en dash is one UTF-16 unit, so each separator counts 3. For author "A", title "T" and
    // year "2020" this reserves 4 + 1 + 7 = 12, the exact length of "A – T (2020)".
    result.reserve((author ? author->size() + 3 : 0) + title->size() + (year ? year->size() + 3 : 0));
    // A present but empty author still adds the separator, giving " – T".
    if (author) {
        result += *author;
        result += u" \u2013 ";
    }
    result += *title;
    if (year) {
        result += u" (";
        result += *year;
        result += u')';
    }
    return result;
}

bool DocumentEntity::matches(const QString& searchText) const
{
    if (searchText.isEmpty())
        return false;
    // Qt::CaseInsensitive folds case, so "MÜLLER" finds "Müller", but it does not remove accents,
    // so "Muller" does not.
    const auto contains = [&](const QString& text) { return text.contains(searchText, Qt::CaseInsensitive); };
    return contains(displayTitle()) || contains(authorText()) || contains(doiText()) || contains(values_.relativePath);
}

void DocumentEntity::apply(const Citation& citation, const QString& source)
{
    // The lambda dereferences without checking and is only called after the field's own presence
    // test.
    const auto text = [](const std::optional<std::string>& value) { return QString::fromStdString(*value); };
    if (citation.title)
        setExtractedTitle(text(citation.title));
    // An empty author list keeps the existing author text instead of clearing it.
    if (!citation.authors.empty()) {
        QStringList names;
        for (const CitationAuthor& author : citation.authors) {
            QString name = QString::fromStdString(author.family);
            if (author.given)
                name += QStringLiteral(", ") + QString::fromStdString(*author.given);
            names.append(name);
        }
        setExtractedAuthor(names.join(QStringLiteral("; ")));
    }
    // The numeric year goes through yearText, so citation() can later read it back with
    // parseYearText.
    if (citation.year)
        setExtractedYear(QString::fromStdString(quillbrae::yearText(*citation.year)));
    if (citation.doi)
        setExtractedDOI(text(citation.doi));
    if (citation.containerTitle)
        setExtractedContainer(text(citation.containerTitle));
    if (citation.publisher)
        setExtractedPublisher(text(citation.publisher));
    // The source is recorded even when the citation supplied no field at all.
    setEnrichmentSource(source);
}

Citation DocumentEntity::citation() const
{
    const auto text = [](const std::optional<QString>& value) -> std::optional<std::string> {
        if (!value)
            return std::nullopt;
        return value->toStdString();
    };
    // A year text that does not parse, such as "c. 2020" or one beyond the int64 range, becomes an
    // absent year instead of an error.
    const std::optional<std::int64_t> year =
        values_.extractedYear ? parseYearText(values_.extractedYear->toStdString()) : std::nullopt;
    // The author text is passed as one stored string. The arXiv and PubMed fields are not passed
    // at all.
    return Citation("document", text(values_.extractedTitle), text(values_.extractedAuthor), year,
                    text(values_.extractedDOI), text(values_.extractedContainer), text(values_.extractedPublisher),
                    text(values_.extractedISBN));
}

} // namespace quillbrae
