#include "Citation/PlaceholderTitle.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

namespace quillbrae {

bool isPlaceholderTitle(std::string_view title)
{
    static constexpr TextPatternOptions ignoringCase{.caseInsensitive = true};
    // What office programs and their PDF printers write when a document has no title of its own.
    static const TextPattern untitled{
        R"(^(?:untitled(?:\s+document)?|no\s+title|title|document|presentation|slide)(?:[\s_-]*\d+)?$)", ignoringCase};
    // The names of office programs that lead the file name they print as a title.
    static const TextPattern programName{R"(^Microsoft (?:Office )?(?:Word|PowerPoint|Excel) - )", ignoringCase};
    // A file name or path: ends in the extension of a document, a TeX output or an image.
    static const TextPattern fileName{
        R"(\.(?:docx?|dotx?|odt|rtf|pdf|tex|dvi|ps|eps|txt|md|html?|pptx?|xlsx?|pages|key|indd|qxd|png|jpe?g|tiff?)$)",
        ignoringCase};
    // Prompts that templates leave in their title field.
    static const TextPattern templatePrompt{
        R"(^(?:(?:insert|enter|type|add|put)\s+(?:(?:your|the)\s+)?(?:paper\s+|article\s+|document\s+)?title(?:\s+here)?|(?:your|paper|article|manuscript)\s+title(?:\s+here)?|title\s+(?:goes\s+)?here)\b)",
        ignoringCase};
    // A tag of the conference template whose title prompt names the style to apply.
    static const TextPattern styleTag{R"(\(use style:)", ignoringCase};

    const std::string trimmed = trimmedWhitespaceAndNewlines(title);
    if (allCodePoints(trimmed, [](char32_t c) { return !isLetterOrNumber(c); }))
        return true;
    return untitled.firstMatch(trimmed) || programName.firstMatch(trimmed) || fileName.firstMatch(trimmed)
        || templatePrompt.firstMatch(trimmed) || styleTag.firstMatch(trimmed);
}

} // namespace quillbrae
