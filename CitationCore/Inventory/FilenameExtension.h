#pragma once

#include <string_view>

namespace quillbrae {

// The text after the last dot of a file name; empty for a name without one or whose only dot
// leads it (a hidden file's name).
inline std::string_view filenameExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

} // namespace quillbrae
