/*
 * Reads and writes one citation analysis record as a JSON object. fromJSON takes each field from
 * the key of the same name, using the reader's required for the required fields and its optional
 * for the optional ones. toJSON always writes the required fields and writes the optional ones
 * only when they hold a value, so a record written and read back compares equal.
 */
#include "Analysis/CitationAnalysisRecord.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

CitationAnalysisRecord CitationAnalysisRecord::fromJSON(const JSONReader& reader)
{
    CitationAnalysisRecord record;
    // The id stays text; it is not parsed back into a UUID.
    record.id = reader.required<std::string>("id");
    record.title = reader.required<std::string>("title");
    record.authors = reader.required<std::vector<std::string>>("authors");
    record.year = reader.optional<std::int64_t>("year");
    record.venue = reader.optional<std::string>("venue");
    record.publisher = reader.optional<std::string>("publisher");
    record.contentType = reader.required<std::string>("contentType");
    record.category = reader.required<std::string>("category");
    record.byteCount = reader.required<std::int64_t>("byteCount");
    record.identifiers = reader.required<std::map<std::string, std::string>>("identifiers");
    record.enrichmentSource = reader.optional<std::string>("enrichmentSource");
    record.catalogVerified = reader.required<bool>("catalogVerified");
    record.duplicateSHA = reader.optional<std::string>("duplicateSHA");
    record.duplicateGroup = reader.optional<std::string>("duplicateGroup");
    return record;
}

nlohmann::json CitationAnalysisRecord::toJSON() const
{
    // The order of this initializer does not decide the output: nlohmann::json's default object
    // keeps its keys sorted, which is the order the canonical bytes show.
    nlohmann::json object = {
        {"id", id},
        {"title", title},
        {"authors", authors},
        {"contentType", contentType},
        {"category", category},
        {"byteCount", byteCount},
        {"identifiers", identifiers},
        {"catalogVerified", catalogVerified},
    };
    setIfPresent(object, "year", year);
    setIfPresent(object, "venue", venue);
    setIfPresent(object, "publisher", publisher);
    setIfPresent(object, "enrichmentSource", enrichmentSource);
    setIfPresent(object, "duplicateSHA", duplicateSHA);
    setIfPresent(object, "duplicateGroup", duplicateGroup);
    return object;
}

} // namespace quillbrae
