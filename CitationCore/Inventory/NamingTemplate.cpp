/*
 * Builds a citation's file name from author text, title, year and extension under one of five
 * templates, within a UTF-16 length budget and kFileNameByteLimit bytes. render parses the
 * authors, cleans the title and extension, and gets a prefix, title and suffix from parts. Only
 * the title is cut, to what the prefix, suffix and extension leave. Leading dots are then stripped
 * from the whole stem, which is cut again only if it still exceeds the byte limit. An empty stem
 * becomes "untitled".
 */
#include "Inventory/NamingTemplate.h"

#include "Citation/AuthorParser.h"
#include "Citation/SpaceSeparatedWords.h"
#include "Citation/YearText.h"
#include "Inventory/GeneratedName.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillbrae {
namespace {

// The family names of the parsed authors, cleaned, the empty ones dropped.
std::vector<std::string> familyNames(const std::vector<CitationAuthor>& authors)
{
    // Names that clean to nothing are dropped so that authorPart counts only usable names.
    std::vector<std::string> names;
    for (const CitationAuthor& author : authors) {
        std::string name = GeneratedName::cleaned(author.family);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

// Exactly two names are always joined with " & ", even with etAl. One name, or more than two
// without etAl, gives the first name alone; ["Smith","Doe","Lee"] with etAl gives "Smith et al.".
std::string authorPart(const std::vector<std::string>& names, bool etAl)
{
    if (names.empty())
        return {};
    if (names.size() == 2)
        return names[0] + " & " + names[1];
    if (names.size() > 2 && etAl)
        return names[0] + " et al.";
    return names[0];
}

std::string extensionPart(std::string_view fileExtension)
{
    // Dots are trimmed at both ends and one dot is put back: "..pdf." gives ".pdf". An empty or
    // all-dot extension gives none, not a lone ".".
    const std::size_t first = fileExtension.find_first_not_of('.');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = fileExtension.find_last_not_of('.');
    return "." + std::string{fileExtension.substr(first, last - first + 1)};
}

// The non-empty parts joined by the separator.
std::string joinedNonEmpty(std::initializer_list<std::string_view> parts, std::string_view separator)
{
    // Skipping empty parts avoids doubled or dangling separators: {"", "2020"} joined by " " is
    // "2020".
    std::string joined;
    for (const std::string_view part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += separator;
        joined += part;
    }
    return joined;
}

bool isStopWord(std::string_view word)
{
    static const std::unordered_set<std::string_view> kStopWords{
        "a",     "an",     "the",     "and",     "or",     "nor",     "but",  "of",     "in",
        "on",    "at",     "to",      "for",     "from",   "by",      "with", "about",  "as",
        "into",  "onto",   "over",    "under",   "via",    "is",      "are",  "be",     "its",
        "their", "toward", "towards", "between", "during", "through", "upon", "within", "without"};
    // Compared in lower case, so "The" is a stop word too.
    return kStopWords.contains(lowercased(word));
}

// Up to three words of the title that are not stop words, each with its first character
// upper-cased, run together.
std::string shortTitle(std::string_view cleanedTitle)
{
    // Any run of characters that are neither letters nor numbers becomes a space. "Deep-learning:
    // a survey" gives Deep, learning, a and survey; "a" is skipped, and the result is
    // "DeepLearningSurvey".
    static const TextPattern separators("[^\\p{L}\\p{N}]+");
    const std::string spaced = separators.replacingAll(cleanedTitle, " ");
    std::string joined;
    int taken = 0;
    for (const std::string_view word : spaceSeparatedWords(spaced)) {
        if (taken == 3)
            break;
        // Skipped stop words do not count toward the three.
        if (isStopWord(word))
            continue;
        // Only the first grapheme is upper-cased; the rest of the word keeps its case.
        const std::string first = graphemePrefix(word, 1);
        joined += uppercased(first);
        joined += word.substr(first.size());
        ++taken;
    }
    return joined;
}

std::string citationKey(const std::vector<CitationAuthor>& authors, const std::string& year)
{
    if (authors.empty())
        return year;
    // Uses the first author's raw family name, not the cleaned one, keeping only letters and
    // numbers: "O'Brien" with "2020" gives "OBrien2020". With no authors the key is the year
    // alone, which may be empty.
    return keepingCodePoints(normalizedNFC(authors.front().family), isLetterOrNumber) + year;
}

// A name's parts around its title: only the title is shortened to the length limit.
struct NameParts {
    std::string prefix;
    std::string title;
    std::string suffix;
};

NameParts parts(NamingTemplate::Value value, const std::vector<CitationAuthor>& authors,
                const std::string& cleanedTitle, const std::string& year)
{
    const std::vector<std::string> names = familyNames(authors);
    // Empty when there is no year, so no "()" appears.
    const std::string yearInParentheses = year.empty() ? std::string{} : "(" + year + ")";
    // The separator follows only non-empty text, so a name never starts with " - ".
    const auto followedBy = [](std::string text, std::string_view separator) {
        return text.empty() ? text : text + std::string{separator};
    };
    switch (value) {
    case NamingTemplate::authorTitleYear:
        return {followedBy(authorPart(names, false), " \u2013 "), cleanedTitle,
                year.empty() ? std::string{} : " " + yearInParentheses};
    case NamingTemplate::authorYearTitle:
        // For example "Smith 2020 - Title".
        return {followedBy(joinedNonEmpty({authorPart(names, false), year}, " "), " - "), cleanedTitle, {}};
    case NamingTemplate::yearAuthorTitle:
        // For example "2020 - Smith - Title".
        return {followedBy(joinedNonEmpty({year, authorPart(names, false)}, " - "), " - "), cleanedTitle, {}};
    case NamingTemplate::authorEtAlYearTitle:
        // For example "Smith et al. (2020) - Title".
        return {followedBy(joinedNonEmpty({authorPart(names, true), yearInParentheses}, " "), " - "), cleanedTitle, {}};
    case NamingTemplate::citekey: {
        const std::string key = citationKey(authors, year);
        std::string title = shortTitle(cleanedTitle);
        // Without a key the short title stands alone, and "untitled" stands in when it is empty
        // too.
        if (key.empty())
            return {{}, title.empty() ? "untitled" : std::move(title), {}};
        // The underscore comes only with a title: "Smith2020_DeepLearningSurvey", or just
        // "Smith2020".
        return {title.empty() ? key : key + "_", std::move(title), {}};
    }
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::size_t remainingBudget(std::size_t limit, std::size_t used)
{
    // Saturates at 0 instead of wrapping when the surrounding parts already exceed the limit.
    return used < limit ? limit - used : 0;
}

} // namespace

std::optional<NamingTemplate> NamingTemplate::fromRawValue(std::string_view rawValue)
{
    // The qualified name calls the namespace-level conversion, not this static member.
    if (const auto value = quillbrae::fromRawValue<Value>(rawValue))
        return NamingTemplate{*value};
    return std::nullopt;
}

std::string_view NamingTemplate::rawValue() const
{
    return quillbrae::rawValue(value_);
}

std::string_view NamingTemplate::displayName() const
{
    switch (value_) {
    case authorTitleYear:
        return "Author \u2013 Title (Year)";
    case authorYearTitle:
        return "Author Year - Title";
    case yearAuthorTitle:
        return "Year - Author - Title";
    case citekey:
        return "AuthorYear_ShortTitle";
    case authorEtAlYearTitle:
        return "Author et al. (Year) - Title";
    }
    return {};
}

std::string NamingTemplate::render(const std::optional<std::string>& author, std::string_view title,
                                   std::optional<std::int64_t> year, std::string_view fileExtension,
                                   std::size_t maxUTF16Length) const
{
    const std::vector<CitationAuthor> authors = AuthorParser::parse(author.value_or(std::string{}));
    std::string extension = extensionPart(GeneratedName::cleaned(fileExtension));
    const NameParts name =
        parts(value_, authors, GeneratedName::cleaned(title), year ? yearText(*year) : std::string{});

    // Units and bytes are counted apart because maxUTF16Length counts UTF-16 units and the file
    // limit counts UTF-8 bytes; an en dash is one unit but three bytes.
    const std::size_t aroundUnits = utf16Length(name.prefix) + utf16Length(name.suffix) + utf16Length(extension);
    const std::size_t aroundBytes = name.prefix.size() + name.suffix.size() + extension.size();
    // The unit budget is floored at 1 even when the surroundings use up maxUTF16Length, while the
    // byte budget may be 0. Trimming drops a space the cut leaves at the end.
    const std::string fittedTitle = trimmedWhitespace(
        graphemePrefixFitting(name.title, std::max<std::size_t>(remainingBudget(maxUTF16Length, aroundUnits), 1),
                              remainingBudget(GeneratedName::kFileNameByteLimit, aroundBytes)));

    // Beyond the title, only what a file system cannot take is cut: a leading dot (which would
    // hide the file or make it "." or ".."), and bytes past NAME_MAX.
    constexpr std::string_view kUntitled = "untitled";
    // With kFileNameByteLimit at 234, any extension over 226 bytes is dropped, so the "untitled"
    // fallback plus the extension always fits.
    if (extension.size() + kUntitled.size() > GeneratedName::kFileNameByteLimit)
        extension.clear();
    // Dots are stripped from the whole stem because the prefix can be empty; a title ".hidden"
    // with no author or year gives "hidden".
    std::string stem = GeneratedName::withoutLeadingDots(name.prefix + fittedTitle + name.suffix);
    // The prefix and suffix were never shortened, so a long author list can still overflow; only
    // the byte limit is enforced here, using the stem's own size as the grapheme limit.
    if (stem.size() + extension.size() > GeneratedName::kFileNameByteLimit)
        stem = trimmedWhitespace(
            graphemePrefixFitting(stem, stem.size(), GeneratedName::kFileNameByteLimit - extension.size()));
    // Reached when every part was empty or only dots, giving "untitled" plus the extension.
    if (stem.empty())
        stem = kUntitled;
    return stem + extension;
}

} // namespace quillbrae
