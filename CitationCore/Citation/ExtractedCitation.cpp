#include "Citation/ExtractedCitation.h"

#include "Citation/TemporaryJSON.h"

namespace quillbrae {

const GenerationSchema& ExtractedCitation::schema() {
    static const GenerationSchema kSchema{
        .typeName = "ExtractedCitation",
        .description = "A single bibliographic citation extracted from document text.",
        .properties = {
            {"title", "The work's full title, verbatim. Leave nil if not clearly present.",
             GenerationValueType::text, true},
            {"authors", "Author full names in document order, e.g. 'Jane A. Smith'.",
             GenerationValueType::textList, false},
            {"year", "Four-digit publication year.", GenerationValueType::integer, true},
            {"doi", "DOI without the 'https://doi.org/' prefix, e.g. '10.1000/xyz'.",
             GenerationValueType::text, true},
            {"venue", "Journal, conference, or book/container title.", GenerationValueType::text, true},
        },
    };
    return kSchema;
}

ExtractedCitation ExtractedCitation::fromReply(const nlohmann::json& reply) {
    ExtractedCitation answer;
    answer.title = tmpjson::optionalString(reply, "title");
    for (const auto& name : tmpjson::requiredArray(reply, "authors")) {
        if (!name.is_string()) throw std::runtime_error("type");
        answer.authors.push_back(name.get<std::string>());
    }
    answer.year = tmpjson::optionalInt64(reply, "year");
    answer.doi = tmpjson::optionalString(reply, "doi");
    answer.venue = tmpjson::optionalString(reply, "venue");
    return answer;
}

} // namespace quillbrae
