/*
 * Describes to the on-device model the citation it must produce for one document, and reads the
 * model's answer back into an ExtractedCitation.
 */
#include "Citation/ExtractedCitation.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

const GenerationSchema& ExtractedCitation::schema()
{
    // A function-local static, built once on the first call; every caller gets the same schema by
    // reference. The last flag of each property is false only for "authors", the one key fromJSON
    // requires.
    static const GenerationSchema kSchema{
        .typeName = "ExtractedCitation",
        .description = "A single bibliographic citation extracted from document text.",
        .properties =
            {
                {"title", "The work's full title, verbatim. Leave nil if not clearly present.",
                 GenerationValueType::text, true},
                {"authors", "Author full names in document order, e.g. 'Jane A. Smith'.", GenerationValueType::textList,
                 false},
                {"year", "Four-digit publication year.", GenerationValueType::integer, true},
                {"doi", "DOI without the 'https://doi.org/' prefix, e.g. '10.1000/xyz'.", GenerationValueType::text,
                 true},
                {"venue", "Journal, conference, or book/container title.", GenerationValueType::text, true},
            },
    };
    return kSchema;
}

ExtractedCitation ExtractedCitation::fromJSON(const JSONReader& reader)
{
    // Key names match the schema's property names; the year is read as a 64-bit integer.
    return {
        .title = reader.optional<std::string>("title"),
        .authors = reader.required<std::vector<std::string>>("authors"),
        .year = reader.optional<std::int64_t>("year"),
        .doi = reader.optional<std::string>("doi"),
        .venue = reader.optional<std::string>("venue"),
    };
}

} // namespace quillbrae
