/*
 * Flattens citation records into a fixed twelve-column table for charts and profiling. project
 * sorts pointers to the records by id and builds one row per record, whose values follow the
 * column list position by position. It then hands rows and columns to TabularDataset and hashes
 * the result; both steps take the caller's stop token.
 */
#include "Analysis/CitationVisualizationProjection.h"

#include "Platform/Text.h"

#include <algorithm>
#include <optional>

namespace quillbrae {
namespace {

// Null when absent or blank; otherwise the text exactly as held, surrounding spaces included.
TabularValue optionalText(const std::optional<std::string>& text)
{
    // Blank means empty after trimming spaces and line breaks. A text that is not blank is kept
    // untrimmed, so " NeurIPS " stays padded while "   " becomes null.
    if (!text || trimmedWhitespaceAndNewlines(*text).empty())
        return TabularValue::null();
    return TabularValue::string(*text);
}

std::vector<TabularColumn> projectionColumns()
{
    // Each row built in project must list its values in exactly this order and with these types.
    return {
        {"title", TabularType::string},
        {"year", TabularType::integer},
        {"venue", TabularType::string},
        {"publisher", TabularType::string},
        {"contentType", TabularType::string},
        {"category", TabularType::string},
        {"byteCount", TabularType::integer},
        {"authorCount", TabularType::integer},
        {"identifierCount", TabularType::integer},
        {"catalogVerified", TabularType::boolean},
        {"duplicateGroup", TabularType::string},
        // Always 1, so that summing the column counts records.
        {"citationCount", TabularType::integer},
    };
}

} // namespace

CitationVisualizationProjection
CitationVisualizationProjection::project(const std::vector<CitationAnalysisRecord>& records,
                                         const std::stop_token& stopToken)
{
    // Pointers are sorted so the records themselves are not copied; stable sorting keeps records
    // that share an id in their input order.
    std::vector<const CitationAnalysisRecord*> ordered;
    ordered.reserve(records.size());
    for (const CitationAnalysisRecord& record : records)
        ordered.push_back(&record);
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const CitationAnalysisRecord* lhs, const CitationAnalysisRecord* rhs) { return lhs->id < rhs->id; });

    std::vector<TabularRow> rows;
    rows.reserve(ordered.size());
    for (const CitationAnalysisRecord* record : ordered) {
        // Counts of authors and identifiers stand in for the lists themselves. Title, content type
        // and category are strings even when empty, while year, venue, publisher and duplicate
        // group become null when absent.
        rows.push_back({
            TabularValue::string(record->title),
            record->year ? TabularValue::integer(*record->year) : TabularValue::null(),
            optionalText(record->venue),
            optionalText(record->publisher),
            TabularValue::string(record->contentType),
            TabularValue::string(record->category),
            TabularValue::integer(record->byteCount),
            TabularValue::integer(static_cast<std::int64_t>(record->authors.size())),
            TabularValue::integer(static_cast<std::int64_t>(record->identifiers.size())),
            TabularValue::boolean(record->catalogVerified),
            optionalText(record->duplicateGroup),
            TabularValue::integer(1),
        });
    }
    TabularDataset dataset(projectionColumns(), std::move(rows), stopToken);
    // The hash covers only the table's columns and values, so it differs from the scope hash of
    // the same records.
    std::string contentHash = dataset.canonicalHash(stopToken);
    return {std::move(dataset), std::move(contentHash)};
}

} // namespace quillbrae
