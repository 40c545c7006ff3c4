#pragma once

#include <QString>

#include <optional>
#include <string>

namespace quillbrae {

// A document's optional field as the core takes it: UTF-8 text, absent when absent.
inline std::optional<std::string> utf8(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

} // namespace quillbrae
