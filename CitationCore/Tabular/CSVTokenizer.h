#pragma once

#include "Platform/Cancellation.h"
#include "Platform/Text.h"
#include "Tabular/TabularImportError.h"
#include "Tabular/TabularImportLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Splits CSV text (valid UTF-8, line breaks already reduced to line feeds, no byte-order mark) into
// records and hands each field to a sink as soon as it is read: `sink.field(text, quoted)` (the text
// without its quotes, doubled quotes reduced to one; valid only during the call) and
// `sink.endRecord(next)`, `next` being where the following record begins. Nothing of the file is
// copied or kept, so a reader can pass over a large file more than once, first to learn its shape
// and then in parts on several threads to learn its types and fill its columns.
//
// The dialect is fixed: comma, double quotation mark, doubled quotation marks inside quotes, no
// trimming. A comma, quotation mark or line feed counts only when it is a character of its own: one
// that a combining mark follows (or a prepended mark precedes) is text.
//
// Throws TabularImportError::malformedCSV, CancellationError, and whatever the sink throws.
class CSVTokenizer {
public:
    CSVTokenizer(std::string_view text, const std::stop_token& stopToken) : text_(text), stopToken_(stopToken) { }

    // Reads the records of text[begin, end), which begins a record and, unless it reaches the end
    // of the text, ends one; the first of them is record number `firstRecord` (1-based) in errors.
    template <typename Sink>
    void tokenize(std::size_t begin, std::size_t end, std::int64_t firstRecord, Sink& sink);

    template <typename Sink>
    void tokenize(Sink& sink)
    {
        tokenize(0, text_.size(), 1, sink);
    }

private:
    static constexpr std::size_t kCancellationInterval = 1024; // bytes

    // A quotation mark, comma or line feed is only a delimiter when it is a whole user-perceived
    // character. No ASCII character extends the character before it or prepends itself to the next,
    // so grapheme rules are consulted only beside non-ASCII text.
    bool isCharacterOfItsOwn(std::size_t index) const
    {
        const bool afterASCII = index == 0 || static_cast<unsigned char>(text_[index - 1]) < 0x80;
        const bool beforeASCII = index + 1 == text_.size() || static_cast<unsigned char>(text_[index + 1]) < 0x80;
        return (afterASCII && beforeASCII) || isCharacterOfItsOwnBesideNonASCII(index, afterASCII, beforeASCII);
    }
    bool isCharacterOfItsOwnBesideNonASCII(std::size_t index, bool afterASCII, bool beforeASCII) const;

    std::string_view text_;
    const std::stop_token& stopToken_;
    mutable std::optional<GraphemeBoundaries> boundaries_; // made on first need
    std::string unquoted_; // the text of a quoted field that held doubled quotation marks
};

template <typename Sink>
void CSVTokenizer::tokenize(std::size_t begin, std::size_t end, std::int64_t firstRecord, Sink& sink)
{
    const char* const data = text_.data();
    std::int64_t record = firstRecord;
    std::size_t nextCancellationCheck = begin;
    std::size_t i = begin;
    while (i < end) {
        if (i >= nextCancellationCheck) {
            throwIfCancelled(stopToken_);
            nextCancellationCheck = i + kCancellationInterval;
        }
        std::string_view field;
        bool quoted = false;
        if (data[i] == '"' && isCharacterOfItsOwn(i)) {
            quoted = true;
            const std::size_t contentStart = i + 1;
            std::size_t run = contentStart; // start of the text not yet copied into unquoted_
            bool copied = false;
            std::size_t search = contentStart;
            for (;;) {
                const void* found = search < end ? std::memchr(data + search, '"', end - search) : nullptr;
                if (found == nullptr)
                    throw TabularImportError::malformedCSV(record);
                const auto mark = static_cast<std::size_t>(static_cast<const char*>(found) - data);
                search = mark + 1;
                if (!isCharacterOfItsOwn(mark))
                    continue;
                if (mark + 1 < end && data[mark + 1] == '"' && isCharacterOfItsOwn(mark + 1)) {
                    if (!copied)
                        unquoted_.clear();
                    copied = true;
                    unquoted_.append(data + run, mark + 1 - run); // the text and one quotation mark
                    search = run = mark + 2;
                    continue;
                }
                if (copied) {
                    unquoted_.append(data + run, mark - run);
                    field = unquoted_;
                } else {
                    field = std::string_view{data + contentStart, mark - contentStart};
                }
                i = mark + 1;
                break;
            }
            // Only a delimiter or the end may follow the closing quotation mark.
            if (i < end && !((data[i] == ',' || data[i] == '\n') && isCharacterOfItsOwn(i)))
                throw TabularImportError::malformedCSV(record);
        } else {
            std::size_t j = i;
            for (; j < end; ++j) {
                const char c = data[j];
                if ((c == ',' || c == '\n' || c == '"') && isCharacterOfItsOwn(j))
                    break;
            }
            // A quotation mark of its own may only open a field (i == j is a quoted field above).
            if (j < end && data[j] == '"')
                throw TabularImportError::malformedCSV(record);
            field = std::string_view{data + i, j - i};
            i = j;
        }
        sink.field(field, quoted);
        if (i == end) {
            sink.endRecord(end);
            return;
        }
        if (data[i] == ',') {
            ++i;
            if (i == end) { // a comma ends the text: the record's last field is empty
                sink.field(std::string_view{}, false);
                sink.endRecord(end);
                return;
            }
        } else {
            ++i;
            sink.endRecord(i);
            ++record;
        }
    }
}

// Enforces the shape and the limits of a file while it is read, before handing fields on: the
// header's width against the column limit, records wider than the header (as soon as the extra
// field appears) and the row limit (as soon as the record beyond it ends). Narrower records are
// not refused here, because a malformed record further on takes precedence over them: `narrower`
// tells the first one once the whole file has been read.
template <typename Sink>
class CSVRecordLimits {
public:
    CSVRecordLimits(const TabularImportLimits& limits, Sink& sink) : limits_(limits), sink_(sink) { }

    void field(std::string_view text, bool quoted)
    {
        ++width_;
        if (records_ == 0) {
            if (static_cast<std::int64_t>(width_) > limits_.maximumColumns)
                throw TabularImportError::columnLimitExceeded(limits_.maximumColumns);
        } else if (width_ > headerWidth_) {
            throw TabularImportError::raggedRow(records_ + 1, static_cast<std::int64_t>(headerWidth_),
                                                static_cast<std::int64_t>(width_));
        }
        sink_.field(text, quoted);
    }

    void endRecord(std::size_t next)
    {
        if (records_ == 0)
            headerWidth_ = width_;
        else if (width_ < headerWidth_ && !narrower_)
            narrower_ = TabularImportError::raggedRow(records_ + 1, static_cast<std::int64_t>(headerWidth_),
                                                      static_cast<std::int64_t>(width_));
        ++records_;
        width_ = 0;
        if (records_ - 1 > limits_.maximumRows)
            throw TabularImportError::rowLimitExceeded(limits_.maximumRows);
        sink_.endRecord(next);
    }

    const std::optional<TabularImportError>& narrower() const { return narrower_; }

private:
    const TabularImportLimits& limits_;
    Sink& sink_;
    std::int64_t records_ = 0;
    std::size_t headerWidth_ = 0;
    std::size_t width_ = 0;
    std::optional<TabularImportError> narrower_;
};

} // namespace quillbrae
