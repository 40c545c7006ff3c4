/*
 * Finds a document's identifiers from the text of its pages. Each page is split into lines, and
 * DOIs broken at a line end are joined back together. Every line is tagged with its page, whether
 * it is among that page's first or last two non-blank lines, and whether a reference heading has
 * been seen by then. The text before the reference list is parsed for identifiers. Its DOI is then
 * replaced by a labelled DOI from the first page or, failing that, by one that repeats in the
 * running lines of two or more pages.
 */
#include "Citation/DocumentIdentifiers.h"

#include "Citation/IdentifierParser.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace quillbrae {
namespace {

// How many of a page's first and of its last non-blank lines make its running header and footer.
constexpr std::size_t kRunningLines = 2;

// One line of the whole document. Once set, inReferences stays true from the first reference
// heading to the end, across pages.
struct Line {
    std::string text;
    std::size_t page = 0;
    bool running = false;
    bool inReferences = false;
};

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Using <= makes a trailing newline give a final empty line and empty text give one empty
    // line. For example, "a\r\nb\n" gives "a", "b" and "", with the carriage return before each
    // newline dropped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// Whether `line` ends in a DOI broken at "/", "-" or "." whose rest begins `next`.
bool endsInABrokenDOI(std::string_view line, std::string_view next)
{
    static const TextPattern doiAtLineEnd{R"(10\.\d{4,9}/[-._;()/:A-Za-z0-9<>]*$)"};
    static const TextPattern numberedItem{R"(^\d{1,3}[.)](\s|$))"};
    // A break is joined only when the line ends in /, - or . as part of a DOI that reaches the
    // line end, and the next line starts with a character a DOI allows.
    if (line.empty() || next.empty() || std::string_view("/-.").find(line.back()) == std::string_view::npos
        || !doiAtLineEnd.firstMatch(line))
        return false;
    const char first = next.front();
    const bool continuesADOI = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')
        || (first >= '0' && first <= '9') || std::string_view("-._;()/:<>").find(first) != std::string_view::npos;
    if (!continuesADOI)
        return false;
    // A break at / or - is always joined.
    if (line.back() != '.')
        return true;
    const bool lowerOrDigit = (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9');
    // After a trailing dot, the rest must start with a lower-case letter or a digit and must not
    // look like a numbered item such as "2. " or "12)". For example, "10.1000/abc." followed by
    // "def" joins to "10.1000/abc.def", but not when followed by "Smith" or "3. Next".
    return lowerOrDigit && !numberedItem.firstMatch(next);
}

// The page's lines, a DOI broken at a line end joined with its rest.
std::vector<std::string> joinedLines(std::string_view page)
{
    std::vector<std::string> joined;
    for (const std::string& line : splitLines(page)) {
        // Both sides are compared trimmed, and the joined line keeps the trimmed forms. A joined
        // line can join again with the following line, so a DOI broken over three lines is
        // rebuilt.
        const std::string next = trimmedWhitespace(line);
        if (!joined.empty()) {
            const std::string previous = trimmedWhitespace(joined.back());
            if (endsInABrokenDOI(previous, next)) {
                joined.back() = previous + next;
                continue;
            }
        }
        joined.push_back(line);
    }
    return joined;
}

bool isReferenceHeading(std::string_view line)
{
    // Accepts an optional section number, either one or two digits or a Roman numeral, with an
    // optional dot. It must be followed by References, Bibliography or Literature Cited alone on
    // the line, in any case, with an optional colon. So "7. REFERENCES:" counts but "References
    // and notes" does not.
    static const TextPattern heading{
        R"(^\s*(?:(?:\d{1,2}|[IVXLC]{1,6})\.?\s+)?(?:references|bibliography|literature\s+cited)\s*:?\s*$)",
        {.caseInsensitive = true}};
    return heading.firstMatch(line).has_value();
}

std::vector<Line> documentLines(const std::vector<std::string>& pages)
{
    std::vector<Line> lines;
    bool inReferences = false;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        const std::size_t first = lines.size();
        for (std::string& text : joinedLines(pages[page])) {
            // The heading line itself is already flagged, so it falls outside the body.
            inReferences = inReferences || isReferenceHeading(text);
            lines.push_back({std::move(text), page, false, inReferences});
        }
        std::vector<std::size_t> nonBlank;
        for (std::size_t index = first; index < lines.size(); ++index) {
            if (!trimmedWhitespaceAndNewlines(lines[index].text).empty())
                nonBlank.push_back(index);
        }
        for (std::size_t position = 0; position < nonBlank.size(); ++position) {
            // With kRunningLines 2, the first two and the last two non-blank positions are
            // running. With 5 non-blank lines, positions 0, 1, 3 and 4 are running and 2 is not; a
            // page of four or fewer non-blank lines is running throughout.
            if (position < kRunningLines || position + kRunningLines >= nonBlank.size())
                lines[nonBlank[position]].running = true;
        }
    }
    return lines;
}

// The first labelled DOI of the first page, outside the reference list.
std::optional<std::string> labelledDOIOfTheFirstPage(const std::vector<Line>& lines)
{
    for (const Line& line : lines) {
        // Lines are in document order, so the first line of the second page or the reference
        // heading ends the scan.
        if (line.page != 0 || line.inReferences)
            break;
        for (const auto& found : IdentifierParser::allDOIs(line.text)) {
            // Unlabelled DOIs are skipped here; the body parse may still find them.
            if (found.labelled)
                return found.doi;
        }
    }
    return std::nullopt;
}

// The first labelled DOI that stands in the running header or footer of two pages or more. A
// reference's DOI may end up as a page's first or last line; only the journal's own comes back on
// another page.
std::optional<std::string> labelledDOIOfTheRunningLines(const std::vector<Line>& lines)
{
    // Kept in first-seen order, so when several DOIs repeat, the one met earliest in the document
    // wins.
    std::vector<std::pair<std::string, std::set<std::size_t>>> pagesOfDOI;
    for (const Line& line : lines) {
        if (!line.running)
            continue;
        for (auto& found : IdentifierParser::allDOIs(line.text)) {
            if (!found.labelled)
                continue;
            const auto known = std::ranges::find(pagesOfDOI, found.doi, &decltype(pagesOfDOI)::value_type::first);
            if (known == pagesOfDOI.end())
                pagesOfDOI.push_back({std::move(found.doi), {line.page}});
            else
                known->second.insert(line.page);
        }
    }
    // Pages are held in a set, so the same DOI twice in one page's running lines counts as one
    // page.
    const auto repeated = std::ranges::find_if(pagesOfDOI, [](const auto& entry) { return entry.second.size() > 1; });
    return repeated == pagesOfDOI.end() ? std::nullopt : std::optional(repeated->first);
}

} // namespace

ParsedIdentifiers DocumentIdentifiers::find(const std::vector<std::string>& pages)
{
    const std::vector<Line> lines = documentLines(pages);
    std::string body;
    for (const Line& line : lines) {
        // The body is every line before the first reference heading, each followed by a newline.
        if (line.inReferences)
            break;
        body += line.text;
        body += '\n';
    }
    ParsedIdentifiers identifiers = IdentifierParser::parse(body);
    // The body parse's DOI is overwritten by a labelled first-page DOI, or else by a repeated
    // running DOI, and stands only when neither exists. Every other identifier comes from the body
    // parse alone.
    if (auto labelled = labelledDOIOfTheFirstPage(lines))
        identifiers.doi = std::move(labelled);
    else if (auto running = labelledDOIOfTheRunningLines(lines))
        identifiers.doi = std::move(running);
    return identifiers;
}

} // namespace quillbrae
