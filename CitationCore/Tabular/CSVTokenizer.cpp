#include "Tabular/CSVTokenizer.h"

#include "Platform/Cancellation.h"
#include "Platform/Text.h"
#include "Tabular/TabularImportError.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillbrae {

namespace {

constexpr std::size_t kCancellationInterval = 1024;

constexpr std::array<bool, 256> kSpecialOutsideQuotes = [] {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>('"')] = true;
    table[static_cast<unsigned char>(',')] = true;
    table[static_cast<unsigned char>('\n')] = true;
    return table;
}();

class Tokenizer {
public:
    Tokenizer(std::string_view text, const TabularImportLimits& limits, const std::stop_token& stopToken)
        : text_(text), limits_(limits), stopToken_(stopToken)
    {
        if (!isAllASCII(text))
            boundaries_.emplace(text);
    }

    CSVRecords run();

private:
    enum class State { outsideQuotes, insideQuotes, afterClosingQuote };

    bool isCharacterOfItsOwn(std::size_t index) const;
    bool isOwnCharacter(std::size_t index, char c) const { return text_[index] == c && isCharacterOfItsOwn(index); }
    void appendField();
    void appendRecord();
    void checkWidth() const;

    std::string_view text_;
    const TabularImportLimits& limits_;
    const std::stop_token& stopToken_;
    std::optional<GraphemeBoundaries> boundaries_;

    CSVRecords records_;
    char* out_ = nullptr;
    std::size_t written_ = 0;
    std::size_t fieldStart_ = 0;
    std::size_t recordWidth_ = 0;
    std::int64_t recordNumber_ = 1;
    State state_ = State::outsideQuotes;
    bool fieldQuoted_ = false;
    bool fieldOpenedByQuote_ = false;
};

// A quotation mark, comma or line feed is only a delimiter when it is a whole user-perceived
// character. No ASCII character extends the character before it or prepends itself to the next, so
// ICU's grapheme rules are consulted only beside non-ASCII text.
bool Tokenizer::isCharacterOfItsOwn(std::size_t index) const
{
    if (!boundaries_)
        return true;
    const bool startsCharacter =
        index == 0 || static_cast<unsigned char>(text_[index - 1]) < 0x80 || boundaries_->isBoundary(index);
    const bool endsCharacter = index + 1 == text_.size() || static_cast<unsigned char>(text_[index + 1]) < 0x80
        || boundaries_->isBoundary(index + 1);
    return startsCharacter && endsCharacter;
}

void Tokenizer::checkWidth() const
{
    if (records_.widths.empty()) {
        if (static_cast<std::int64_t>(recordWidth_) > limits_.maximumColumns)
            throw TabularImportError::columnLimitExceeded(limits_.maximumColumns);
        return;
    }
    const std::size_t headerWidth = records_.widths.front();
    if (recordWidth_ > headerWidth) {
        throw TabularImportError::raggedRow(static_cast<std::int64_t>(records_.widths.size()) + 1,
                                            static_cast<std::int64_t>(headerWidth),
                                            static_cast<std::int64_t>(recordWidth_));
    }
}

void Tokenizer::appendField()
{
    records_.fields.emplace_back(written_, fieldQuoted_);
    ++recordWidth_;
    checkWidth();
    fieldStart_ = written_;
    fieldQuoted_ = false;
    fieldOpenedByQuote_ = false;
}

void Tokenizer::appendRecord()
{
    records_.widths.push_back(recordWidth_);
    recordWidth_ = 0;
    const auto dataRows = static_cast<std::int64_t>(records_.widths.size()) - 1;
    if (dataRows > limits_.maximumRows)
        throw TabularImportError::rowLimitExceeded(limits_.maximumRows);
}

CSVRecords Tokenizer::run()
{
    records_.text.resize(text_.size());
    out_ = records_.text.data();
    // Every field but the last ends at a comma or line feed, so their count bounds the fields and
    // the array is allocated once.
    const auto delimiters = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), ',')
                                                     + std::count(text_.begin(), text_.end(), '\n'));
    records_.fields.reserve(delimiters + 1);
    const std::size_t size = text_.size();
    std::size_t nextCancellationCheck = 0;
    std::size_t i = 0;
    while (i < size) {
        if (i >= nextCancellationCheck) {
            throwIfCancelled(stopToken_);
            nextCancellationCheck = i + kCancellationInterval;
        }
        switch (state_) {
        case State::insideQuotes: {
            if (!isOwnCharacter(i, '"')) {
                out_[written_++] = text_[i++];
                break;
            }
            if (i + 1 < size && isOwnCharacter(i + 1, '"')) {
                out_[written_++] = '"';
                i += 2;
            } else {
                state_ = State::afterClosingQuote;
                ++i;
            }
            break;
        }
        case State::afterClosingQuote:
            if (!isOwnCharacter(i, ',') && !isOwnCharacter(i, '\n'))
                throw TabularImportError::malformedCSV(recordNumber_);
            state_ = State::outsideQuotes;
            [[fallthrough]];
        case State::outsideQuotes: {
            const char c = text_[i];
            if (!kSpecialOutsideQuotes[static_cast<unsigned char>(c)] || !isCharacterOfItsOwn(i)) {
                out_[written_++] = c;
                ++i;
                break;
            }
            ++i;
            if (c == '"') {
                if (written_ != fieldStart_)
                    throw TabularImportError::malformedCSV(recordNumber_);
                state_ = State::insideQuotes;
                fieldQuoted_ = true;
                fieldOpenedByQuote_ = true;
            } else if (c == ',') {
                appendField();
            } else {
                appendField();
                appendRecord();
                ++recordNumber_;
            }
            break;
        }
        }
    }

    throwIfCancelled(stopToken_);
    if (state_ == State::insideQuotes)
        throw TabularImportError::malformedCSV(recordNumber_);
    const bool nothingPending = written_ == fieldStart_ && !fieldOpenedByQuote_ && recordWidth_ == 0;
    if (!nothingPending) {
        appendField();
        appendRecord();
    }
    records_.text.resize(written_);
    return std::move(records_);
}

} // namespace

CSVRecords CSVTokenizer::parseCSVRecords(std::string_view text, const TabularImportLimits& limits,
                                         const std::stop_token& stopToken)
{
    return Tokenizer{text, limits, stopToken}.run();
}

} // namespace quillbrae
