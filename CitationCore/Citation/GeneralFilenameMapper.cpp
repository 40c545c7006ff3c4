#include "Citation/GeneralFilenameMapper.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

namespace quillbrae {
namespace {

const TextPattern& forbiddenCharacterPattern()
{
    static const TextPattern pattern("[/:?*<>|\\n\\r\\t\\\\]");
    return pattern;
}

// NUL and the other control characters have no place in a file name either.
const TextPattern& controlCharacterPattern()
{
    static const TextPattern pattern("\\p{Cc}");
    return pattern;
}

const TextPattern& whiteSpaceRunPattern()
{
    static const TextPattern pattern("\\s+");
    return pattern;
}

// A leading dot hides the file, and a stem of dots alone would name "." or "..".
const TextPattern& leadingDotsPattern()
{
    static const TextPattern pattern("^[.\\s]+");
    return pattern;
}

} // namespace

std::optional<std::string> GeneralFilenameMapper::stem(const std::optional<std::string>& proposed)
{
    if (!proposed)
        return std::nullopt;
    std::string text = forbiddenCharacterPattern().replacingAll(*proposed, " ");
    text = controlCharacterPattern().replacingAll(text, " ");
    text = whiteSpaceRunPattern().replacingAll(text, " ");
    text = trimmedWhitespaceAndNewlines(leadingDotsPattern().replacingAll(text, ""));
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace quillbrae
