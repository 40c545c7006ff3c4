/*
 * Table-driven tests for the Unicode text helpers: canonical equivalence and ordering through NFC,
 * extended grapheme clusters (counts, byte offsets, prefixes, boundaries), three trimming sets,
 * root-locale case mapping, diacritic and case folding, comparisons, fitting to UTF-16 and byte
 * limits, searching, code point classes and removal of bidirectional controls. Each row is passed
 * to the function under test, and comparisons are also run with the operands swapped, so symmetry
 * is checked too. Failure messages print the input through PrintToString so its escapes stay
 * readable. One test compares every ASCII byte pair with the same pair once a non-ASCII letter
 * sends it through ICU, and another calls the grapheme functions from eight threads at once.
 */
#include "Platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <compare>
#include <thread>
#include <vector>

#include <string>
#include <string_view>

namespace quillbrae {
namespace {

using ::testing::PrintToString;

// Test texts are written with escapes so that the composed and decomposed twins stay visible.
constexpr std::string_view kComposedE = "\u00E9"; // é
constexpr std::string_view kDecomposedE = "e\u0301"; // e + combining acute
// Woman, zero width joiner, woman, zero width joiner, girl: five code points and 18 UTF-8 bytes
// that form a single grapheme cluster.
constexpr std::string_view kFamily = "\U0001F469\u200D\U0001F469\u200D\U0001F467"; // 👩‍👩‍👧

// One row: two UTF-8 texts and whether they are expected to be canonically equivalent, which the
// test checks in both orders.
struct EquivalenceCase {
    std::string_view lhs;
    std::string_view rhs;
    bool equivalent;
};

// The ligature row shows that compatibility equivalents stay distinct, and the last two rows show
// that an empty text matches only another empty text.
constexpr EquivalenceCase kEquivalenceCases[] = {
    {"\u00E9", "e\u0301", true},
    {"caf\u00E9", "cafe\u0301", true},
    {"\u212B", "\u00C5", true}, // Angstrom sign and A with ring
    {"a\u0323\u0302", "a\u0302\u0323", true}, // marks of different classes reorder
    {"\u00E9", "e", false},
    {"\uFB01", "fi", false}, // compatibility, not canonical
    {"", "", true},
    {"", " ", false},
};

TEST(Text, CanonicalEquivalenceComparesNFCForms)
{
    for (const auto& c : kEquivalenceCases) {
        EXPECT_EQ(canonicallyEquivalent(c.lhs, c.rhs), c.equivalent) << PrintToString(std::string{c.lhs});
        // The swapped call must give the same answer, so equivalence is required to be symmetric.
        EXPECT_EQ(canonicallyEquivalent(c.rhs, c.lhs), c.equivalent) << PrintToString(std::string{c.lhs});
    }
    // Also checks the normaliser on its own: e plus combining acute, three bytes, composes to the
    // two-byte precomposed é.
    EXPECT_EQ(normalizedNFC(kDecomposedE), kComposedE);
}

TEST(Text, OptionalTextsAreEquivalentWhenBothAbsentOrBothEquivalent)
{
    using Text = std::optional<std::string>;
    EXPECT_TRUE(bothAbsentOrCanonicallyEquivalent(Text{}, Text{}));
    EXPECT_TRUE(bothAbsentOrCanonicallyEquivalent(Text{"\u00E9"}, Text{"e\u0301"}));
    // A present but empty string is not absent, so Text{""} against Text{} is false here and again
    // in the opposite order on the next line.
    EXPECT_FALSE(bothAbsentOrCanonicallyEquivalent(Text{""}, Text{}));
    EXPECT_FALSE(bothAbsentOrCanonicallyEquivalent(Text{}, Text{""}));
    EXPECT_FALSE(bothAbsentOrCanonicallyEquivalent(Text{"a"}, Text{"b"}));
}

struct OrderCase {
    std::string_view lhs;
    std::string_view rhs;
    std::weak_ordering expected;
};

// The rows expect code point order after NFC: digits before capitals before small letters, a
// prefix before its longer texts, and é (U+00E9) after z (U+007A).
TEST(Text, OrdersByScalarValuesOfTheNFCForms)
{
    // In the last row U+1F600 is above U+FF21 as a scalar value and in UTF-8 bytes (lead byte F0
    // against EF), while in UTF-16 its high surrogate 0xD83D would sort below 0xFF21.
    const OrderCase cases[] = {
        {"10", "9", std::weak_ordering::less},
        {"9", "B", std::weak_ordering::less},
        {"B", "a", std::weak_ordering::less},
        {"a", "ab", std::weak_ordering::less},
        {"", "a", std::weak_ordering::less},
        {"z", "\u00E9", std::weak_ordering::less},
        {"\u00E9", "e\u0301", std::weak_ordering::equivalent}, // decomposed would sort before "f" unnormalized
        {"e\u0301", "f", std::weak_ordering::greater},
        {"\U0001F600", "\uFF21", std::weak_ordering::greater}, // byte order, not UTF-16 order
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(compareCanonicalOrder(c.lhs, c.rhs), c.expected) << PrintToString(std::string{c.lhs});
        // 0 <=> expected mirrors the ordering (less becomes greater, equivalent stays equivalent),
        // so the swapped call must give the opposite result.
        EXPECT_EQ(compareCanonicalOrder(c.rhs, c.lhs), 0 <=> c.expected) << PrintToString(std::string{c.lhs});
    }
}

struct GraphemeCase {
    std::string_view text;
    std::size_t count;
};

// CR LF is one cluster but LF CR is two, so "a\r\nb\n\rc" is a, CRLF, b, LF, CR, c = 6, and
// "\r\r\n" is CR then CRLF = 2. Each invalid byte counts as a cluster of its own.
constexpr GraphemeCase kGraphemeCases[] = {
    {"", 0},
    {"abc", 3},
    {"e\u0301", 1},
    {"a\u0323\u0302b", 2},
    {"\U0001F469\u200D\U0001F469\u200D\U0001F467", 1},
    {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2}, // two flags
    {"\r\n", 1},
    {"a\r\nb\n\rc", 6},
    {"\r\r\n", 2},
    {"\u1100\u1161\u11A8", 1}, // Hangul syllable from jamo
    {"\u00A0\u3000", 2},
    {"\xFF\xFE", 2}, // each invalid byte reads as one U+FFFD
};

TEST(Text, CountsExtendedGraphemeClusters)
{
    for (const auto& c : kGraphemeCases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << PrintToString(std::string{c.text});
}

// The precomposed letter appended to each pair forms exactly one extra cluster, so any difference
// in counts, offsets or NFC between the two texts can only come from how the ASCII pair itself was
// handled.
TEST(Text, ASCIIGraphemesAndNFCAgreeWithICU)
{
    // A precomposed letter after the ASCII pair sends the text through ICU without joining the pair.
    const std::string letter = "\u00E9";
    // All 128 × 128 = 16384 pairs below 0x80 are tried, control characters and CR LF included.
    for (int first = 0; first < 0x80; ++first) {
        for (int second = 0; second < 0x80; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            // Adding é must add exactly one cluster without merging into the pair, so the pair's
            // count equals the longer text's count minus one.
            ASSERT_EQ(graphemeCount(pair), graphemeCount(pair + letter) - 1) << first << " " << second;
            // The index runs up to the count inclusive, so the end offset of the pair is compared
            // as well as each cluster start.
            for (std::size_t index = 0; index <= graphemeCount(pair); ++index)
                ASSERT_EQ(graphemeOffset(pair, index), graphemeOffset(pair + letter, index))
                    << first << " " << second << " #" << index;
            // NFC of the pair followed by é must equal NFC of the whole text, so nothing in the
            // pair composes with the letter that follows it.
            ASSERT_EQ(normalizedNFC(pair) + letter, normalizedNFC(pair + letter)) << first << " " << second;
        }
    }
}

struct OffsetCase {
    std::string_view text;
    std::size_t index;
    std::size_t offset;
};

constexpr OffsetCase kOffsetCases[] = {
    {"e\u0301x", 0, 0}, {"e\u0301x", 1, 3}, {"e\u0301x", 2, 4},
    {"e\u0301x", 9, 4}, {"a\r\nb", 2, 3},   {"a\r\nb", 3, 4},
    {"\r\r\n", 1, 1},   {"ab", 5, 2},       {"\U0001F469\u200D\U0001F469\u200D\U0001F467a", 1, 18},
    {"", 0, 0},         {"", 3, 0},
};

TEST(Text, GraphemeOffsetsAreByteOffsetsOfClusterStarts)
{
    for (const auto& c : kOffsetCases)
        EXPECT_EQ(graphemeOffset(c.text, c.index), c.offset) << PrintToString(std::string{c.text}) << " #" << c.index;
}

struct PrefixCase {
    std::string_view text;
    std::size_t count;
    std::string_view prefix;
};

// A count of 0 gives an empty prefix, a count beyond the number of clusters gives the whole text,
// and the cut never falls inside a cluster such as e plus combining acute.
constexpr PrefixCase kPrefixCases[] = {
    {"Introduction", 3, "Int"},
    {"e\u0301e\u0301", 1, "e\u0301"},
    {"\U0001F469\u200D\U0001F469\u200D\U0001F467b", 1, "\U0001F469\u200D\U0001F469\u200D\U0001F467"},
    {"abc", 0, ""},
    {"abc", 10, "abc"},
    {"", 5, ""},
};

TEST(Text, PrefixCutsWholeGraphemes)
{
    for (const auto& c : kPrefixCases)
        EXPECT_EQ(graphemePrefix(c.text, c.count), c.prefix) << PrintToString(std::string{c.text});
}

// The texts put marks after punctuation, U+0600 before a comma, a joined emoji sequence, CR LF,
// and jamo forming one syllable before a comma, so each boundary rule meets its neighbour.
TEST(Text, GraphemeBoundariesAgreeWithGraphemeOffsets)
{
    // Each text's cluster starts, as graphemeOffset finds them, are exactly the boundaries.
    for (const std::string_view text :
         {std::string_view{"e\u0301x"}, std::string_view{",\u0301\"\u0308a"}, std::string_view{"\u0600,x"},
          std::string_view{"\U0001F469\u200D\U0001F469\u200D\U0001F467a"}, std::string_view{"ab\r\nc"},
          std::string_view{"\u1100\u1161\u11A8,"}}) {
        std::vector<std::size_t> expected;
        // Offsets clamp at the text size, so the loop collects each cluster start and stops once
        // the end offset has been added.
        for (std::size_t index = 0; expected.empty() || expected.back() < text.size(); ++index)
            expected.push_back(graphemeOffset(text, index));
        expected.insert(expected.begin(), 0);
        // Built once per text and then asked about every offset.
        const GraphemeBoundaries boundaries{text};
        // The bound is inclusive, so the end of the text must also be reported as a boundary.
        for (std::size_t offset = 0; offset <= text.size(); ++offset) {
            // A byte of the form 10xxxxxx is a UTF-8 continuation byte; offsets at such bytes lie
            // inside a code point and are not checked.
            const bool insideCodePoint =
                offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80;
            if (insideCodePoint)
                continue;
            const bool isExpected = std::find(expected.begin(), expected.end(), offset) != expected.end();
            EXPECT_EQ(boundaries.isBoundary(offset), isExpected) << PrintToString(std::string{text}) << " @" << offset;
        }
    }
}

TEST(Text, GraphemeFunctionsWorkFromManyThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    // Eight threads with 200 rounds each make 1600 calls of each function; the failure counter is
    // atomic so concurrent increments are not lost.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < 200; ++i) {
                if (graphemeCount(kFamily) != 1 || graphemePrefix("e\u0301e", 1) != kDecomposedE)
                    ++failures;
            }
        });
    }
    // Every thread is joined before failures is read, so each increment is counted.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

struct TrimCase {
    std::string_view text;
    std::string_view whitespaceAndNewlines;
    std::string_view whitespace;
    std::string_view spacesAndTabs;
};

// Only the first set trims line breaks (LF, CR, U+2028, U+2029, U+0085, VT, FF); the whitespace
// set also trims U+00A0 and U+3000, which the spaces-and-tabs set keeps. In " \t\n " the middle
// trims stop at the LF, leaving "\n". An invalid byte is never trimmed.
constexpr TrimCase kTrimCases[] = {
    {"  a b \t", "a b", "a b", "a b"},
    {"\n a \r\n", "a", "\n a \r\n", "\n a \r\n"},
    {"\u00A0a\u3000", "a", "a", "\u00A0a\u3000"},
    {"\u2028a\u2029", "a", "\u2028a\u2029", "\u2028a\u2029"},
    {"\u0085a\v\f", "a", "\u0085a\v\f", "\u0085a\v\f"},
    {"\u200Ba\u200B", "\u200Ba\u200B", "\u200Ba\u200B", "\u200Ba\u200B"}, // zero-width space is not white space
    {" \t\n ", "", "\n", "\n"},
    {"", "", "", ""},
    {" \xFF ", "\xFF", "\xFF", "\xFF"},
};

TEST(Text, TrimsTheThreeSets)
{
    for (const auto& c : kTrimCases) {
        const std::string row = PrintToString(std::string{c.text});
        EXPECT_EQ(trimmedWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines) << row;
        EXPECT_EQ(trimmedWhitespace(c.text), c.whitespace) << row;
        EXPECT_EQ(trimmedSpacesAndTabs(c.text), c.spacesAndTabs) << row;
    }
}

struct CaseMappingCase {
    std::string_view text;
    std::string_view lower;
    std::string_view upper;
};

// ß stays as it is when lowered but becomes SS when raised, so the output can be longer than the
// input; U+0130 lowers to i plus combining dot above, growing from two bytes to three; a
// word-final capital sigma lowers to the final form.
constexpr CaseMappingCase kCaseMappingCases[] = {
    {"\u00C0B", "\u00E0b", "\u00C0B"},
    {"stra\u00DFe", "stra\u00DFe", "STRASSE"},
    {"\u0130", "i\u0307", "\u0130"}, // no Turkish rules in the root locale
    {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3"}, // final sigma
    {"080442957x", "080442957x", "080442957X"},
    {"\u212A", "k", "\u212A"}, // the Kelvin sign lower-cases to a Latin letter
    {"", "", ""},
};

TEST(Text, MapsCaseWithoutLocale)
{
    for (const auto& c : kCaseMappingCases) {
        EXPECT_EQ(lowercased(c.text), c.lower) << PrintToString(std::string{c.text});
        EXPECT_EQ(uppercased(c.text), c.upper) << PrintToString(std::string{c.text});
    }
}

struct FoldingCase {
    std::string_view text;
    std::string_view diacriticsFolded;
    std::string_view caseAndDiacriticsFolded;
};

// The ø and Hangul rows expect text that has no canonical decomposition, or that recomposes, to
// come back unchanged. Only case folding turns ß into ss, and U+0130 folds to a plain i.
constexpr FoldingCase kFoldingCases[] = {
    {"M\u00FCller", "Muller", "muller"},
    {"\u00C9", "E", "e"},
    {"\u00DC", "U", "u"},
    {"Na\u00EFve caf\u00E9", "Naive cafe", "naive cafe"},
    {"e\u0301", "e", "e"},
    {"\u212Bngstr\u00F6m", "Angstrom", "angstrom"},
    {"\u0130stanbul", "Istanbul", "istanbul"},
    {"Stra\u00DFe", "Stra\u00DFe", "strasse"},
    {"\u00F8", "\u00F8", "\u00F8"}, // no canonical decomposition: kept
    {"\uD55C\uAD6D", "\uD55C\uAD6D", "\uD55C\uAD6D"}, // Hangul syllables recompose
    {"", "", ""},
};

TEST(Text, FoldsDiacriticsAndCase)
{
    for (const auto& c : kFoldingCases) {
        EXPECT_EQ(foldedDiacritics(c.text), c.diacriticsFolded) << PrintToString(std::string{c.text});
        EXPECT_EQ(foldedCaseAndDiacritics(c.text), c.caseAndDiacriticsFolded) << PrintToString(std::string{c.text});
    }
}

struct CompareCase {
    std::string_view lhs;
    std::string_view rhs;
    std::weak_ordering order;
};

// "apple" before "Banana" and "b" after "A" rule out byte order. é is expected above e yet "été"
// below "fa", so an accent counts for less than a change of base letter. A decomposed é equals a
// capital precomposed É.
const CompareCase kCompareCases[] = {
    {"apple", "APPLE", std::weak_ordering::equivalent},
    {"apple", "Banana", std::weak_ordering::less},
    {"b", "A", std::weak_ordering::greater},
    {"\u00E9", "e", std::weak_ordering::greater},
    {"e\u0301", "\u00C9", std::weak_ordering::equivalent},
    {"\u00E9t\u00E9", "fa", std::weak_ordering::less},
    {"", "", std::weak_ordering::equivalent},
    {"", "a", std::weak_ordering::less},
};

TEST(Text, ComparesIgnoringCaseOnly)
{
    for (const auto& c : kCompareCases) {
        const std::string row = PrintToString(std::string{c.lhs}) + " vs " + PrintToString(std::string{c.rhs});
        EXPECT_TRUE(compareIgnoringCase(c.lhs, c.rhs) == c.order) << row;
    }
}

// Digit runs compare by value, so 2 comes before 10 and paper10 after paper9, also inside path
// components. Composed and decomposed é compare equal.
const CompareCase kLocalizedStandardCases[] = {
    {"file 2.pdf", "file 10.pdf", std::weak_ordering::less},
    {"paper10", "paper9", std::weak_ordering::greater},
    {"a/2/x.pdf", "a/10/x.pdf", std::weak_ordering::less},
    {"apple", "Banana", std::weak_ordering::less},
    {"caf\u00E9.txt", "cafe\u0301.txt", std::weak_ordering::equivalent},
    {"same", "same", std::weak_ordering::equivalent},
};

TEST(Text, ComparesNamesWithDigitRunsByValue)
{
    for (const auto& c : kLocalizedStandardCases) {
        const std::string row = PrintToString(std::string{c.lhs}) + " vs " + PrintToString(std::string{c.rhs});
        EXPECT_TRUE(compareLocalizedStandard(c.lhs, c.rhs) == c.order) << row;
        // The stored sort keys must order exactly as the direct comparison does for each row.
        EXPECT_TRUE(localizedStandardSortKey(c.lhs) <=> localizedStandardSortKey(c.rhs) == c.order) << row;
    }
}

struct FittingCase {
    std::string_view text;
    std::size_t maxUTF16Units;
    std::size_t maxBytes;
    std::string_view prefix;
};

// The prefix must meet both limits at once. In "a\U0001F600b" the emoji takes 2 UTF-16 units and 4
// bytes: 2 units keep only "a" (1 + 2 = 3 > 2), 3 units keep a and the emoji, and 4 bytes keep
// only "a" (1 + 4 = 5 > 4).
const FittingCase kFittingCases[] = {
    {"abcdef", 3, 100, "abc"},
    {"abcdef", 100, 2, "ab"},
    {"abc", 100, 100, "abc"},
    {"abc", 0, 100, ""},
    // U+1F600 takes two UTF-16 units and four bytes: never split.
    {"a\U0001F600b", 2, 100, "a"},
    {"a\U0001F600b", 3, 100, "a\U0001F600"},
    {"a\U0001F600b", 100, 4, "a"},
    // "e" + U+0301 is one grapheme of two units.
    {"e\u0301x", 1, 100, ""},
    {"e\u0301x", 2, 100, "e\u0301"},
};

TEST(Text, FitsWholeGraphemesToUnitAndByteLimits)
{
    // a (1) + é (1) + the CJK character (1) + U+1F600 as a surrogate pair (2) = 5 UTF-16 units.
    EXPECT_EQ(utf16Length("a\u00E9\u4E2D\U0001F600"), 5u);
    for (const auto& c : kFittingCases) {
        EXPECT_EQ(graphemePrefixFitting(c.text, c.maxUTF16Units, c.maxBytes), c.prefix)
            << PrintToString(std::string{c.text}) << " " << c.maxUTF16Units << " " << c.maxBytes;
    }
}

struct ContainsCase {
    std::string_view text;
    std::string_view search;
    bool ignoringCase;
    bool ignoringCaseAndDiacritics;
};

// Columns: the text, the search, then the expected results of the case-only and the
// case-and-diacritics search. Matches are expected to cover whole graphemes, so one emoji inside
// the family sequence, or Smith before an enclosing mark, is not found. An empty search and a lone
// combining mark find nothing.
constexpr ContainsCase kContainsCases[] = {
    {"Smith, John", "smith", true, true},
    {"M\u00FCller", "Muller", false, true},
    {"M\u00FCller", "M\u00DCLLER", true, true},
    {"Mu\u0308ller", "m\u00FCller", true, true},
    {"Caf\u00E9 au lait", "CAFE", false, true},
    {"Stra\u00DFe", "STRASSE", true, true},
    {"\U0001F469\u200D\U0001F469\u200D\U0001F467", "\U0001F469", false, false}, // inside one grapheme
    {"Smith\u20DD", "Smith", false, false}, // enclosing mark is not folded away
    {"abc", "", false, false},
    {"", "a", false, false},
    {"x", "\u0301", false, false},
};

TEST(Text, ContainsIgnoringCaseKeepsDiacriticsSignificant)
{
    for (const auto& c : kContainsCases) {
        const std::string row = PrintToString(std::string{c.text}) + " / " + PrintToString(std::string{c.search});
        EXPECT_EQ(containsIgnoringCase(c.text, c.search), c.ignoringCase) << row;
        EXPECT_EQ(containsIgnoringCaseAndDiacritics(c.text, c.search), c.ignoringCaseAndDiacritics) << row;
    }
}

struct ClassCase {
    char32_t codePoint;
    bool letter;
    bool number;
    bool alphanumeric;
};

// Letters and numbers by general category. A combining mark counts as alphanumeric although it is
// neither a letter nor a number, while the connector _ and U+FFFD are not alphanumeric.
constexpr ClassCase kClassCases[] = {
    {U'a', true, false, true},       {U'\u00E9', true, false, true},
    {U'\u00DF', true, false, true},  {U'\u4E2D', true, false, true}, // 中
    {U'\u0663', false, true, true}, // Arabic-Indic three
    {U'\u00BD', false, true, true}, // ½
    {U'\u216B', false, true, true}, // Roman numeral twelve
    {U'\u0301', false, false, true}, // combining acute: a mark
    {U'-', false, false, false},     {U'\u00A0', false, false, false},
    {U'_', false, false, false},     {U'\uFFFD', false, false, false},
};

TEST(Text, ClassifiesCodePointsByGeneralCategory)
{
    for (const auto& c : kClassCases) {
        // Cast so that the failure message prints the code point as a hexadecimal number.
        const auto row = static_cast<unsigned>(c.codePoint);
        EXPECT_EQ(isLetter(c.codePoint), c.letter) << std::hex << row;
        EXPECT_EQ(isNumber(c.codePoint), c.number) << std::hex << row;
        // Expected to be exactly the union of isLetter and isNumber, so the table needs no column
        // of its own for it.
        EXPECT_EQ(isLetterOrNumber(c.codePoint), c.letter || c.number) << std::hex << row;
        EXPECT_EQ(isAlphanumeric(c.codePoint), c.alphanumeric) << std::hex << row;
    }
}

TEST(Text, TestsAndFiltersCodePoints)
{
    EXPECT_TRUE(allCodePoints("12345", isNumber));
    EXPECT_TRUE(allCodePoints("\u0661\u0662\u0663", isNumber));
    EXPECT_FALSE(allCodePoints("12a", isNumber));
    // The invalid byte reads as U+FFFD, which is not a number, so the text fails; the empty text
    // on the next line passes because no code point fails.
    EXPECT_FALSE(allCodePoints("1\xFF", isNumber));
    EXPECT_TRUE(allCodePoints("", isNumber));

    EXPECT_EQ(keepingCodePoints("O'Brien-Smith", isLetterOrNumber), "OBrienSmith");
    EXPECT_EQ(keepingCodePoints("M\u00FCller 2021!", isLetterOrNumber), "M\u00FCller2021");
    // The combining acute is a mark, neither letter nor number, so it is dropped and leaves a bare
    // e.
    EXPECT_EQ(keepingCodePoints("e\u0301", isLetterOrNumber), "e");
    // A kept invalid byte comes out as U+FFFD, unlike withoutBidirectionalControls below, which
    // passes ill-formed bytes through unchanged.
    EXPECT_EQ(keepingCodePoints("a\xFF", [](char32_t) { return true; }), "a\uFFFD");
    EXPECT_EQ(keepingCodePoints("", isLetterOrNumber), "");
}

TEST(Text, DropsTheBidirectionalControlsAndNothingBesideThem)
{
    struct Case {
        std::string_view text;
        std::string_view kept;
    };
    // Removed are U+202A to U+202E, U+2066 to U+2069, U+200E, U+200F and U+061C; the row after
    // them checks that the neighbouring code points are kept.
    constexpr Case cases[] = {
        {"report\u202Efdp.exe", "reportfdp.exe"},
        {"\u202A\u202B\u202C\u202D\u202E", ""},
        {"a\u2066b\u2067c\u2068d\u2069e", "abcde"},
        {"\u200Eleft\u200Fright\u061C", "leftright"},
        // Their neighbours in the code charts stay: paragraph separator, narrow no-break space,
        // invisible plus, inhibit symmetric swapping, zero width joiner, Arabic semicolon.
        {"\u2029\u202F\u2064\u206A\u200D\u061B", "\u2029\u202F\u2064\u206A\u200D\u061B"},
        // Ill-formed bytes, a cut-off control among them, pass unchanged.
        {"a\xE2\x80", "a\xE2\x80"},
        {"\xE2\x80\xE2\x80\xAE\x62\xD8", "\xE2\x80\x62\xD8"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutBidirectionalControls(c.text), c.kept) << c.text;
}

} // namespace
} // namespace quillbrae
