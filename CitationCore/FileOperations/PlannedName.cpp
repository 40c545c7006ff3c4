/*
 * Splits file names at their last dot, numbers clashing names, names citation sidecars and builds
 * the keys names are compared by.
 */
#include "FileOperations/PlannedName.h"

#include "Platform/Text.h"

#include <charconv>

namespace quillbrae::PlannedName {

std::string_view extension(std::string_view filename)
{
    const std::size_t dot = filename.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : filename.substr(dot + 1);
}

std::string_view stem(std::string_view filename)
{
    // With no dot, rfind gives npos and substr keeps the whole name.
    return filename.substr(0, filename.rfind('.'));
}

std::string numbered(std::string_view filename, std::size_t count)
{
    if (count == 0)
        return std::string(filename);
    char digits[24];
    // For "paper.pdf" and count 1 this gives "paper (2).pdf".
    const auto end = std::to_chars(std::begin(digits), std::end(digits), count + 1).ptr;
    std::string name = std::string(stem(filename)) + " (" + std::string(digits, end) + ")";
    // Any dot means stem dropped one, so it is put back even when the extension is empty, as for
    // "draft.".
    if (filename.find('.') != std::string_view::npos)
        name += "." + std::string(extension(filename));
    return name;
}

std::string sidecarName(std::string_view filename)
{
    return std::string(stem(filename)) + ".citation.json";
}

std::string comparisonKey(std::string_view text)
{
    return lowercased(normalizedNFC(text));
}

} // namespace quillbrae::PlannedName
