#pragma once

#include "Platform/AcademicClientError.h"
#include "Platform/JSONReader.h"

#include <string_view>

namespace quillbrae {

// Reads a provider's reply body as one record; a body that is not that record (not JSON, not an
// object, a value of the wrong type) fails with AcademicClientError::parseFailed.
template <JSONReadableRecord Reply>
Reply decodeProviderReply(std::string_view body)
{
    try {
        const nlohmann::json reply = parseJSON(body);
        return Reply::fromJSON(JSONReader(reply));
    } catch (const JSONReadError&) {
        throw AcademicClientError::parseFailed();
    }
}

} // namespace quillbrae
