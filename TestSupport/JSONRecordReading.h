#pragma once

// Reading records from JSON text in tests, the way stored files are read.

#include "Platform/JSONReader.h"

#include <optional>
#include <string_view>

namespace quillbrae {

template <JSONReadableRecord T>
T readRecord(std::string_view text)
{
    const auto json = parseJSON(text);
    return T::fromJSON(JSONReader{json});
}

// The kind of error with which reading fails; absent when the read succeeds.
template <JSONReadableRecord T>
std::optional<JSONReadError::Kind> readFailure(std::string_view text)
{
    try {
        readRecord<T>(text);
    } catch (const JSONReadError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace quillbrae
