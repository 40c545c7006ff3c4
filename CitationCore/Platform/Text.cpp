/*
 * Implements the UTF-8 text operations on top of ICU. Normalization, case mapping and folding
 * convert to ICU's UTF-16 strings and back, while grapheme breaking and collated comparison read
 * the UTF-8 bytes directly, so offsets stay byte offsets. Break iterators and collators are built
 * lazily in thread_local slots and reused, so a caller of graphemeBreaks must finish with the
 * iterator before any other use of it on the same thread re-points it. ASCII-only input skips ICU
 * for normalization, grapheme counts and offsets. ICU status codes are passed to throwOnFailure
 * after each call.
 */
#include "Platform/Text.h"

#include "Platform/ICUSupport.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace quillbrae {

// Every byte of a multi-byte UTF-8 sequence, and every ill-formed high byte, is 0x80 or above, so
// any of them gives false; the empty text gives true.
bool isAllASCII(std::string_view text)
{
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

namespace {

using icusupport::nextCodePoint;
using icusupport::throwOnFailure;
using icusupport::unicodeFromUTF8;
using icusupport::utf8FromUnicode;

// Maps ICU's three-way result onto weak_ordering; a collator can find texts with different bytes
// equal, so equal becomes equivalent rather than equal.
std::weak_ordering compareWith(const icu::Collator& collator, std::string_view lhs, std::string_view rhs)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator.compareUTF8(icusupport::stringPiece(lhs), icusupport::stringPiece(rhs), status);
    throwOnFailure(status, "Collator::compareUTF8");
    if (result == UCOL_LESS)
        return std::weak_ordering::less;
    if (result == UCOL_GREATER)
        return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

const icu::Normalizer2& nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
    throwOnFailure(status, "Normalizer2::getNFCInstance");
    return *instance;
}

const icu::Normalizer2& nfd()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFDInstance(status);
    throwOnFailure(status, "Normalizer2::getNFDInstance");
    return *instance;
}

icu::UnicodeString normalized(const icu::Normalizer2& form, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = form.normalize(text, status);
    throwOnFailure(status, "Normalizer2::normalize");
    return result;
}

// Decomposes to NFD so that accents become separate combining marks, drops code points of category
// Mn, then recomposes. For example, "é" becomes "e" + U+0301, then "e". Spacing (Mc) and enclosing
// (Me) marks are kept.
icu::UnicodeString withoutDiacritics(const icu::UnicodeString& text)
{
    const icu::UnicodeString decomposed = normalized(nfd(), text);
    icu::UnicodeString kept;
    for (int32_t index = 0; index < decomposed.length();) {
        const UChar32 codePoint = decomposed.char32At(index);
        if (u_charType(codePoint) != U_NON_SPACING_MARK)
            kept.append(codePoint);
        // Advances by one or two UTF-16 units, so a supplementary character is read once, not as
        // two halves.
        index += U16_LENGTH(codePoint);
    }
    return normalized(nfc(), kept);
}

// Break iterators are costly to create and not safe to share, so each thread keeps one.
icu::BreakIterator& graphemeBreaks(std::string_view text, icusupport::UTextPointer& utext)
{
    // Built on the first call on this thread; later calls only give it new text.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created{
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)};
        throwOnFailure(status, "BreakIterator::createCharacterInstance");
        return created;
    }();
    // The UText goes into the caller's pointer because the iterator reads through it. The caller
    // must keep it alive while it uses the returned iterator.
    utext = icusupport::openUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    iterator->setText(utext.get(), status);
    throwOnFailure(status, "BreakIterator::setText");
    return *iterator;
}

// Finds each byte match, then requires grapheme boundaries at both of its ends. For example, "e"
// in "e" + U+0301 matches at byte 0, but offset 1 lies inside the cluster, so it does not count.
bool containsAtGraphemeBoundaries(const std::string& text, const std::string& search)
{
    if (search.empty())
        return false;
    std::size_t position = text.find(search);
    if (position == std::string::npos)
        return false;
    // The break iterator is only set up once at least one byte match exists.
    icusupport::UTextPointer utext;
    icu::BreakIterator& breaks = graphemeBreaks(text, utext);
    // Restarting at position + 1 also tries overlapping matches, since an earlier one may fail the
    // boundary test while a later one passes.
    for (; position != std::string::npos; position = text.find(search, position + 1)) {
        if (breaks.isBoundary(static_cast<int32_t>(position))
            && breaks.isBoundary(static_cast<int32_t>(position + search.size())))
            return true;
    }
    return false;
}

icu::UnicodeString caseFolded(std::string_view text)
{
    icu::UnicodeString folded = unicodeFromUTF8(text);
    // Default folding, so the Turkic dotted and dotless i rules are not applied.
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return folded;
}

bool isWhitespaceOrNewline(char32_t codePoint)
{
    // U+0009–U+000D and U+0085 are controls (Cc), outside the Z categories tested below, so they
    // are listed here.
    if ((codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x85)
        return true;
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(codePoint));
    return (mask & (U_GC_ZS_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK)) != 0;
}

bool isWhitespace(char32_t codePoint)
{
    // Only tab and Zs count; line feeds and the other Cc controls are not trimmed.
    return codePoint == 0x09 || u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR;
}

bool isSpaceOrTab(char32_t codePoint)
{
    return codePoint == 0x20 || codePoint == 0x09;
}

// One pass records the byte start of the first kept code point and the byte end of the last one,
// then copies that span unchanged. For example, "  a b\t" with isSpaceOrTab keeps bytes 2 to 5,
// which is "a b". A text that is entirely trimmed gives an empty string.
std::string trimmed(std::string_view text, CodePointPredicate isTrimmed)
{
    std::size_t keptBegin = std::string_view::npos;
    std::size_t keptEnd = 0;
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t start = index;
        if (!isTrimmed(nextCodePoint(text, index))) {
            if (keptBegin == std::string_view::npos)
                keptBegin = start;
            keptEnd = index;
        }
    }
    if (keptBegin == std::string_view::npos)
        return {};
    return std::string{text.substr(keptBegin, keptEnd - keptBegin)};
}

bool hasCategory(char32_t codePoint, uint32_t categoryMask)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(codePoint)) & categoryMask) != 0;
}

} // namespace

std::string normalizedNFC(std::string_view text)
{
    // ASCII text is already NFC, so it is returned without the UTF-16 round trip.
    if (isAllASCII(text))
        return std::string(text);
    return utf8FromUnicode(normalized(nfc(), unicodeFromUTF8(text)));
}

bool canonicallyEquivalent(std::string_view lhs, std::string_view rhs)
{
    // Byte-equal texts skip normalization.
    return lhs == rhs || normalizedNFC(lhs) == normalizedNFC(rhs);
}

std::weak_ordering compareCanonicalOrder(std::string_view lhs, std::string_view rhs)
{
    // UTF-8 byte order is scalar order, so the NFC forms compare as bytes.
    if (isAllASCII(lhs) && isAllASCII(rhs))
        return lhs <=> rhs;
    // Both sides are normalized only when either one has a non-ASCII byte; the resulting strong
    // ordering converts to weak.
    return normalizedNFC(lhs) <=> normalizedNFC(rhs);
}

bool bothAbsentOrCanonicallyEquivalent(const std::optional<std::string>& lhs, const std::optional<std::string>& rhs)
{
    // When exactly one side is absent, the result is false.
    if (!lhs || !rhs)
        return !lhs && !rhs;
    return canonicallyEquivalent(*lhs, *rhs);
}

// Owns the UText and the iterator that reads it. Members are destroyed in reverse order, so the
// iterator goes before the UText it points into.
struct GraphemeBoundaries::State {
    icusupport::UTextPointer text;
    std::unique_ptr<icu::BreakIterator> breaks;
};

// Builds its own iterator instead of the per-thread one, because this object keeps its text across
// calls that may use the shared iterator.
GraphemeBoundaries::GraphemeBoundaries(std::string_view text) : state_(std::make_unique<State>())
{
    icusupport::stringPiece(text); // refuses texts longer than ICU's offsets reach
    state_->text = icusupport::openUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    state_->breaks.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    throwOnFailure(status, "BreakIterator::createCharacterInstance");
    state_->breaks->setText(state_->text.get(), status);
    throwOnFailure(status, "BreakIterator::setText");
}

// Defaulted here, where State is complete, because unique_ptr needs the full type to delete it.
GraphemeBoundaries::~GraphemeBoundaries() = default;
GraphemeBoundaries::GraphemeBoundaries(GraphemeBoundaries&&) noexcept = default;
GraphemeBoundaries& GraphemeBoundaries::operator=(GraphemeBoundaries&&) noexcept = default;

bool GraphemeBoundaries::isBoundary(std::size_t offset) const
{
    return state_->breaks->isBoundary(static_cast<int32_t>(offset));
}

std::size_t graphemeCount(std::string_view text)
{
    // Each ASCII byte is one grapheme except that CR LF forms one. For example, "a\r\nb" has 4
    // bytes and gives 3.
    if (isAllASCII(text)) {
        std::size_t count = text.size();
        for (std::size_t index = 1; index < text.size(); ++index)
            if (text[index - 1] == '\r' && text[index] == '\n')
                --count;
        return count;
    }
    icusupport::UTextPointer utext;
    icu::BreakIterator& breaks = graphemeBreaks(text, utext);
    std::size_t count = 0;
    // Counts the boundaries after the start, so the empty text gives 0.
    breaks.first();
    while (breaks.next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::size_t graphemeOffset(std::string_view text, std::size_t index)
{
    // Labels and column names are mostly ASCII, and the analysis service would otherwise load ICU's
    // break rules in each call only to cut one short label.
    if (isAllASCII(text)) {
        // Steps over CR LF as a single grapheme. For example, with "a\r\nb" and index 2 the offset
        // goes 0, 1, 3, and 3 is returned; running past the end yields text.size().
        std::size_t offset = 0;
        for (std::size_t passed = 0; passed < index && offset < text.size(); ++passed)
            offset += text.substr(offset, 2) == "\r\n" ? 2 : 1;
        return offset;
    }
    icusupport::UTextPointer utext;
    icu::BreakIterator& breaks = graphemeBreaks(text, utext);
    // first() is offset 0; each next() moves to the start of the following grapheme, so after
    // `index` steps the offset is where grapheme `index` begins.
    int32_t offset = breaks.first();
    for (std::size_t passed = 0; passed < index; ++passed) {
        offset = breaks.next();
        if (offset == icu::BreakIterator::DONE)
            return text.size();
    }
    return static_cast<std::size_t>(offset);
}

std::string graphemePrefix(std::string_view text, std::size_t count)
{
    return std::string{text.substr(0, graphemeOffset(text, count))};
}

std::size_t utf16Length(std::string_view text)
{
    // Stray continuation bytes add nothing. For example, "a€😀" gives 1 + 1 + 2 = 4.
    std::size_t units = 0;
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        // Every byte but a continuation byte begins a code point; a four-byte one needs a pair.
        if ((value & 0xC0) != 0x80)
            units += value >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Adds each grapheme's UTF-16 length while walking the boundaries, and stops at the first grapheme
// that would exceed either limit. For example, with "ab😀" and a limit of 3 units, the total
// reaches 4 at the emoji, so "ab" is returned. With a limit of 5 bytes, the emoji's end at byte 6
// also cuts it.
std::string graphemePrefixFitting(std::string_view text, std::size_t maxUTF16Units, std::size_t maxBytes)
{
    icusupport::UTextPointer utext;
    icu::BreakIterator& breaks = graphemeBreaks(text, utext);
    std::size_t end = static_cast<std::size_t>(breaks.first());
    std::size_t units = 0;
    for (int32_t next = breaks.next(); next != icu::BreakIterator::DONE; next = breaks.next()) {
        const auto boundary = static_cast<std::size_t>(next);
        units += utf16Length(text.substr(end, boundary - end));
        if (units > maxUTF16Units || boundary > maxBytes)
            break;
        end = boundary;
    }
    return std::string{text.substr(0, end)};
}

std::string trimmedWhitespaceAndNewlines(std::string_view text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

std::string trimmedWhitespace(std::string_view text)
{
    return trimmed(text, isWhitespace);
}

std::string trimmedSpacesAndTabs(std::string_view text)
{
    return trimmed(text, isSpaceOrTab);
}

std::string lowercased(std::string_view text)
{
    // Full mappings can change the length: "ß" uppercases to "SS".
    return utf8FromUnicode(unicodeFromUTF8(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text)
{
    return utf8FromUnicode(unicodeFromUTF8(text).toUpper(icu::Locale::getRoot()));
}

std::string foldedDiacritics(std::string_view text)
{
    return utf8FromUnicode(withoutDiacritics(unicodeFromUTF8(text)));
}

std::string foldedCaseAndDiacritics(std::string_view text)
{
    // Folding comes before diacritic removal, so "MÜLLER" goes through "müller" to "muller".
    return utf8FromUnicode(withoutDiacritics(caseFolded(text)));
}

std::weak_ordering compareIgnoringCase(std::string_view lhs, std::string_view rhs)
{
    // Collators are not safe to share between threads either.
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> created{icu::Collator::createInstance(icu::Locale::getRoot(), status)};
        throwOnFailure(status, "Collator::createInstance");
        // Secondary strength: base letters and accents count, case does not.
        created->setStrength(icu::Collator::SECONDARY);
        // Normalization mode makes canonically equivalent inputs collate equal even when they are
        // not in NFC.
        created->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        throwOnFailure(status, "Collator::setAttribute");
        return created;
    }();
    return compareWith(*collator, lhs, rhs);
}

namespace {

// One collator serves both compareLocalizedStandard and localizedStandardSortKey, so the sort keys
// order names exactly as the comparison does.
const icu::Collator& localizedStandardCollator()
{
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> created{icu::Collator::createInstance(icu::Locale::getRoot(), status)};
        throwOnFailure(status, "Collator::createInstance");
        // ICU calls do nothing when the status already holds a failure, so one check after both
        // setAttribute calls covers them both.
        created->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        created->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        throwOnFailure(status, "Collator::setAttribute");
        return created;
    }();
    return *collator;
}

} // namespace

std::weak_ordering compareLocalizedStandard(std::string_view lhs, std::string_view rhs)
{
    return compareWith(localizedStandardCollator(), lhs, rhs);
}

std::string localizedStandardSortKey(std::string_view text)
{
    const icu::UnicodeString unicode = unicodeFromUTF8(text);
    // First guess is two bytes per UTF-16 unit plus 16: a 5-unit text starts with 26 bytes.
    std::string key(unicode.length() * 2 + 16, '\0');
    for (;;) {
        // The length counts the key's terminating zero byte, which compares alike everywhere.
        const int32_t length = localizedStandardCollator().getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()),
                                                                      static_cast<int32_t>(key.size()));
        // getSortKey reports the full length it needs even when the buffer is too small. Zero
        // means failure.
        if (length <= 0)
            throw std::runtime_error("Collator::getSortKey failed");
        const auto needed = static_cast<std::size_t>(length);
        const bool fitted = needed <= key.size();
        // On overflow the buffer grows to the reported size and the loop runs once more, which
        // then fits; on success it shrinks to the exact key length.
        key.resize(needed);
        if (fitted)
            return key;
    }
}

bool containsIgnoringCase(std::string_view text, std::string_view search)
{
    // Folding can decompose (as for U+0130), so both sides are recomposed before the byte search.
    return containsAtGraphemeBoundaries(utf8FromUnicode(normalized(nfc(), caseFolded(text))),
                                        utf8FromUnicode(normalized(nfc(), caseFolded(search))));
}

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view search)
{
    // Both sides are folded the same way, so the boundary test runs on the folded text rather than
    // the original.
    return containsAtGraphemeBoundaries(foldedCaseAndDiacritics(text), foldedCaseAndDiacritics(search));
}

bool isLetter(char32_t codePoint)
{
    return hasCategory(codePoint, U_GC_L_MASK);
}

bool isNumber(char32_t codePoint)
{
    return hasCategory(codePoint, U_GC_N_MASK);
}

bool isLetterOrNumber(char32_t codePoint)
{
    return hasCategory(codePoint, U_GC_L_MASK | U_GC_N_MASK);
}

bool isAlphanumeric(char32_t codePoint)
{
    // Unlike isLetterOrNumber, this also accepts combining marks, so "e" + U+0301 passes code
    // point by code point.
    return hasCategory(codePoint, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
}

bool allCodePoints(std::string_view text, CodePointPredicate predicate)
{
    // Stops at the first code point that fails; the empty text gives true.
    for (std::size_t index = 0; index < text.size();) {
        if (!predicate(nextCodePoint(text, index)))
            return false;
    }
    return true;
}

std::string keepingCodePoints(std::string_view text, CodePointPredicate predicate)
{
    std::string kept;
    for (std::size_t index = 0; index < text.size();) {
        const char32_t codePoint = nextCodePoint(text, index);
        // Kept code points are re-encoded rather than copied byte for byte.
        if (predicate(codePoint))
            icusupport::appendUTF8(kept, codePoint);
    }
    return kept;
}

std::string withoutBidirectionalControls(std::string_view text)
{
    // Their UTF-8 forms. A lead byte never stands inside another character's sequence, so a match
    // of these bytes is always the whole character, whatever surrounds it.
    static constexpr std::string_view kControls[] = {
        "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE", "\xE2\x81\xA6",
        "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9", "\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C",
    };
    // The lead bytes of all the controls above; only positions holding one of them need checking.
    constexpr std::string_view kLeadBytes = "\xE2\xD8";
    std::string kept;
    kept.reserve(text.size());
    std::size_t index = 0;
    // Each step copies the bytes since the last stop, then either skips a whole control or copies
    // the single lead byte and resumes right after it. For example, with "ab", a control, then
    // "c", the loop appends "ab", jumps past the control's 3 bytes, and the tail "c" is added
    // after the loop.
    for (std::size_t lead = text.find_first_of(kLeadBytes); lead != std::string_view::npos;
         lead = text.find_first_of(kLeadBytes, index)) {
        const std::string_view rest = text.substr(lead);
        const auto control = std::ranges::find_if(kControls, [&](std::string_view c) { return rest.starts_with(c); });
        kept.append(text.substr(index, lead - index));
        if (control != std::end(kControls)) {
            index = lead + control->size();
        } else {
            kept += text[lead];
            index = lead + 1;
        }
    }
    kept.append(text.substr(index));
    return kept;
}

} // namespace quillbrae
