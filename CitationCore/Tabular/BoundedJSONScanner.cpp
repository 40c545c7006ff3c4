/*
 * Walks raw JSON bytes once to confirm they form an array of flat objects, recording each object's
 * byte range, the row count and the distinct keys while enforcing row and column limits and
 * checking for cancellation. scan drives the walk through the outer brackets and the commas
 * between objects, and scanObject handles key-value pairs. skipString and skipValue only delimit
 * tokens, and noteKey with decodeKey turns keys into column names. index_ is the single cursor
 * every method advances, and row_ is the 1-based number of the object being read, used in limit
 * and nested-value errors. scan moves shape_ out, so only its first call gets the result.
 */
#include "Tabular/BoundedJSONScanner.h"

#include "Platform/Cancellation.h"
#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Platform/TextDecoding.h"
#include "Tabular/TabularImportError.h"

namespace quillbrae {

namespace {

// Rows between stop-token checks. With row_ starting at 1, checks fall at rows 256, 512 and so on,
// besides the one on entry.
constexpr std::int64_t kCancellationInterval = 256;

bool isJSONWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

BoundedJSONScanner::BoundedJSONScanner(std::string_view data, const TabularImportLimits& limits,
                                       const std::stop_token& stopToken)
    : data_(data), limits_(limits), stopToken_(stopToken)
{
}

JSONRowsShape BoundedJSONScanner::scan()
{
    throwIfCancelled(stopToken_);
    skipWhitespace();
    // Leading whitespace is allowed. Anything else before "[", including empty input, is reported
    // as a wrong root rather than invalid JSON.
    if (atEnd() || peek() != '[')
        throw TabularImportError::jsonRootMustBeArrayOfObjects();
    ++index_;
    skipWhitespace();
    // "[]" yields a shape with rowCount 0 and no objects or keys. Non-whitespace after it is
    // invalid JSON.
    if (!atEnd() && peek() == ']') {
        ++index_;
        skipWhitespace();
        if (!atEnd())
            throw TabularImportError::invalidJSON();
        return std::move(shape_);
    }

    // The limit is checked before the first object is read, so a limit of 0 refuses any non-empty
    // array and reports the limit.
    row_ = 1;
    if (limits_.maximumRows < 1)
        throw TabularImportError::rowLimitExceeded(limits_.maximumRows);
    for (;;) {
        if (row_ % kCancellationInterval == 0)
            throwIfCancelled(stopToken_);
        skipWhitespace();
        // An element that is not an object, such as a number or an array, counts as a wrong root,
        // not as bad JSON.
        if (atEnd() || peek() != '{')
            throw TabularImportError::jsonRootMustBeArrayOfObjects();
        const std::size_t objectStart = index_;
        ++index_;
        scanObject();
        // The view runs from "{" to the "}" that scanObject consumed, inclusive, and points into
        // data_, so the input must outlive the shape.
        shape_.objects.push_back(data_.substr(objectStart, index_ - objectStart));
        skipWhitespace();
        if (atEnd())
            throw TabularImportError::invalidJSON();
        // rowCount is set only on this path; for the empty array it stays 0.
        if (peek() == ']') {
            ++index_;
            skipWhitespace();
            if (!atEnd())
                throw TabularImportError::invalidJSON();
            shape_.rowCount = row_;
            return std::move(shape_);
        }
        // Only "," or "]" may follow an object. A trailing comma as in "[{},]" fails at the next
        // "{" test as a wrong root.
        expect(',');
        ++row_;
        // row_ now numbers the object about to be read, so with maximumRows 2 the error comes at
        // the second comma, before a third object is scanned.
        if (row_ > limits_.maximumRows)
            throw TabularImportError::rowLimitExceeded(limits_.maximumRows);
    }
}

void BoundedJSONScanner::skipWhitespace()
{
    while (!atEnd() && isJSONWhitespace(peek()))
        ++index_;
}

void BoundedJSONScanner::expect(char c)
{
    if (atEnd() || peek() != c)
        throw TabularImportError::invalidJSON();
    ++index_;
}

void BoundedJSONScanner::scanObject()
{
    skipWhitespace();
    // "{}" adds no keys but still counts as a row.
    if (!atEnd() && peek() == '}') {
        ++index_;
        return;
    }
    // position is the key's index within this object and selects the key cache slot.
    for (std::size_t position = 0;; ++position) {
        skipWhitespace();
        const std::size_t keyStart = index_;
        skipString();
        // The view keeps the key's quotes and escapes exactly as written.
        const std::string_view quotedKey = data_.substr(keyStart, index_ - keyStart);
        noteKey(position, quotedKey);
        skipWhitespace();
        expect(':');
        skipWhitespace();
        if (atEnd())
            throw TabularImportError::invalidJSON();
        // Only the value's first byte is tested, which keeps nested values from ever reaching the
        // full parse. The error names the 1-based row and the decoded key.
        if (peek() == '{' || peek() == '[')
            throw TabularImportError::nestedJSONValue(row_, decodeKey(quotedKey));
        skipValue();
        skipWhitespace();
        // After a value only "}" or "," may follow; a trailing comma before "}" makes the next
        // skipString fail.
        if (!atEnd() && peek() == '}') {
            ++index_;
            return;
        }
        expect(',');
    }
}

// Objects of one file almost always repeat their keys in the same order, so a key spelt exactly
// like the previous object's key at the same position is known already and is not decoded again.
void BoundedJSONScanner::noteKey(std::size_t position, std::string_view quotedKey)
{
    if (position < previousObjectKeys_.size() && previousObjectKeys_[position] == quotedKey)
        return;
    std::string key = decodeKey(quotedKey);
    // names_ judges newness on the decoded name, and keys keeps first-seen order. The limit counts
    // distinct names, so it fires on the first name beyond maximumColumns.
    if (names_.insert(key).second) {
        shape_.keys.push_back(std::move(key));
        if (static_cast<std::int64_t>(names_.size()) > limits_.maximumColumns)
            throw TabularImportError::columnLimitExceeded(limits_.maximumColumns);
    }
    // The slot keeps a copy of the latest raw spelling at this position, so objects that change
    // key order just decode again.
    if (position < previousObjectKeys_.size())
        previousObjectKeys_[position] = quotedKey;
    else
        previousObjectKeys_.emplace_back(quotedKey);
}

std::string BoundedJSONScanner::decodeKey(std::string_view quotedKey) const
{
    // quotedKey holds at least its two quotes, as skipString delimited it. Inner bytes with no
    // backslash that are valid UTF-8 are the key as they stand.
    const std::string_view inner = quotedKey.substr(1, quotedKey.size() - 2);
    if (inner.find('\\') == std::string_view::npos && isValidUTF8(inner))
        return std::string{inner};
    try {
        return parseJSON(quotedKey).get<std::string>();
    } catch (const JSONReadError&) {
        throw TabularImportError::invalidJSON();
    }
}

void BoundedJSONScanner::skipString()
{
    if (atEnd() || peek() != '"')
        throw TabularImportError::invalidJSON();
    ++index_;
    while (!atEnd()) {
        const auto byte = static_cast<unsigned char>(peek());
        if (byte == '"') {
            ++index_;
            return;
        }
        // A backslash skips the byte after it unchecked; escapes are checked only when a key is
        // decoded or by the later full parse. A backslash as the last byte leaves the string
        // unterminated.
        if (byte == '\\') {
            if (index_ + 1 >= data_.size())
                throw TabularImportError::invalidJSON();
            index_ += 2;
            continue;
        }
        // JSON does not allow raw control bytes below 0x20 inside strings.
        if (byte < 0x20)
            throw TabularImportError::invalidJSON();
        ++index_;
    }
    // The input ended before the closing quote.
    throw TabularImportError::invalidJSON();
}

void BoundedJSONScanner::skipValue()
{
    // Callers have already ruled out the end of input before calling.
    if (peek() == '"') {
        skipString();
        return;
    }
    const std::size_t start = index_;
    // A number or literal is taken as every byte up to the next "," or "}", whitespace included;
    // the full parse judges its content.
    while (!atEnd() && peek() != ',' && peek() != '}')
        ++index_;
    // An empty run, as in {"a":,"b":1}, is invalid.
    if (index_ == start)
        throw TabularImportError::invalidJSON();
}

} // namespace quillbrae
