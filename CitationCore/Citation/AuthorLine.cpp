/*
 * Judges whether one line of a page lists personal authors, names a corporate author, or names a
 * place of work. people rejects lines with address characters or affiliation words, cuts the rest
 * into pieces at separator words, wide gaps and trailing commas, strips marks, drops designations,
 * and then requires every piece to parse as a personal name. corporateName instead takes the whole
 * line as one name when it is short, has no digits or addresses, and contains a group word. Both
 * check words against the same lists, and a word matches only after its case, diacritics and
 * punctuation are folded away.
 */
#include "Citation/AuthorLine.h"

#include "Citation/SpaceSeparatedWords.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <set>

namespace quillbrae {
namespace {

// Words of a family name written in lower case before it.
const std::set<std::string, std::less<>>& particles()
{
    // kind matches tokens against these exactly as printed, so only the lower-case spelling counts
    // there; personalName also looks up the lower-cased token on lines set in capitals.
    static const std::set<std::string, std::less<>> words{
        "van", "von", "der", "den", "de",  "del", "della", "dei", "degli", "di", "da",  "das", "dos", "do", "du", "des",
        "la",  "le",  "lo",  "ten", "ter", "zu",  "zum",   "zur", "y",     "e",  "bin", "ibn", "al",  "el", "af", "av"};
    return words;
}

// Words that name places of work and addresses, in folded form.
const std::set<std::string, std::less<>>& affiliationWords()
{
    // Entries carry no diacritics or full stops because every lookup folds the word first;
    // namesAffiliation and personalName both consult this list.
    static const std::set<std::string, std::less<>> words{
        "university",  "universitat", "universidad", "universite", "universita",   "universiteit", "universidade",
        "uniwersytet", "univ",        "department",  "dept",       "departamento", "departement",  "dipartimento",
        "institute",   "institut",    "instituto",   "istituto",   "laboratory",   "laboratoire",  "laboratorio",
        "lab",         "labs",        "school",      "college",    "centre",       "center",       "centro",
        "faculty",     "faculte",     "facultad",    "hospital",   "clinic",       "academy",      "academie",
        "inc",         "ltd",         "llc",         "gmbh",       "corp",         "corporation",  "museum",
        "library",     "division",    "campus",      "street",     "avenue",       "road",         "strasse",
        "press",       "publishers",  "publishing",  "books"};
    return words;
}

// Words that name a group that writes as one.
const std::set<std::string, std::less<>>& groupWords()
{
    // corporateName needs at least one of these words in a line, while personalName rejects any
    // name word found here.
    static const std::set<std::string, std::less<>> words{
        "group",       "consortium",  "collaboration", "organization", "organisation", "committee",
        "association", "society",     "council",       "agency",       "team",         "network",
        "initiative",  "project",     "board",         "commission",   "federation",   "alliance",
        "panel",       "partnership", "coalition",     "bureau",       "taskforce",    "working"};
    return words;
}

// Capitalised words that begin sentences, titles and labels rather than names.
const std::set<std::string, std::less<>>& nonNameWords()
{
    // Months are left out: dates carry digits, and some people are named May or June.
    static const std::set<std::string, std::less<>> words{
        "the",       "a",        "an",     "of",      "on",       "in",           "for",           "to",
        "with",      "from",     "by",     "and",     "abstract", "keywords",     "received",      "accepted",
        "published", "preprint", "draft",  "email",   "e-mail",   "mail",         "corresponding", "author",
        "authors",   "edited",   "editor", "editors", "thesis",   "dissertation", "volume",        "issue",
        "copyright"};
    return words;
}

// The folded form of a word for the word lists: case and diacritics folded, punctuation dropped.
std::string folded(std::string_view word)
{
    // Only letters and numbers survive folding, so "Dept." and "dept" give the same key, and
    // "Universität" gives "universitat".
    return keepingCodePoints(foldedCaseAndDiacritics(word), isLetterOrNumber);
}

// Commas, hyphens, slashes and parentheses become spaces first, so "Physics-Institute" yields the
// word "institute" and matches, although the whole token would not.
bool anyWordIn(std::string_view text, const std::set<std::string, std::less<>>& list)
{
    std::string words = std::string(text);
    std::ranges::replace_if(
        words, [](char c) { return c == ',' || c == '-' || c == '/' || c == '(' || c == ')'; }, ' ');
    return std::ranges::any_of(spaceSeparatedWords(words),
                               [&](std::string_view word) { return list.contains(folded(word)); });
}

bool isEastAsianLetter(char32_t codePoint)
{
    return (codePoint >= 0x3040 && codePoint <= 0x30FF) || (codePoint >= 0x3400 && codePoint <= 0x4DBF)
        || (codePoint >= 0x4E00 && codePoint <= 0x9FFF) || (codePoint >= 0xAC00 && codePoint <= 0xD7AF)
        || (codePoint >= 0xF900 && codePoint <= 0xFAFF) || (codePoint >= 0x20000 && codePoint <= 0x2FA1F);
}

std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> points;
    // Decodes UTF-8 one code point at a time; nextCodePoint moves index past each point it reads,
    // and that is what ends the loop.
    for (std::size_t index = 0; index < text.size();)
        points.push_back(icusupport::nextCodePoint(text, index));
    return points;
}

bool isMark(char32_t codePoint)
{
    static constexpr std::array<char32_t, 11> kMarks{U'*',      U'\u2020', U'\u2021', U'\u00A7', U'\u00B6', U'#',
                                                     U'\u2217', U'\u22C6', U'\u2709', U'\u00B9', U'\u2731'};
    return std::ranges::find(kMarks, codePoint) != kMarks.end() || (codePoint >= U'\u2070' && codePoint <= U'\u2079')
        || codePoint == U'\u00B2' || codePoint == U'\u00B3';
}

// A printed word with the marks that follow or lead a name taken off: "Müller1,2" reads
// "Müller", "Lee*" reads "Lee". Digits are marks only after letters.
std::string withoutMarks(std::string_view word)
{
    std::vector<char32_t> points = codePoints(word);
    while (!points.empty() && isMark(points.front()))
        points.erase(points.begin());
    // Trailing digits are stripped only when the word has a letter, so a bare "1999" stays whole
    // while "Lee12" becomes "Lee". A comma is not a mark, so stripping stops there; pieces calls
    // this on both sides of a trailing comma.
    const auto hasLetter = std::ranges::any_of(points, [](char32_t point) { return isLetter(point); });
    while (!points.empty()
           && (isMark(points.back()) || (hasLetter && (u_isdigit(static_cast<UChar32>(points.back())) != 0))))
        points.pop_back();
    std::string text;
    for (const char32_t point : points)
        icusupport::appendUTF8(text, point);
    return text;
}

enum class NameWord { initial, particle, word, other };

NameWord kind(std::string_view token, bool capitals)
{
    const std::vector<char32_t> points = codePoints(token);
    if (points.empty())
        return NameWord::other;
    // The token is looked up as printed, so "van" is a particle while "Van" falls through to the
    // capital tests.
    if (particles().contains(token))
        return NameWord::particle;
    if (u_isupper(static_cast<UChar32>(points.front())) == 0 && u_istitle(static_cast<UChar32>(points.front())) == 0)
        return NameWord::other;
    // "J.", "J.-P.", "J.R.": capitals each followed by a full stop.
    bool initials = points.size() >= 2;
    // In "J.-P." each capital has a full stop after it, each full stop follows a capital, and the
    // hyphen is allowed. "JR" fails because its J has no full stop after it.
    for (std::size_t index = 0; index < points.size() && initials; ++index) {
        const char32_t point = points[index];
        const bool capital = u_isupper(static_cast<UChar32>(point)) != 0;
        const bool afterCapital = index > 0 && u_isupper(static_cast<UChar32>(points[index - 1])) != 0;
        initials = capital ? (index + 1 < points.size() && points[index + 1] == U'.')
                           : (point == U'.' ? afterCapital : point == U'-');
    }
    if (initials)
        return NameWord::initial;
    bool lower = false;
    // Any code point that is not a letter, a non-spacing mark, an apostrophe or a hyphen makes the
    // token other, so digits left in a name reject it.
    for (const char32_t point : points) {
        if (u_islower(static_cast<UChar32>(point)) != 0)
            lower = true;
        else if (!isLetter(point) && u_charType(static_cast<UChar32>(point)) != U_NON_SPACING_MARK && point != U'\''
                 && point != U'\u2019' && point != U'-')
            return NameWord::other;
    }
    // A token with no lower-case letter counts as a word only on a line set in capitals, so "IEEE"
    // is other elsewhere.
    if (!lower && !capitals)
        return NameWord::other;
    // A one-letter token is always other, both here and in the initials test, which needs two
    // points.
    return points.size() >= 2 ? NameWord::word : NameWord::other;
}

std::optional<CitationAuthor> eastAsianName(std::string_view piece)
{
    const auto words = spaceSeparatedWords(piece);
    for (const std::string_view word : words) {
        if (!allCodePoints(word, [](char32_t point) { return isEastAsianLetter(point); }))
            return std::nullopt;
    }
    // Two words are read with the family name first and the given name second.
    if (words.size() == 2)
        return CitationAuthor(std::string(words[0]), std::string(words[1]));
    if (words.size() != 1)
        return std::nullopt;
    // A single word of two to four code points is split after its first point: three points give a
    // one-point family name and a two-point given name.
    const std::vector<char32_t> points = codePoints(piece);
    if (points.size() < 2 || points.size() > 4)
        return std::nullopt;
    std::string family;
    std::string given;
    icusupport::appendUTF8(family, points.front());
    for (std::size_t index = 1; index < points.size(); ++index)
        icusupport::appendUTF8(given, points[index]);
    return CitationAuthor(std::move(family), std::move(given));
}

std::optional<CitationAuthor> personalName(std::string_view piece, bool capitals)
{
    if (auto eastAsian = eastAsianName(piece))
        return eastAsian;
    const auto tokens = spaceSeparatedWords(piece);
    // Pieces of one word, or of more than six, are never taken as personal names.
    if (tokens.size() < 2 || tokens.size() > 6)
        return std::nullopt;
    std::vector<NameWord> kinds;
    for (const std::string_view token : tokens) {
        // Names set in capitals set their particles in capitals too: "J. VAN DER BERG".
        const bool capitalParticle = capitals && !kinds.empty() && particles().contains(lowercased(token));
        // The first token is never made a particle this way, so on a line in capitals "VAN" at the
        // start is judged by kind alone.
        kinds.push_back(capitalParticle ? NameWord::particle : kind(token, capitals));
        const std::string word = folded(token);
        // Only word tokens are checked against the lists; initials and particles pass without a
        // lookup.
        if (kinds.back() == NameWord::other
            || (kinds.back() == NameWord::word
                && (nonNameWords().contains(word) || affiliationWords().contains(word) || groupWords().contains(word))))
            return std::nullopt;
    }
    // A piece has to start with something other than a particle and end with a full word, so "J.
    // Lee" passes while "Lee J." does not.
    if (kinds.front() == NameWord::particle || kinds.back() != NameWord::word)
        return std::nullopt;
    std::size_t family = tokens.size() - 1;
    // The family name runs leftward from the last token over particles but never takes in the
    // first token: in "Jan van der Berg" it stops at index 1, giving the family name "van der
    // Berg" and the given name "Jan".
    while (family > 1 && kinds[family - 1] == NameWord::particle)
        --family;
    return CitationAuthor(spaceJoinedWords(std::span(tokens).subspan(family)),
                          spaceJoinedWords(std::span(tokens).first(family)));
}

// What follows a name after a comma without being one: a society's membership grade, a
// generational suffix, a degree ("Ann Lee, Senior Member, IEEE"; "Bo Chen, Jr."; "Cy Dee, PhD").
bool isDesignation(std::string_view piece)
{
    // The pattern is anchored at both ends, so the whole piece has to be one designation; "Senior
    // Member, IEEE" is first cut at the comma, and each half then matches on its own.
    static const TextPattern designation(
        "^(?:(?:(?:student|senior|life|associate)\\s+)?(?:member|fellow)|ieee|acm|siam|aaas|asme|frs|jr|sr|ii|iii|iv|"
        "ph\\.?\\s?d|md|msc|bsc|dphil)\\.?$",
        {.caseInsensitive = true});
    return designation.firstMatch(piece).has_value();
}

bool isSeparatorWord(std::string_view word)
{
    // Words are compared whole, so "and" inside "Anderson" never splits a piece; only "and" and
    // "&" ignore case.
    const std::string lower = lowercased(word);
    return lower == "and" || lower == "&" || word == "\u00B7" || word == "\u2022" || word == "|" || word == ";";
}

// The pieces of a line between separators, marks taken off.
std::vector<std::string> pieces(const PageLine& line)
{
    // Begins with one open piece so the first word has somewhere to go; the empty pieces left by
    // back-to-back breaks are erased at the end.
    std::vector<std::string> found(1);
    const PageWord* before = nullptr;
    for (const PageWord& word : line.words) {
        // A superscript word is skipped without becoming before, so the next gap is measured from
        // the last word kept.
        if (word.superscript)
            continue;
        // Names set side by side in columns stand far apart.
        if (before && word.left - before->right > 1.2 * line.fontSize)
            found.emplace_back();
        // before is set ahead of the separator test, so the gap after "and" is measured from "and"
        // itself; with fontSize 10, a gap wider than 12 starts a new piece.
        before = &word;
        if (isSeparatorWord(word.text)) {
            found.emplace_back();
            continue;
        }
        // Marks come off before and after the comma is dropped: "Lee*," loses the comma and then
        // the star, while "Lee,*" loses the star and then the comma.
        std::string text = withoutMarks(word.text);
        const bool endsPiece = !text.empty() && (text.back() == ',' || text.back() == ';');
        if (endsPiece)
            text.pop_back();
        text = withoutMarks(text);
        if (!text.empty())
            found.back() += (found.back().empty() ? "" : " ") + text;
        if (endsPiece)
            found.emplace_back();
    }
    // Dropping designation pieces means "Bo Chen, Jr." yields only "Bo Chen", since "Jr." forms a
    // piece of its own.
    std::erase_if(found, [](const std::string& piece) {
        return trimmedWhitespace(piece).empty() || isDesignation(trimmedWhitespace(piece));
    });
    return found;
}

// A line set in capitals throughout, as older journals print their authors.
bool isInCapitals(std::string_view text)
{
    // Needs at least three capitals and no lower-case letter: "J. LEE" qualifies, but "BO" does
    // not.
    std::size_t capitals = 0;
    for (const char32_t point : codePoints(text)) {
        if (u_islower(static_cast<UChar32>(point)) != 0)
            return false;
        if (u_isupper(static_cast<UChar32>(point)) != 0)
            ++capitals;
    }
    return capitals >= 3;
}

bool hasAddress(std::string_view text)
{
    // Checks single bytes, so only these ASCII characters count.
    return std::ranges::any_of(text, [](char c) { return c == '@' || c == '/' || c == ':'; });
}

bool hasDigitOrAddress(std::string_view text)
{
    return hasAddress(text) || std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<std::vector<CitationAuthor>> AuthorLine::people(const PageLine& line)
{
    // Digits are looked for in each name, once the affiliation marks are off.
    const std::string text = line.text();
    // An affiliation word anywhere in the line rejects it before any piece is parsed.
    if (text.empty() || hasAddress(text) || namesAffiliation(text))
        return std::nullopt;
    const bool capitals = isInCapitals(text);
    std::vector<CitationAuthor> names;
    for (const std::string& piece : pieces(line)) {
        std::optional<CitationAuthor> name = personalName(piece, capitals);
        // One piece that fails to parse rejects the whole line; the names found so far are not
        // returned.
        if (!name)
            return std::nullopt;
        names.push_back(std::move(*name));
    }
    // A line made only of superscripts, separators or designations leaves no pieces.
    if (names.empty())
        return std::nullopt;
    return names;
}

std::optional<std::string> AuthorLine::corporateName(const PageLine& line)
{
    // Marks come off the whole line first, and then trailing commas and full stops: "Study Group."
    // becomes "Study Group".
    std::string text = withoutMarks(line.text());
    while (!text.empty() && (text.back() == ',' || text.back() == '.'))
        text.pop_back();
    const auto words = spaceSeparatedWords(text);
    // An affiliation word vetoes a line even when it also holds a group word.
    if (words.size() < 2 || words.size() > 10 || hasDigitOrAddress(text) || namesAffiliation(text)
        || !anyWordIn(text, groupWords()))
        return std::nullopt;
    std::size_t first = 0;
    // Reads the first code point; text holds at least two words by this point, so it is not empty.
    if (u_isupper(static_cast<UChar32>(icusupport::nextCodePoint(text, first))) == 0)
        return std::nullopt;
    return text;
}

bool AuthorLine::namesAffiliation(std::string_view text)
{
    // A single affiliation word is enough, once the text is split at spaces and at the punctuation
    // that anyWordIn replaces.
    return anyWordIn(text, affiliationWords());
}

} // namespace quillbrae
