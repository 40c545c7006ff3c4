#include "Citation/IdentifierParser.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quillbrae {

namespace {

// The characters of `text` as code points; a malformed UTF-8 sequence is one negative entry.
std::vector<UChar32> codePoints(std::string_view text)
{
    std::vector<UChar32> result;
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 character;
        U8_NEXT(text.data(), offset, length, character);
        result.push_back(character);
    }
    return result;
}

// The value of a decimal digit of any script (the characters "\d" matches), else -1.
int decimalValue(UChar32 character)
{
    return character >= 0 && u_isdigit(character) ? u_charDigitValue(character) : -1;
}

} // namespace

bool IdentifierParser::isValidISBN13(std::string_view text)
{
    const auto characters = codePoints(text);
    if (characters.size() != 13)
        return false;
    int sum = 0;
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const int digit = decimalValue(characters[index]);
        if (digit < 0)
            return false;
        sum += digit * (index % 2 == 0 ? 1 : 3);
    }
    return sum % 10 == 0;
}

bool IdentifierParser::isValidISBN10(std::string_view text)
{
    const auto characters = codePoints(text);
    if (characters.size() != 10)
        return false;
    int sum = 0;
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const bool isLast = index + 1 == characters.size();
        const int value = isLast && characters[index] == U'X' ? 10 : decimalValue(characters[index]);
        if (value < 0)
            return false;
        sum += value * static_cast<int>(10 - index);
    }
    return sum % 11 == 0;
}

bool IdentifierParser::isValidORCID(std::string_view text)
{
    std::vector<UChar32> characters;
    for (const UChar32 character : codePoints(text)) {
        if (character != U'-')
            characters.push_back(character);
    }
    if (characters.size() != 16)
        return false;
    int total = 0;
    for (std::size_t index = 0; index < 15; ++index) {
        const int digit = decimalValue(characters[index]);
        if (digit < 0)
            return false;
        total = (total + digit) * 2;
    }
    const int result = (12 - total % 11) % 11;
    const UChar32 expected = result == 10 ? U'X' : U'0' + result;
    return characters[15] == expected;
}

} // namespace quillbrae
