/*
 * Implements the column store. The word of each string cell is an offset into the shared text
 * buffer, where a variable-length length prefix comes before the bytes. Cells are added either by
 * appending, which grows the buffers, or by resizeForFilling followed by one set call per row,
 * where the caller supplies each text's offset. The prefix is decoded again on every stringValue
 * call.
 */
#include "Tabular/TabularColumnCells.h"

namespace quillbrae {

namespace {

// A text's length is written before it in 7-bit groups, low group first, the high bit of a byte
// saying that another follows: one byte for texts shorter than 128 bytes.
constexpr unsigned kLengthGroupBits = 7;
constexpr std::uint8_t kMoreGroups = 0x80;

// Returns where the text's own bytes begin; the caller must have room for storedTextSize(length)
// bytes. Example: 300 is written as 0xAC (its low seven bits, 44, with the flag) and then 0x02,
// since 300 >> 7 is 2.
char* writeLength(char* out, std::size_t length)
{
    while (length >= kMoreGroups) {
        *out++ = static_cast<char>(static_cast<std::uint8_t>(length) | kMoreGroups);
        length >>= kLengthGroupBits;
    }
    *out++ = static_cast<char>(length);
    return out;
}

} // namespace

// One prefix byte, plus one for each further 7-bit group: 127 gives 1 + 127, 128 gives 2 + 128,
// and 16,384 gives 3 + 16,384.
std::size_t TabularColumnCells::storedTextSize(std::size_t length)
{
    std::size_t size = 1;
    for (std::size_t rest = length; rest >= kMoreGroups; rest >>= kLengthGroupBits)
        ++size;
    return size + length;
}

std::string_view TabularColumnCells::stringValue(std::size_t row) const
{
    const char* at = text_.data() + words_[row];
    std::size_t length = 0;
    // Reverses writeLength: each byte adds its low seven bits at the next shift, and a byte
    // without the high bit ends the prefix. For 0xAC 0x02 that is 44 + (2 << 7) = 300.
    for (unsigned shift = 0;; shift += kLengthGroupBits) {
        const auto byte = static_cast<std::uint8_t>(*at++);
        length |= static_cast<std::size_t>(byte & ~kMoreGroups) << shift;
        if ((byte & kMoreGroups) == 0)
            break;
    }
    return {at, length};
}

TabularValue TabularColumnCells::value(std::size_t row) const
{
    switch (kind(row)) {
    case Kind::string:
        return TabularValue::string(std::string{stringValue(row)});
    case Kind::integer:
        return TabularValue::integer(integerValue(row));
    case Kind::double_:
        return TabularValue::double_(doubleValue(row));
    case Kind::boolean:
        return TabularValue::boolean(booleanValue(row));
    case Kind::null:
        break;
    }
    return TabularValue::null();
}

void TabularColumnCells::reserve(std::size_t cells, std::size_t textBytes)
{
    kinds_.reserve(cells);
    words_.reserve(cells);
    text_.reserve(textBytes);
}

void TabularColumnCells::append(const TabularValue& value)
{
    switch (value.kind()) {
    case Kind::string:
        appendString(value.stringValue());
        return;
    case Kind::integer:
        appendInteger(value.integerValue());
        return;
    case Kind::double_:
        appendDouble(value.doubleValue());
        return;
    case Kind::boolean:
        appendBoolean(value.booleanValue());
        return;
    case Kind::null:
        appendNull();
        return;
    }
}

void TabularColumnCells::appendString(std::string_view text)
{
    const std::size_t offset = text_.size();
    // The word stores an offset, not a pointer, so a later growth that moves the buffer leaves
    // earlier cells readable.
    text_.resize(offset + storedTextSize(text.size()));
    char* out = writeLength(text_.data() + offset, text.size());
    text.copy(out, text.size());
    appendWord(Kind::string, offset);
}

void TabularColumnCells::appendCell(const TabularColumnCells& source, std::size_t row)
{
    // A string is copied into this column's own buffer because the source word is an offset into
    // the source's buffer; any other kind carries its whole value in the word.
    if (source.kind(row) == Kind::string)
        appendString(source.stringValue(row));
    else
        appendWord(source.kind(row), source.words_[row]);
}

void TabularColumnCells::resizeForFilling(std::size_t cells, std::size_t textBytes)
{
    kinds_.resize(cells);
    words_.resize(cells);
    text_.resize(textBytes);
}

std::size_t TabularColumnCells::setString(std::size_t row, std::size_t textOffset, std::string_view text)
{
    char* out = writeLength(text_.data() + textOffset, text.size());
    text.copy(out, text.size());
    setWord(row, Kind::string, textOffset);
    // For texts filled back to back, this is where the next one starts.
    return static_cast<std::size_t>(out - text_.data()) + text.size();
}

} // namespace quillbrae
