#include "Citation/GeneralFilenameMapper.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

namespace quillbrae {
namespace {

const TextPattern& forbiddenCharacterPattern() {
    static const TextPattern pattern("[/:?*<>|\\n\\r\\t\\\\]");
    return pattern;
}

const TextPattern& whiteSpaceRunPattern() {
    static const TextPattern pattern("\\s+");
    return pattern;
}

} // namespace

std::optional<std::string> GeneralFilenameMapper::stem(const std::optional<std::string>& proposed) {
    if (!proposed) return std::nullopt;
    const std::string spaced = forbiddenCharacterPattern().replacingAll(*proposed, " ");
    std::string result = trimmedWhitespaceAndNewlines(whiteSpaceRunPattern().replacingAll(spaced, " "));
    if (result.empty()) return std::nullopt;
    return result;
}

} // namespace quillbrae
