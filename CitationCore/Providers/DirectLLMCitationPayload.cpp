/*
 * Reads a model's payload. Each key may be missing or null, and the values are listed
 * positionally, so they must follow the struct's field order.
 */
#include "Providers/DirectLLMCitationPayload.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

DirectLLMCitationPayload DirectLLMCitationPayload::fromJSON(const JSONReader& reader)
{
    return {
        reader.optional<std::string>("title"), reader.optional<std::vector<std::string>>("authors"),
        reader.optional<std::int64_t>("year"), reader.optional<std::string>("doi"),
        reader.optional<std::string>("venue"), reader.optional<double>("confidence"),
        reader.optional<bool>("needs_review"),
    };
}

} // namespace quillbrae
