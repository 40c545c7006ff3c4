#include "Citation/BibTeXExporter.h"

#include "Citation/CitationEntryKind.h"
#include "Citation/ExportCitationKeys.h"
#include "Citation/YearText.h"

#include "Platform/TextDecoding.h"

#include <cstddef>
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

// The characters whose written form begins with a backslash.
bool isEscaped(char c)
{
    return c == '{' || c == '}' || c == '%';
}

// A backslash right before one of our escapes, or at the very end, would swallow the escape or the
// closing brace of the field; such backslashes are written as \textbackslash{}.
bool backslashRunNeedsEscape(std::string_view value, std::size_t runEnd)
{
    return runEnd == value.size() || isEscaped(value[runEnd]);
}

std::string escapedValue(std::string_view value)
{
    const auto paired = bracesWithPartner(value);
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size();) {
        const char c = value[i];
        if (c == '\\') {
            std::size_t runEnd = value.find_first_not_of('\\', i);
            if (runEnd == std::string_view::npos)
                runEnd = value.size();
            const bool escape = backslashRunNeedsEscape(value, runEnd);
            for (; i < runEnd; ++i)
                out += escape ? "\\textbackslash{}" : "\\";
            continue;
        }
        if (c == '{') {
            out += paired[i] ? "\\{" : "\\textbraceleft{}";
        } else if (c == '}') {
            out += paired[i] ? "\\}" : "\\textbraceright{}";
        } else if (c == '%') {
            // LaTeX and the BibTeX readers built on it treat "%" as the start of a comment.
            out += "\\%";
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// Characters that end or split an entry key in BibTeX.
bool breaksEntryKey(unsigned char c)
{
    if (c <= 0x20 || c == 0x7F)
        return true;
    return std::string_view(",{}()\"#%'=\\~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string entryKeyText(std::string_view key)
{
    std::string out;
    for (char c : key)
        if (!breaksEntryKey(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

std::string authorList(const std::vector<CitationAuthor>& authors)
{
    std::string out;
    for (const auto& author : authors) {
        if (!out.empty())
            out += " and ";
        out += author.family;
        if (author.given)
            out += ", " + *author.given;
    }
    return out;
}

std::vector<std::pair<std::string_view, std::string>> fields(const Citation& citation)
{
    std::vector<std::pair<std::string_view, std::string>> out;
    if (!citation.authors.empty())
        out.emplace_back("author", authorList(citation.authors));
    if (citation.title)
        out.emplace_back("title", *citation.title);
    if (citation.containerTitle)
        out.emplace_back("journal", *citation.containerTitle);
    if (citation.publisher)
        out.emplace_back("publisher", *citation.publisher);
    if (citation.year)
        out.emplace_back("year", yearText(*citation.year));
    if (citation.doi)
        out.emplace_back("doi", *citation.doi);
    if (citation.isbn)
        out.emplace_back("isbn", *citation.isbn);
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
        out += escapedValue(value);
        out += "}";
    }
    out += "\n}";
    return out;
}

} // namespace

std::string BibTeXExporter::exportCitations(const std::vector<Citation>& citations)
{
    std::vector<std::string> keys;
    keys.reserve(citations.size());
    for (const auto& citation : citations)
        keys.push_back(entryKeyText(citation.citationKey));
    keys = exportCitationKeys(keys);

    std::string out;
    for (std::size_t i = 0; i < citations.size(); ++i) {
        if (i > 0)
            out += "\n\n";
        out += entry(citations[i], keys[i]);
    }
    out += "\n";
    return replacingInvalidUTF8(out);
}

} // namespace quillbrae
