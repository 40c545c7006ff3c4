#include "Tabular/CSVCellText.h"

#include "Platform/NumberText.h"

namespace quillbrae {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// No character outside ASCII lower-cases to a letter of "true" or "false", so comparing ASCII
// letters without case is the same as comparing the text's lower-case form.
bool equalsIgnoringASCIICase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lowerASCII(text[i]) != lower[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::int64_t> CSVCellText::integerValue(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '0')
        return std::nullopt;
    return readDecimalInteger(text);
}

std::optional<bool> CSVCellText::booleanValue(std::string_view text)
{
    if (equalsIgnoringASCIICase(text, "true"))
        return true;
    if (equalsIgnoringASCIICase(text, "false"))
        return false;
    return std::nullopt;
}

bool CSVCellText::triggersLeadingZeroRule(std::string_view text)
{
    if (text.size() < 2 || text.front() != '0')
        return false;
    if (text[1] == '.' && text.size() >= 3 && isDigit(text[2]))
        return false;
    return readCDouble(text).has_value();
}

} // namespace quillbrae
