#pragma once

#include "Platform/TextDecoding.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// The JSON writer refuses text that is not valid UTF-8, and one bad byte from a document must not
// cost the whole record or export: bad sequences are written as U+FFFD instead.
inline void setText(nlohmann::ordered_json& object, std::string_view key, std::string_view text)
{
    object[std::string(key)] = replacingInvalidUTF8(text);
}

// Absent text is left out, never written as null.
inline void setTextIfPresent(nlohmann::ordered_json& object, std::string_view key,
                             const std::optional<std::string>& text)
{
    if (text)
        setText(object, key, *text);
}

} // namespace quillbrae
