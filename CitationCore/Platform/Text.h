#pragma once

// Unicode text operations on UTF-8 strings, with the semantics the whole system relies on:
// equality is canonical equivalence, lengths and cuts count user-perceived characters (extended
// grapheme clusters), and case mapping and folding use no locale. Wherever these functions
// interpret text, an ill-formed UTF-8 sequence reads as U+FFFD; bytes that are passed through
// unchanged (trimming, cutting) stay as they were.

#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// --- Canonical equivalence -------------------------------------------------------------------

// The text in Normalization Form C.
std::string normalizedNFC(std::string_view text);

// Every byte is below 0x80. ASCII text is already in NFC, and each of its characters is a grapheme
// of its own except a carriage return followed by a line feed, so callers can skip ICU for it.
bool isAllASCII(std::string_view text);

// True when both texts have the same NFC form (a precomposed "é" equals "e" + U+0301).
bool canonicallyEquivalent(std::string_view lhs, std::string_view rhs);

// The system's order of texts: by Unicode scalar values after canonical normalization, which is the
// byte order of the NFC forms ("B" < "a" < "b" < "é"). Canonically equivalent texts compare equivalent.
std::weak_ordering compareCanonicalOrder(std::string_view lhs, std::string_view rhs);

// For optional texts: both absent, or both present and canonically equivalent.
bool bothAbsentOrCanonicallyEquivalent(const std::optional<std::string>& lhs, const std::optional<std::string>& rhs);

// --- User-perceived characters ---------------------------------------------------------------

// The number of extended grapheme clusters: "👩‍👩‍👧" and "e" + U+0301 count one each.
std::size_t graphemeCount(std::string_view text);

// The byte offset at which the grapheme with the given zero-based index begins; text.size() when
// the text has no more than `index` graphemes.
std::size_t graphemeOffset(std::string_view text, std::size_t index);

// The first `count` graphemes of the text (the whole text when it is shorter).
std::string graphemePrefix(std::string_view text, std::size_t count);

// The number of UTF-16 code units the text takes (two for a code point beyond U+FFFF), the unit in
// which file-name limits of other platforms are counted.
std::size_t utf16Length(std::string_view text);

// The longest prefix of whole graphemes that takes at most `maxUTF16Units` UTF-16 code units and
// at most `maxBytes` bytes: the first grapheme that would pass either limit is dropped together
// with everything after it.
std::string graphemePrefixFitting(std::string_view text, std::size_t maxUTF16Units, std::size_t maxBytes);

// Tells whether byte offsets of one UTF-8 text lie between two graphemes, for readers that look at
// single characters of a long text without splitting all of it. The text is not copied and must
// outlive this object.
class GraphemeBoundaries {
public:
    explicit GraphemeBoundaries(std::string_view text);
    ~GraphemeBoundaries();
    GraphemeBoundaries(GraphemeBoundaries&&) noexcept;
    GraphemeBoundaries& operator=(GraphemeBoundaries&&) noexcept;

    // `offset` is the start of a code point or the end of the text; both ends are boundaries.
    bool isBoundary(std::size_t offset) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// --- Trimming ----------------------------------------------------------------------------------

// Removes white space and line breaks from both ends: the space separators (general category Zs,
// such as U+0020, U+00A0 and U+3000), the line and paragraph separators (Zl, Zp), U+0009 to
// U+000D and U+0085.
std::string trimmedWhitespaceAndNewlines(std::string_view text);

// Removes white space but no line breaks from both ends: the space separators (Zs) and U+0009.
std::string trimmedWhitespace(std::string_view text);

// Removes only U+0020 and U+0009 from both ends.
std::string trimmedSpacesAndTabs(std::string_view text);

// --- Case and diacritics -----------------------------------------------------------------------

// Full Unicode case mappings in the root locale (no language-specific rules).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Removes the non-spacing marks of the canonical decomposition and recomposes: "Müller" becomes
// "Muller", "É" becomes "E". Letter case is kept.
std::string foldedDiacritics(std::string_view text);

// Case folding followed by diacritic folding: a key under which "Müller", "MULLER" and
// "muller" are the same.
std::string foldedCaseAndDiacritics(std::string_view text);

// Orders as the root locale's collation does with letter case ignored; accents still count.
// Equal texts compare equivalent, and so do canonically equivalent ones.
std::weak_ordering compareIgnoringCase(std::string_view lhs, std::string_view rhs);

// The order of names in file lists: the root locale's collation in which runs of digits compare
// by their numeric value ("file 2" before "file 10"). Names that collate alike but differ in
// their bytes (other normalisation forms) compare equivalent.
std::weak_ordering compareLocalizedStandard(std::string_view lhs, std::string_view rhs);

// Bytes whose order (as std::string compares them) is the order of compareLocalizedStandard, and
// equal exactly when it finds the texts equivalent: for sorting many names, each collated once
// instead of in every comparison.
std::string localizedStandardSortKey(std::string_view text);

// True when `text` contains `search` with letter case ignored but diacritics significant:
// "Smith" contains "smith", "Müller" does not contain "Muller". A match must start and end at
// grapheme boundaries. An empty `search` is contained in no text.
bool containsIgnoringCase(std::string_view text, std::string_view search);

// As containsIgnoringCase, with diacritics ignored as well: "Café" contains "CAFE".
bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view search);

// --- Character classes -------------------------------------------------------------------------

// By Unicode general category: letters are L*, numbers are N* (Nd, Nl, No).
bool isLetter(char32_t codePoint);
bool isNumber(char32_t codePoint);
bool isLetterOrNumber(char32_t codePoint);
// Letters, marks (M*) and numbers: the alphanumeric set used for slugs and percent-encoding.
bool isAlphanumeric(char32_t codePoint);

using CodePointPredicate = bool (*)(char32_t);

// True when the predicate holds for every code point of the text (and so for the empty text).
bool allCodePoints(std::string_view text, CodePointPredicate predicate);

// The code points for which the predicate holds, in their order.
std::string keepingCodePoints(std::string_view text, CodePointPredicate predicate);

// The text without its bidirectional controls, which make what follows them read in another
// direction than it is stored (a name "report<U+202E>fdp.exe" shows as "reportexe.pdf") and which
// LaTeX refuses: the embeddings and overrides (U+202A-U+202E), the isolates (U+2066-U+2069), the
// marks of direction (U+200E, U+200F) and the Arabic letter mark (U+061C). Every other byte stays
// as it was, ill-formed UTF-8 included.
std::string withoutBidirectionalControls(std::string_view text);

} // namespace quillbrae
