/*
 * Turns a stored profile contract into what the project page shows, and narrows the project's
 * documents by what the user picks in it. The constructor decodes the contract once and fills the
 * row count, engine label, per-column completeness, alerts and per-column top values. The static
 * helpers need no model. fieldValues maps a contract column name, normalised to lower-cased
 * letters, onto the document accessor behind it. documents then matches those values for a
 * Distribution, takes an empty list as Missing, and counts shared SHA-256 hashes for Duplicates,
 * the same counting duplicateSummary reports.
 */
#include "Research/ResearchResultModel.h"

#include "Research/CitationAnalysisRows.h"
#include "ResearchEntities/ProjectCitationScope.h"

#include "Analysis/TalvikContractDecoder.h"
#include "Platform/Text.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace quillbrae {
namespace {

// Bridges a std::string text function to QString by a round trip through std::string; each
// trimming below goes through it.
QString applied(std::string (*transform)(std::string_view), const QString& text)
{
    return QString::fromStdString(transform(text.toStdString()));
}

// A present text as one value, even when it is empty.
QStringList present(const std::optional<QString>& text)
{
    // Keeping an empty present text as a value means a stored "" year does not count as missing
    // for the Missing filter.
    return text ? QStringList{*text} : QStringList{};
}

// Unlike present, an empty text gives no value, so these fields count as missing when blank.
QStringList nonEmpty(const QString& text)
{
    return text.isEmpty() ? QStringList{} : QStringList{text};
}

// An identifier as one value when it is present and not empty once trimmed.
QStringList identifier(const std::optional<QString>& text)
{
    // Trimming comes first, so an identifier of only blanks counts as missing, and "
    // 10.1000/one\n" gives "10.1000/one".
    return text ? nonEmpty(applied(trimmedWhitespaceAndNewlines, *text)) : QStringList{};
}

// The pieces between ";" trimmed of spaces and tabs, the empty ones left out.
QStringList authors(const std::optional<QString>& text)
{
    QStringList names;
    if (!text)
        return names;
    // SkipEmptyParts only drops pieces between adjacent separators; a piece of blanks survives the
    // split and is dropped after trimming: " A ;; \t;B\t; " gives "A" and "B".
    for (const QString& piece : text->split(u';', Qt::SkipEmptyParts)) {
        const QString name = applied(trimmedWhitespace, piece);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// One top value of a profile column with the number of rows holding it.
struct TopValue {
    QString value;
    // One stands in when the service gives no count or a non-number, so a plain string still
    // weighs as one row.
    double count = 1;
};

// A list field's top values are joined entries (several authors of one citation): each entry is
// a value of its own, as a document holds it, counted as often as the rows it stands in, and the
// entries are ranked again by those counts (the first seen first among equals).
QStringList splitIntoEntries(const std::vector<TopValue>& joined)
{
    // Worked case: "A; B" counted 2, "B" counted 1 and "C; A" counted 1 give A 3, B 3 and C 1,
    // hence A, B, C, with A before B because it was seen first.
    std::vector<TopValue> entries;
    for (const TopValue& top : joined) {
        for (const QString& entry : citationListEntries(top.value)) {
            // A linear search by value merges repeated entries and keeps first-seen order, which
            // the stable sort relies on to break ties.
            const auto seen = std::ranges::find(entries, entry, &TopValue::value);
            if (seen == entries.end())
                entries.push_back({entry, top.count});
            else
                seen->count += top.count;
        }
    }
    // Descending by count; the stable sort leaves equal counts in first-seen order.
    std::ranges::stable_sort(entries, std::ranges::greater(), &TopValue::count);
    QStringList values;
    for (const TopValue& entry : entries)
        values.append(entry.value);
    return values;
}

// The top values of a profile column: the text of each {"value", "count"} object, as the service
// writes them, and each plain string; other elements are skipped. None without a "topValues" list.
std::optional<QStringList> topValues(const TalvikColumnProfile& profile)
{
    // A missing key or a non-array "topValues" gives no distribution at all, while an empty array
    // gives an empty one; callers of distributions can tell these apart.
    const auto found = profile.details.find("topValues");
    if (found == profile.details.end() || !found->second.arrayValue())
        return std::nullopt;
    std::vector<TopValue> tops;
    for (const JSONValue& element : *found->second.arrayValue()) {
        // A plain string is taken whole with count 1. For an object, text is replaced by its
        // "value" string, so an object without one, or with a non-string value, is skipped.
        // Numbers, null, booleans and arrays give no string and are skipped too.
        const std::string* text = element.stringValue();
        double count = 1;
        if (const JSONValue::Object* object = element.objectValue()) {
            const auto value = object->find("value");
            text = value == object->end() ? nullptr : value->second.stringValue();
            if (const auto counted = object->find("count"); counted != object->end())
                count = counted->second.numberValue().value_or(1);
        }
        if (text)
            tops.push_back({QString::fromStdString(*text), count});
    }
    const QString name = QString::fromStdString(profile.name);
    // The list-field check runs on the normalised name, so a column named "Author" is split like
    // "authors".
    if (isCitationListField(ResearchResultModel::normalizedFieldName(name)))
        return splitIntoEntries(tops);
    QStringList values;
    for (const TopValue& top : tops)
        values.append(top.value);
    return values;
}

// How many of the documents have each non-empty SHA-256.
std::map<QString, std::size_t> contentHashCounts(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    std::map<QString, std::size_t> counts;
    for (const auto& document : documents) {
        // Empty hashes are left out, so documents without a hash are never taken as duplicates of
        // one another.
        if (!document->sha256().isEmpty())
            ++counts[document->sha256()];
    }
    return counts;
}

bool matchesValue(const QString& documentValue, const QString& selected)
{
    const std::string value = documentValue.toStdString();
    const std::string search = selected.toStdString();
    // Either a whole match or a substring, letter case aside: "20" keeps the years "2021" and
    // "2020" but not "1999".
    return compareIgnoringCase(value, search) == 0 || containsIgnoringCase(value, search);
}

} // namespace

ResearchResultModel::ResearchResultModel(std::string_view resultData)
{
    // A failed decode throws out of the constructor, so no partly filled model is ever left
    // behind.
    const TalvikContract contract = TalvikContractDecoder::decode(resultData);
    const std::vector<TalvikColumnProfile> profiles = contract.columnProfiles();
    // A missing descriptor and a descriptor with no row count both give 0.
    rowCount = contract.descriptor() ? contract.descriptor()->rowCount.value_or(0) : 0;
    engine = QString::fromStdString(contract.engine().name + " " + contract.engine().version);
    for (const TalvikColumnProfile& profile : profiles) {
        const QString name = QString::fromStdString(profile.name);
        // The count is clamped at 0: a profile with count 5 and nullCount 7 gives 0 present of 5.
        completeness.push_back({.name = name,
                                .presentCount = std::max<std::int64_t>(profile.count - profile.nullCount, 0),
                                .totalCount = profile.count});
        // Every column gets a completeness entry, but only those with a "topValues" array get a
        // distributions entry.
        if (auto values = topValues(profile))
            distributions.emplace(name, std::move(*values));
    }
    alerts = contract.alerts();
}

std::vector<std::shared_ptr<DocumentEntity>>
ResearchResultModel::documents(const std::vector<std::shared_ptr<DocumentEntity>>& documents,
                               const std::optional<Selection>& selection)
{
    // Without a selection the input comes back unchanged and in its order.
    if (!selection)
        return documents;
    std::vector<std::shared_ptr<DocumentEntity>> kept;
    // The three alternatives are tried in turn; the final else is the Duplicates case.
    if (const auto* distribution = std::get_if<Distribution>(&*selection)) {
        for (const auto& document : documents) {
            // One matching value is enough, so a citation with several authors is kept for any one
            // of them.
            const QStringList values = fieldValues(distribution->field, *document);
            if (std::ranges::any_of(values,
                                    [&](const QString& value) { return matchesValue(value, distribution->value); }))
                kept.push_back(document);
        }
    } else if (const auto* missing = std::get_if<Missing>(&*selection)) {
        for (const auto& document : documents) {
            // A name with no document accessor gives no values, so Missing on it keeps every
            // document.
            if (fieldValues(missing->field, *document).isEmpty())
                kept.push_back(document);
        }
    } else {
        // Counts cover the given documents only; a hash shared with a document outside the list
        // does not count.
        const auto counts = contentHashCounts(documents);
        for (const auto& document : documents) {
            // A document with an empty hash is absent from the counts and so is never kept here.
            const auto count = counts.find(document->sha256());
            if (count != counts.end() && count->second > 1)
                kept.push_back(document);
        }
    }
    return kept;
}

QStringList ResearchResultModel::fieldValues(const QString& field, const DocumentEntity& document)
{
    const QString name = normalizedFieldName(field);
    if (name == u"authors" || name == u"author")
        return authors(document.extractedAuthor());
    if (name == u"year")
        return present(document.extractedYear());
    if (name == u"venue" || name == u"container")
        return present(document.extractedContainer());
    if (name == u"publisher")
        return present(document.extractedPublisher());
    if (name == u"title")
        return present(document.extractedTitle());
    if (name == u"category")
        return nonEmpty(document.category());
    if (name == u"contenttype")
        return nonEmpty(document.contentType());
    // The byte count always gives one value, 0 included, so this field is never missing.
    if (name == u"bytecount")
        return {QString::number(document.byteCount())};
    // DOI, arXiv, PMID and ISBN in that order, each trimmed and present only when non-empty.
    if (name == u"identifiers")
        return identifier(document.extractedDOI()) + identifier(document.extractedArxiv())
            + identifier(document.extractedPMID()) + identifier(document.extractedISBN());
    if (name == u"doi")
        return identifier(document.extractedDOI());
    if (name == u"arxiv")
        return identifier(document.extractedArxiv());
    if (name == u"pmid")
        return identifier(document.extractedPMID());
    if (name == u"isbn")
        return identifier(document.extractedISBN());
    if (name == u"enrichmentsource")
        return identifier(document.enrichmentSource());
    // Always one value, so a catalogVerified column is never missing.
    if (name == u"catalogverified")
        return {document.isVerified() ? QStringLiteral("true") : QStringLiteral("false")};
    if (name == u"duplicatesha" || name == u"duplicategroup")
        return nonEmpty(document.sha256());
    // Any other name, such as "id", gives no values.
    return {};
}

QString ResearchResultModel::normalizedFieldName(const QString& field)
{
    // Lower-cases first, then keeps letters only: "isbn-13" gives "isbn" and "2024" gives an empty
    // name.
    return QString::fromStdString(keepingCodePoints(lowercased(field.toStdString()), isLetter));
}

bool ResearchResultModel::isDrillableField(const QString& field)
{
    // Names are compared after normalising, so "duplicate_group" qualifies; title, category,
    // contenttype, bytecount and catalogverified have document values but are not listed.
    static const QStringList drillable{
        "authors", "author", "year", "venue", "container",        "publisher",    "identifiers",
        "doi",     "arxiv",  "pmid", "isbn",  "enrichmentsource", "duplicatesha", "duplicategroup",
    };
    return drillable.contains(normalizedFieldName(field));
}

ResearchResultModel::DuplicateSummary
ResearchResultModel::duplicateSummary(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    DuplicateSummary summary;
    // Each hash seen more than once is one group and its size is added to documentCount: hashes a,
    // a, b, b, b give 2 groups of 5 documents.
    for (const auto& [hash, count] : contentHashCounts(documents)) {
        if (count > 1) {
            ++summary.groupCount;
            summary.documentCount += count;
        }
    }
    return summary;
}

bool ResearchResultModel::isCitationRunVisualizable(const AnalysisRunEntity& run, const ResearchProject& project,
                                                    StoreContext& context)
{
    // The staleness check, which reads the store and may throw, runs only after every cheaper
    // check passes.
    if (run.status() != AnalysisRunStatus::completed || run.operation() != AnalysisOperation::profile)
        return false;
    const auto& version = run.datasetVersion();
    // isAccepted is optional; only true passes, so false and no value both fail.
    if (!version || version->format() != DatasetVersionFormat::citationRecords || version->isAccepted() != true)
        return false;
    // An absent content hash and an empty one both fail.
    if (!version->schemaData() || version->contentHash().value_or(QString()).isEmpty())
        return false;
    return !isStale(*version, project, context);
}

} // namespace quillbrae
