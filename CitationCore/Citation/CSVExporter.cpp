#include "Citation/CSVExporter.h"

#include "Citation/ExportCitationKeys.h"
#include "Citation/YearText.h"

#include "Platform/TextDecoding.h"

#include <array>
#include <string_view>

namespace quillbrae {
namespace {

constexpr std::string_view kHeader = "citation_key,title,authors,year,doi,container_title,publisher";

std::string field(std::string_view value)
{
    if (value.find_first_of(",\"\n\r") == std::string_view::npos)
        return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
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
    const std::array<std::string, 7> values = {
        key,
        citation.title.value_or(""),
        authorList(citation.authors),
        citation.year ? yearText(*citation.year) : "",
        citation.doi.value_or(""),
        citation.containerTitle.value_or(""),
        citation.publisher.value_or(""),
    };
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        out += field(values[i]);
    }
    return out;
}

} // namespace

std::string CSVExporter::exportCitations(const std::vector<Citation>& citations)
{
    std::vector<std::string> keys;
    keys.reserve(citations.size());
    for (const auto& citation : citations)
        keys.push_back(citation.citationKey);
    keys = exportCitationKeys(keys);

    std::string out(kHeader);
    out += "\n";
    for (std::size_t i = 0; i < citations.size(); ++i) {
        out += line(citations[i], keys[i]);
        out += "\n";
    }
    return replacingInvalidUTF8(out);
}

} // namespace quillbrae
