#include "Citation/CSVExporter.h"

#include "Citation/CitationsWithoutBidirectionalControls.h"
#include "Citation/ExportCitationKeys.h"
#include "Citation/YearText.h"

#include "Platform/TextDecoding.h"

#include <array>
#include <string_view>

namespace quillbrae {
namespace {

constexpr std::string_view kHeader = "citation_key,title,authors,year,doi,container_title,publisher";

// A spreadsheet reads a cell that starts with one of these as a formula (a tab or carriage
// return is dropped first and the rest read as one), so a hostile title could run or fetch
// something when the file is opened.
bool readsAsAFormula(std::string_view value)
{
    return !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
}

std::string quoted(std::string_view value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// A cell that would read as a formula is written as text: an apostrophe in front of it, inside
// the quotes, which spreadsheets take as "text follows".
std::string field(std::string_view value)
{
    if (readsAsAFormula(value))
        return quoted("'" + std::string(value));
    if (value.find_first_of(",\"\n\r") == std::string_view::npos)
        return std::string(value);
    return quoted(value);
}

std::string authorList(const std::vector<CitationAuthor>& authors)
{
    std::string out;
    for (const auto& author : authors) {
        if (!out.empty())
            out += "; ";
        out += author.family;
        if (author.given)
            out += " " + *author.given;
    }
    return out;
}

std::string line(const Citation& citation, const std::string& key)
{
    // The year is a number of our own writing, so a negative year stays a number; every other
    // value is text that may come from a document or a catalog.
    const std::array<std::string, 7> fields = {
        field(key),
        field(citation.title.value_or("")),
        field(authorList(citation.authors)),
        citation.year ? yearText(*citation.year) : "",
        field(citation.doi.value_or("")),
        field(citation.containerTitle.value_or("")),
        field(citation.publisher.value_or("")),
    };
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += fields[i];
    }
    return out;
}

} // namespace

std::string CSVExporter::exportCitations(const std::vector<Citation>& citations)
{
    // Stripped before anything else, so that no control stands in front of a formula's sign and
    // two keys that differ only in one still get two names.
    const std::vector<Citation> stripped = citationsWithoutBidirectionalControls(citations);
    std::vector<std::string> keys;
    keys.reserve(stripped.size());
    for (const auto& citation : stripped)
        keys.push_back(citation.citationKey);
    keys = exportCitationKeys(keys);

    std::string out(kHeader);
    out += "\n";
    for (std::size_t i = 0; i < stripped.size(); ++i) {
        out += line(stripped[i], keys[i]);
        out += "\n";
    }
    return replacingInvalidUTF8(out);
}

} // namespace quillbrae
