#include "Citation/BibTeXExporter.h"

#include "Citation/BibTeXEntryKey.h"
#include "Citation/CitationEntryKind.h"
#include "Citation/CitationsWithoutBidirectionalControls.h"
#include "Citation/ExportCitationKeys.h"
#include "Citation/YearText.h"

#include "Platform/TextDecoding.h"
#include "Platform/TextPattern.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillbrae {
namespace {

// BibTeX counts every brace, escaped or not, when it looks for the end of a value. A brace whose
// partner is in the value is written escaped; one without a partner is written as a command that
// holds no brace of its own, so the value always closes where it should.
std::vector<bool> bracesWithPartner(std::string_view value)
{
    std::vector<bool> paired(value.size(), false);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '{') {
            open.push_back(i);
        } else if (value[i] == '}' && !open.empty()) {
            paired[open.back()] = true;
            paired[i] = true;
            open.pop_back();
        }
    }
    return paired;
}

// The characters LaTeX reads as markup that a backslash turns back into themselves. A value that
// holds one already escaped keeps it as it is, so text escaped by its source is not escaped twice.
bool isEscapedByBackslash(char c)
{
    return std::string_view("#$%&_{}").find(c) != std::string_view::npos;
}

// Every character that LaTeX or BibTeX would read as anything but itself is written in a form
// that prints it: "&" as "\&", "~" as "\textasciitilde{}", a backslash that escapes nothing as
// "\textbackslash{}".
std::string escapedValue(std::string_view value)
{
    const auto paired = bracesWithPartner(value);
    const auto brace = [&](std::size_t index) -> std::string_view {
        if (value[index] == '{')
            return paired[index] ? "\\{" : "\\textbraceleft{}";
        return paired[index] ? "\\}" : "\\textbraceright{}";
    };
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\') {
            if (i + 1 < value.size() && isEscapedByBackslash(value[i + 1])) {
                ++i;
                if (value[i] == '{' || value[i] == '}')
                    out += brace(i);
                else
                    out += {'\\', value[i]};
            } else {
                out += "\\textbackslash{}";
            }
        } else if (c == '{' || c == '}') {
            out += brace(i);
        } else if (isEscapedByBackslash(c)) {
            out += {'\\', c};
        } else if (c == '~') {
            out += "\\textasciitilde{}";
        } else if (c == '^') {
            out += "\\textasciicircum{}";
        } else {
            out += c;
        }
    }
    return out;
}

// BibTeX splits an author list at every "and" between white space, and a name at its commas,
// wherever they stand outside braces.
bool splitsABibTeXName(std::string_view part)
{
    static const TextPattern separator("(^|\\s)and(\\s|$)", {.caseInsensitive = true});
    return part.find(',') != std::string_view::npos || separator.firstMatch(part).has_value();
}

std::string namePart(std::string_view part)
{
    std::string escaped = escapedValue(part);
    return splitsABibTeXName(part) ? "{" + escaped + "}" : escaped;
}

// "Family, Given". A name without a given name (an organisation, a mononym) is braced whole, so
// that "Centers for Disease Control and Prevention" stays one author and is not read as given
// names and a family name. Empty for an author without any name.
std::string bibTeXName(const CitationAuthor& author)
{
    const bool hasGiven = author.given && !author.given->empty();
    if (!hasGiven)
        return author.family.empty() ? std::string() : "{" + escapedValue(author.family) + "}";
    return namePart(author.family) + ", " + namePart(*author.given);
}

// Authors without any name are left out: BibTeX cannot read an empty name between two "and"s.
std::string authorList(const std::vector<CitationAuthor>& authors)
{
    std::string out;
    for (const auto& author : authors) {
        const std::string name = bibTeXName(author);
        if (name.empty())
            continue;
        if (!out.empty())
            out += " and ";
        out += name;
    }
    return out;
}

// Each field as written between its braces.
std::vector<std::pair<std::string_view, std::string>> fields(const Citation& citation)
{
    std::vector<std::pair<std::string_view, std::string>> out;
    if (std::string authors = authorList(citation.authors); !authors.empty())
        out.emplace_back("author", std::move(authors));
    const auto add = [&](std::string_view name, const std::optional<std::string>& value) {
        if (value)
            out.emplace_back(name, escapedValue(*value));
    };
    add("title", citation.title);
    add("journal", citation.containerTitle);
    add("publisher", citation.publisher);
    if (citation.year)
        out.emplace_back("year", yearText(*citation.year));
    add("doi", citation.doi);
    add("isbn", citation.isbn);
    return out;
}

std::string entry(const Citation& citation, std::string_view key)
{
    std::string out = "@";
    out += bibTeXEntryType(entryKind(citation));
    out += "{";
    out += key;
    out += ",\n";
    bool first = true;
    for (const auto& [name, value] : fields(citation)) {
        if (!first)
            out += ",\n";
        first = false;
        out += "  ";
        out += name;
        out += " = {";
        out += value;
        out += "}";
    }
    out += "\n}";
    return out;
}

} // namespace

std::string BibTeXExporter::exportCitations(const std::vector<Citation>& citations)
{
    // Stripped before any value is escaped or split into names: LaTeX refuses them, and one
    // between two words could hide the "and" that BibTeX splits an author list at.
    const std::vector<Citation> stripped = citationsWithoutBidirectionalControls(citations);
    std::vector<std::string> keys;
    keys.reserve(stripped.size());
    for (const auto& citation : stripped)
        keys.push_back(bibTeXEntryKey(citation.citationKey));
    keys = exportCitationKeys(keys);

    std::string out;
    for (std::size_t i = 0; i < stripped.size(); ++i) {
        if (i > 0)
            out += "\n\n";
        out += entry(stripped[i], keys[i]);
    }
    out += "\n";
    return replacingInvalidUTF8(out);
}

} // namespace quillbrae
