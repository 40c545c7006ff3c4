/*
 * Serializes citation analysis records as canonical JSON rows, writing null for absent optional
 * fields and joining list fields with the shared "; " separator. isCitationListField and
 * citationListEntries work the other way: they tell which normalized field names hold joined lists
 * and split such a string back into trimmed, non-empty entries.
 */
#include "Research/CitationAnalysisRows.h"

#include "Platform/JSONWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quillbrae {
namespace {

template <typename Value>
nlohmann::json valueOrNull(const std::optional<Value>& value)
{
    // An absent value becomes JSON null rather than a missing key, so every row has the same keys.
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// A citation whose entries are all empty has none, as the page's drill-down reads it.
nlohmann::json joinedOrNull(const std::vector<std::string>& entries)
{
    // An empty vector also gives null, because all_of is true when there are no elements; {"Ann",
    // ""} still joins, to "Ann; ".
    if (std::ranges::all_of(entries, &std::string::empty))
        return nullptr;
    const std::string separator = citationListSeparator().toStdString();
    std::string joined;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (index > 0)
            joined += separator;
        joined += entries[index];
    }
    return joined;
}

} // namespace

const QString& citationListSeparator()
{
    static const QString separator = QStringLiteral("; ");
    return separator;
}

std::string citationAnalysisRowsJSON(const std::vector<CitationAnalysisRecord>& records)
{
    nlohmann::json rows = nlohmann::json::array();
    for (const CitationAnalysisRecord& record : records) {
        std::vector<std::string> identifiers;
        // Only the identifier values are kept; their kinds are dropped, so {a, b} becomes "a; b"
        // without saying which kind each is.
        for (const auto& [kind, value] : record.identifiers)
            identifiers.push_back(value);
        rows.push_back({
            {"id", record.id},
            {"title", record.title},
            {"authors", joinedOrNull(record.authors)},
            {"year", valueOrNull(record.year)},
            {"venue", valueOrNull(record.venue)},
            {"publisher", valueOrNull(record.publisher)},
            {"contentType", record.contentType},
            {"category", record.category},
            {"byteCount", record.byteCount},
            {"identifiers", joinedOrNull(identifiers)},
            {"enrichmentSource", valueOrNull(record.enrichmentSource)},
            {"catalogVerified", record.catalogVerified},
            {"duplicateSHA", valueOrNull(record.duplicateSHA)},
            {"duplicateGroup", valueOrNull(record.duplicateGroup)},
        });
    }
    // Canonical encoding gives equal text for equal rows.
    return encodeCanonicalJSON(rows);
}

bool isCitationListField(const QString& normalizedField)
{
    // The name must already be normalized; both the singular and the plural author field count.
    return normalizedField == u"authors" || normalizedField == u"author" || normalizedField == u"identifiers";
}

QStringList citationListEntries(const QString& joined)
{
    QStringList entries;
    // "Ann; ; Bo " splits into "Ann", "" and "Bo "; trimming and skipping empty pieces leaves Ann
    // and Bo.
    for (const QString& piece : joined.split(citationListSeparator())) {
        const QString entry = piece.trimmed();
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

} // namespace quillbrae
