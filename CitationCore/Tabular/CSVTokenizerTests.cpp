/*
 * Tests the tokenizer wrapped in CSVRecordLimits, the way an importer wraps it: against a table of
 * fixed cases, against a slow reader that walks whole user-perceived characters on random texts,
 * against row and column limits, and against a stop requested in advance. Each outcome is either
 * the records read or the first TabularImportError thrown, so an error's kind and its numbers must
 * match as well. The reference reader states the dialect one character at a time, so any
 * disagreement points at the byte-wise delimiter checks beside combining and prepended marks.
 */
#include "Tabular/CSVTokenizer.h"

#include "Platform/Cancellation.h"
#include "Platform/Text.h"
#include "Tabular/TabularImportError.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>

namespace quillbrae {
namespace {

using ::testing::PrintToString;

struct Field {
    std::string text;
    // The flag takes part in equality, so an empty quoted field and an empty bare field are
    // different results.
    bool quoted = false;
    friend bool operator==(const Field&, const Field&) = default;
};
using Records = std::vector<std::vector<Field>>;
using Outcome = std::variant<Records, TabularImportError>;

// These limits are wide enough that only the limit tests, which pass their own, reach them.
constexpr TabularImportLimits kWideLimits{.maximumBytes = 1'000'000, .maximumRows = 1'000, .maximumColumns = 1'000};

// The q prefix marks a quoted field in failure messages.
void PrintTo(const Field& field, std::ostream* os)
{
    *os << (field.quoted ? "q" : "") << PrintToString(field.text);
}

std::string describe(const Outcome& outcome)
{
    if (const auto* records = std::get_if<Records>(&outcome))
        return PrintToString(*records);
    // Row, expected and actual are printed too, so a wrong ragged-row number shows in the failure.
    const auto& error = std::get<TabularImportError>(outcome);
    return std::string{error.what()} + " row " + std::to_string(error.row()) + " expected "
        + std::to_string(error.expected()) + " actual " + std::to_string(error.actual());
}

// The records as the tokenizer hands them on, with the limits enforced as an importer does.
struct RecordCollector {
    Records records;
    std::vector<Field> record;

    // The text is copied because the tokenizer's view is valid only during the call.
    void field(std::string_view text, bool quoted) { record.push_back(Field{std::string{text}, quoted}); }
    void endRecord(std::size_t)
    {
        records.push_back(std::move(record));
        // Clearing after the move leaves the record in a known empty state for the next one.
        record.clear();
    }
};

// narrower() is not consulted here, so short records come back as records. The default stop token
// never stops, so cancellation is exercised only by ObservesCancellation.
Outcome tokenized(std::string_view text, const TabularImportLimits& limits = kWideLimits)
{
    try {
        RecordCollector collector;
        CSVRecordLimits<RecordCollector> checked{limits, collector};
        CSVTokenizer{text, {}}.tokenize(checked);
        return collector.records;
    } catch (const TabularImportError& error) {
        return error;
    }
}

// The tokenizer's rules stated over whole user-perceived characters, one at a time: slow, and the
// measure of the byte-wise tokenizer around combining and prepended marks.
Outcome referenceTokenized(std::string_view text, const TabularImportLimits& limits = kWideLimits)
{
    std::vector<std::string> characters;
    // Each step slices one whole character, so a comma joined to a mark stays inside a longer
    // string and never equals ",".
    for (std::size_t index = 0, offset = 0; offset < text.size(); ++index) {
        const std::size_t next = graphemeOffset(text, index + 1);
        characters.emplace_back(text.substr(offset, next - offset));
        offset = next;
    }
    Records records;
    std::vector<Field> record;
    Field field;
    bool insideQuotes = false;
    bool afterClosingQuote = false;
    bool openedByQuote = false;
    std::int64_t recordNumber = 1;
    // This mirrors CSVRecordLimits::field: only the header is held to the column limit, and a
    // wider record is refused at its extra field, numbered records.size() + 1 (1-based, header
    // counted).
    const auto appendField = [&] {
        record.push_back(field);
        field = Field{};
        openedByQuote = false;
        if (records.empty() && static_cast<std::int64_t>(record.size()) > limits.maximumColumns)
            throw TabularImportError::columnLimitExceeded(limits.maximumColumns);
        if (!records.empty() && record.size() > records.front().size()) {
            throw TabularImportError::raggedRow(static_cast<std::int64_t>(records.size()) + 1,
                                                static_cast<std::int64_t>(records.front().size()),
                                                static_cast<std::int64_t>(record.size()));
        }
    };
    // The header is not counted against the row limit: with maximumRows 2, the fourth record gives
    // 4 - 1 = 3 > 2 and throws.
    const auto appendRecord = [&] {
        records.push_back(std::move(record));
        record.clear();
        if (static_cast<std::int64_t>(records.size()) - 1 > limits.maximumRows)
            throw TabularImportError::rowLimitExceeded(limits.maximumRows);
    };
    try {
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const std::string& c = characters[i];
            if (insideQuotes) {
                if (c != "\"") {
                    field.text += c;
                } else if (i + 1 < characters.size() && characters[i + 1] == "\"") {
                    field.text += '"';
                    ++i;
                } else {
                    insideQuotes = false;
                    afterClosingQuote = true;
                }
                continue;
            }
            // After a closing quotation mark, only a comma or a line feed may follow.
            if (afterClosingQuote && c != "," && c != "\n")
                throw TabularImportError::malformedCSV(recordNumber);
            afterClosingQuote = false;
            if (c == "\"") {
                // A quotation mark after bare text is malformed, as in x"y.
                if (!field.text.empty())
                    throw TabularImportError::malformedCSV(recordNumber);
                insideQuotes = field.quoted = openedByQuote = true;
            } else if (c == ",") {
                appendField();
            } else if (c == "\n") {
                appendField();
                appendRecord();
                ++recordNumber;
            } else {
                field.text += c;
            }
        }
        if (insideQuotes)
            throw TabularImportError::malformedCSV(recordNumber);
        // A last field with no line feed after it is kept, but a final line feed adds nothing:
        // "a\n\n" gives {a} and then {""}, while "a,b," keeps its empty third field.
        if (!field.text.empty() || openedByQuote || !record.empty()) {
            appendField();
            appendRecord();
        }
        return records;
    } catch (const TabularImportError& error) {
        return error;
    }
}

struct TokenCase {
    std::string_view text;
    Outcome expected;
};

// Record numbers count the header. "a\n\"x\ny\"\n\"z" reports 3 because the quoted line feed keeps
// record 2 whole, and "1,2,3,4" reports width 3 because it fails at its first extra field.
const TokenCase kCases[] = {
    {"", Records{}},
    {"a,b\n1,2\n", Records{{{"a"}, {"b"}}, {{"1"}, {"2"}}}},
    {"a,b", Records{{{"a"}, {"b"}}}},
    {"a,b,", Records{{{"a"}, {"b"}, {""}}}},
    {"a\n\n", Records{{{"a"}}, {{""}}}},
    {"\"x\"\"y\",b", Records{{{"x\"y", true}, {"b"}}}},
    {"a,\"\"", Records{{{"a"}, {"", true}}}},
    {"\"multi\nline\",b", Records{{{"multi\nline", true}, {"b"}}}},
    {"a,b\n\"x\"y,1", TabularImportError::malformedCSV(2)},
    {"a,b\nx\"y,1", TabularImportError::malformedCSV(2)},
    {"a,b\n \"x\",1", TabularImportError::malformedCSV(2)},
    {"a,b\n\"x,1", TabularImportError::malformedCSV(2)},
    {"a\n\"x\ny\"\n\"z", TabularImportError::malformedCSV(3)},
    {"a,b\n1,2,3\n", TabularImportError::raggedRow(2, 2, 3)},
    {"a,b\n1,2,3,4\n", TabularImportError::raggedRow(2, 2, 3)},
    // Short records are the importer's to refuse, once the whole file is known to be well-formed.
    {"a,b\n1\n", Records{{{"a"}, {"b"}}, {{"1"}}}},
    // A delimiter joined to a combining mark, or preceded by a prepended mark, is text.
    {"a,\u0301b", Records{{{"a,\u0301b"}}}},
    {"a\u0600,b", Records{{{"a\u0600,b"}}}},
    {"\"\u0301x\",y", TabularImportError::malformedCSV(1)},
    {"\"a\"\"\u0301b\"", TabularImportError::malformedCSV(1)},
    {"\u00e9,\"\u00fc\"\n\U0001F600,\u0301", Records{{{"\u00e9"}, {"\u00fc", true}}, {{"\U0001F600,\u0301"}}}},
};

TEST(CSVTokenizer, SplitsRecordsByTheDialect)
{
    for (const auto& c : kCases) {
        const Outcome actual = tokenized(c.text);
        EXPECT_EQ(actual, c.expected) << PrintToString(std::string{c.text}) << " gave " << describe(actual);
    }
}

TEST(CSVTokenizer, AgreesWithAReadingByWholeCharacters)
{
    // Delimiters among marks that join characters: combining acute (extend), Devanagari visarga
    // (spacing mark), Arabic number sign (prepend), zero-width joiner, and plain text.
    const std::vector<std::string> alphabet = {"a",      ",",      "\"",     "\n",         "\u0301", "\u0903",
                                               "\u0600", "\u200D", "\u00e9", "\U0001F600", "1"};
    // The fixed seed gives the same 4000 texts, of 0 to 13 symbols each, on every run, so a
    // failure reproduces.
    std::mt19937 random{13};
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        const Outcome actual = tokenized(text);
        const Outcome expected = referenceTokenized(text);
        // ASSERT stops at the first text that disagrees, so its outcome is not buried among later
        // ones.
        ASSERT_EQ(actual, expected) << PrintToString(text) << " gave " << describe(actual) << " instead of "
                                    << describe(expected);
    }
}

TEST(CSVTokenizer, EnforcesLimitsWhileReading)
{
    const TabularImportLimits twoByTwo{.maximumBytes = 1'000, .maximumRows = 2, .maximumColumns = 2};
    // Exactly two data rows is within maximumRows 2, and the result must match the reference.
    EXPECT_EQ(tokenized("a,b\n1,2\n3,4\n", twoByTwo), referenceTokenized("a,b\n1,2\n3,4\n", twoByTwo));
    // A third data row goes past the limit as soon as its record ends.
    EXPECT_EQ(tokenized("a,b\n1,2\n3,4\n5,6\n", twoByTwo), Outcome{TabularImportError::rowLimitExceeded(2)});
    // The header's third field goes past maximumColumns 2 at once.
    EXPECT_EQ(tokenized("a,b,c\n", twoByTwo), Outcome{TabularImportError::columnLimitExceeded(2)});
}

TEST(CSVTokenizer, ObservesCancellation)
{
    std::stop_source source;
    // The stop is requested before the call, and the first cancellation check falls on the first
    // byte, so it throws before any field reaches the sink.
    source.request_stop();
    RecordCollector collector;
    EXPECT_THROW(CSVTokenizer("a,b\n1,2\n", source.get_token()).tokenize(collector), CancellationError);
}

} // namespace
} // namespace quillbrae
