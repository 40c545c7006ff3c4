#include "Citation/RTFReader.h"

#include "Platform/Cancellation.h"
#include "Platform/ICUSupport.h"
#include "Platform/TextDecoding.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

constexpr int kDefaultCodePage = 1252;
constexpr char32_t kReplacementCharacter = 0xFFFD;
// Cancellation is checked once per this many tokens.
constexpr std::uint32_t kTokensBetweenCancellationChecks = 1 << 16;
// Longer parameters are malformed; the value saturates instead of overflowing.
constexpr std::int64_t kParameterLimit = 1'000'000'000;

enum class Destination { body, info, title, author, skipped };

struct GroupState {
    Destination destination = Destination::body;
    // \ucN: how many characters after a \uN stand in for it in readers that lack Unicode.
    std::int64_t unicodeFallbackCount = 1;

    friend bool operator==(const GroupState&, const GroupState&) = default;
};

// The state outside the document, then one per open group, kept as runs of equal states: a group
// opens with its parent's state, so braces alone only count up, and a file of nothing but braces
// costs no memory per brace.
class GroupStack {
public:
    const GroupState& top() const { return runs_.back().state; }
    std::size_t depth() const { return depth_; }

    void push()
    {
        ++runs_.back().count;
        ++depth_;
    }

    void pop()
    {
        if (--runs_.back().count == 0)
            runs_.pop_back();
        --depth_;
    }

    void setTop(const GroupState& state)
    {
        Run& run = runs_.back();
        if (state == run.state)
            return;
        if (run.count == 1) {
            run.state = state;
            return;
        }
        --run.count;
        runs_.push_back({state, 1});
    }

private:
    struct Run {
        GroupState state;
        std::size_t count = 1;
    };

    std::vector<Run> runs_{Run{}};
    std::size_t depth_ = 1;
};

// Groups whose content is not document text: tables of fonts, colours and styles, pictures,
// embedded objects, headers and footers, field instructions and the like.
constexpr std::string_view kSkippedDestinations[] = {
    "fonttbl",
    "colortbl",
    "stylesheet",
    "listtable",
    "listoverridetable",
    "revtbl",
    "rsidtbl",
    "filetbl",
    "pict",
    "object",
    "objdata",
    "themedata",
    "colorschememapping",
    "datastore",
    "latentstyles",
    "xmlnstbl",
    "header",
    "headerl",
    "headerr",
    "headerf",
    "footer",
    "footerl",
    "footerr",
    "footerf",
    "fldinst",
    "generator",
    "mmathPr",
    "pgdsctbl",
    "private",
    "nonshppict",
    "shpinst",
    "bkmkstart",
    "bkmkend",
};

struct TextWord {
    std::string_view word;
    std::string_view text;
};

constexpr TextWord kTextWords[] = {
    {"par", "\n"},           {"line", "\n"},          {"sect", "\n"},       {"page", "\n"},       {"row", "\n"},
    {"tab", "\t"},           {"cell", "\t"},          {"emdash", "\u2014"}, {"endash", "\u2013"}, {"emspace", "\u2003"},
    {"enspace", "\u2002"},   {"qmspace", "\u2005"},   {"bullet", "\u2022"}, {"lquote", "\u2018"}, {"rquote", "\u2019"},
    {"ldblquote", "\u201C"}, {"rdblquote", "\u201D"}, {"zwj", "\u200D"},    {"zwnj", "\u200C"},
};

struct CodePageWord {
    std::string_view word;
    int codePage;
};

constexpr CodePageWord kCharacterSetWords[] = {{"ansi", 1252}, {"mac", 10000}, {"pc", 437}, {"pca", 850}};

bool isLetter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

std::optional<int> hexDigitValue(char character)
{
    if (isDigit(character))
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return std::nullopt;
}

bool isHighSurrogate(std::int64_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(std::int64_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

class Parser {
public:
    Parser(std::string_view bytes, std::stop_token stopToken) : bytes_(bytes), stopToken_(std::move(stopToken)) { }

    OfficeDocument run()
    {
        std::uint32_t tokens = 0;
        while (index_ < bytes_.size()) {
            if (++tokens % kTokensBetweenCancellationChecks == 0)
                throwIfCancelled(stopToken_);
            const char character = bytes_[index_];
            if (character == '{') {
                ++index_;
                endRun();
                groups_.push();
            } else if (character == '}') {
                ++index_;
                endRun();
                if (groups_.depth() <= 2)
                    break;
                groups_.pop();
            } else if (character == '\\') {
                readControl();
            } else {
                ++index_;
                // Line breaks in the file only wrap lines; other control characters mean nothing.
                if (static_cast<unsigned char>(character) >= 0x20 || character == '\t')
                    addByte(character);
            }
        }
        endRun();
        return std::move(document_);
    }

private:
    void readControl()
    {
        ++index_;
        if (index_ >= bytes_.size())
            return;
        const char first = bytes_[index_];
        if (isLetter(first)) {
            readControlWord();
            return;
        }
        ++index_;
        switch (first) {
        case '\'':
            readHexByte();
            return;
        case '*': {
            endRun();
            GroupState group = groups_.top();
            group.destination = Destination::skipped;
            groups_.setTop(group);
            return;
        }
        case '{':
        case '}':
        case '\\':
            addByte(first);
            return;
        case '~':
            addText("\u00A0");
            return;
        case '_':
            addText("\u2011");
            return;
        case '\n':
        case '\r':
            addText("\n");
            return;
        default:
            // Optional hyphens, index sub-entries and symbols we do not know add no text.
            return;
        }
    }

    void readHexByte()
    {
        if (index_ + 2 > bytes_.size())
            return;
        const std::optional<int> high = hexDigitValue(bytes_[index_]);
        const std::optional<int> low = hexDigitValue(bytes_[index_ + 1]);
        if (!high || !low)
            return;
        index_ += 2;
        addByte(static_cast<char>(*high * 16 + *low));
    }

    void readControlWord()
    {
        const std::size_t wordStart = index_;
        while (index_ < bytes_.size() && isLetter(bytes_[index_]))
            ++index_;
        const std::string_view word = bytes_.substr(wordStart, index_ - wordStart);

        std::optional<std::int64_t> parameter;
        const bool negative = index_ + 1 < bytes_.size() && bytes_[index_] == '-' && isDigit(bytes_[index_ + 1]);
        if (negative)
            ++index_;
        if (index_ < bytes_.size() && isDigit(bytes_[index_])) {
            std::int64_t value = 0;
            while (index_ < bytes_.size() && isDigit(bytes_[index_])) {
                value = std::min(kParameterLimit, value * 10 + (bytes_[index_] - '0'));
                ++index_;
            }
            parameter = negative ? -value : value;
        }
        if (index_ < bytes_.size() && bytes_[index_] == ' ')
            ++index_;
        controlWord(word, parameter);
    }

    void controlWord(std::string_view word, std::optional<std::int64_t> parameter)
    {
        if (word == "u" && parameter) {
            unicodeCharacter(*parameter);
            return;
        }
        if (const auto text = std::find_if(std::begin(kTextWords), std::end(kTextWords),
                                           [&](const TextWord& entry) { return entry.word == word; });
            text != std::end(kTextWords)) {
            addText(text->text);
            return;
        }
        // Formatting words may stand between a \uN and its stand-in characters, so only the
        // pending bytes end here: the destination may change.
        endBytes();
        GroupState group = groups_.top();
        if (word == "bin") {
            // Raw bytes that may hold anything, braces included.
            const auto length = static_cast<std::size_t>(std::max<std::int64_t>(parameter.value_or(0), 0));
            index_ += std::min(length, bytes_.size() - index_);
        } else if (word == "uc") {
            group.unicodeFallbackCount = std::max<std::int64_t>(parameter.value_or(1), 0);
        } else if (word == "ansicpg" && parameter) {
            codePage_ = static_cast<int>(*parameter);
        } else if (const auto characterSet =
                       std::find_if(std::begin(kCharacterSetWords), std::end(kCharacterSetWords),
                                    [&](const CodePageWord& entry) { return entry.word == word; });
                   characterSet != std::end(kCharacterSetWords)) {
            codePage_ = characterSet->codePage;
        } else if (word == "info") {
            group.destination = Destination::info;
        } else if (word == "title" && group.destination == Destination::info) {
            group.destination = Destination::title;
            document_.title.emplace();
        } else if (word == "author" && group.destination == Destination::info) {
            group.destination = Destination::author;
            document_.author.emplace();
        } else if (std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word)
                   != std::end(kSkippedDestinations)) {
            group.destination = Destination::skipped;
        }
        groups_.setTop(group);
    }

    // \uN holds a UTF-16 unit as a signed 16-bit number, so values above 32767 are written negative.
    void unicodeCharacter(std::int64_t parameter)
    {
        endBytes();
        const std::int64_t unit = parameter < 0 ? parameter + 0x10000 : parameter;
        if (isLowSurrogate(unit) && highSurrogate_) {
            const char32_t codePoint =
                0x10000 + ((*highSurrogate_ - 0xD800) << 10) + static_cast<char32_t>(unit - 0xDC00);
            highSurrogate_.reset();
            appendCodePoint(codePoint);
        } else {
            endSurrogate();
            if (isHighSurrogate(unit))
                highSurrogate_ = static_cast<char32_t>(unit);
            else if (unit < 0 || unit > 0xFFFF || isLowSurrogate(unit))
                appendCodePoint(kReplacementCharacter);
            else
                appendCodePoint(static_cast<char32_t>(unit));
        }
        fallbackToSkip_ = groups_.top().unicodeFallbackCount;
    }

    void addByte(char byte)
    {
        if (fallbackToSkip_ > 0) {
            --fallbackToSkip_;
            return;
        }
        endSurrogate();
        pendingBytes_ += byte;
    }

    void addText(std::string_view text)
    {
        if (fallbackToSkip_ > 0) {
            --fallbackToSkip_;
            return;
        }
        endBytes();
        endSurrogate();
        if (std::string* output = currentOutput())
            *output += text;
    }

    void appendCodePoint(char32_t codePoint)
    {
        if (std::string* output = currentOutput())
            icusupport::appendUTF8(*output, codePoint);
    }

    std::string* currentOutput()
    {
        switch (groups_.top().destination) {
        case Destination::body:
            return &document_.text;
        case Destination::title:
            return &*document_.title;
        case Destination::author:
            return &*document_.author;
        case Destination::info:
        case Destination::skipped:
            return nullptr;
        }
        return nullptr;
    }

    // Ends a run of text at a group boundary or a control word: stand-in characters of a \uN end
    // with the group, and pending bytes and a half surrogate pair belong to the destination they
    // were read in.
    void endRun()
    {
        endBytes();
        endSurrogate();
        fallbackToSkip_ = 0;
    }

    // Bytes are decoded together, since one character of a double-byte code page spans two.
    void endBytes()
    {
        if (pendingBytes_.empty())
            return;
        if (std::string* output = currentOutput()) {
            if (std::all_of(pendingBytes_.begin(), pendingBytes_.end(),
                            [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
                *output += pendingBytes_;
            } else {
                std::optional<std::string> decoded = decodeCodePage(pendingBytes_, codePage_);
                *output += decoded ? *decoded : *decodeCodePage(pendingBytes_, kDefaultCodePage);
            }
        }
        pendingBytes_.clear();
    }

    // A high surrogate not followed by its low half stands for a character we cannot know.
    void endSurrogate()
    {
        if (!highSurrogate_)
            return;
        highSurrogate_.reset();
        appendCodePoint(kReplacementCharacter);
    }

    std::string_view bytes_;
    std::stop_token stopToken_;
    std::size_t index_ = 0;
    GroupStack groups_;
    std::string pendingBytes_;
    std::optional<char32_t> highSurrogate_;
    std::int64_t fallbackToSkip_ = 0;
    int codePage_ = kDefaultCodePage;
    OfficeDocument document_;
};

} // namespace

OfficeDocument RTFReader::read(std::string_view bytes, std::stop_token stopToken)
{
    return Parser{bytes, std::move(stopToken)}.run();
}

} // namespace quillbrae
