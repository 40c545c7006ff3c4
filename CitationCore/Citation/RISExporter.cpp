/*
 * Writes citations as RIS text. Bidirectional controls are removed from the citations before any
 * entry is written. Each citation then becomes tagged lines with every value flattened onto one
 * line, and the joined entries pass through a UTF-8 repair at the end.
 */
#include "Citation/RISExporter.h"

#include "Citation/CitationEntryKind.h"
#include "Citation/CitationsWithoutBidirectionalControls.h"
#include "Citation/YearText.h"

#include "Platform/TextDecoding.h"

#include <array>
#include <string_view>

namespace quillbrae {
namespace {

// CR LF counts as one break; the rest are the Unicode line-break characters, each one break.
constexpr std::array<std::string_view, 8> kLineBreaks = {"\r\n", "\n",       "\r",           "\v",
                                                         "\f",   "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

// Scans byte by byte, trying the break sequences in table order, so "\r\n" becomes one space
// before "\r" or "\n" alone could match; "a\n\nb" gives two spaces.
std::string onOneLine(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        bool replaced = false;
        for (auto lineBreak : kLineBreaks) {
            if (value.substr(i).starts_with(lineBreak)) {
                out += ' ';
                i += lineBreak.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += value[i++];
    }
    return out;
}

void addLine(std::string& out, std::string_view tag, std::string_view value)
{
    out += tag;
    out += "  - ";
    out += onOneLine(value);
    out += "\n";
}

void addLineIfPresent(std::string& out, std::string_view tag, const std::optional<std::string>& value)
{
    if (value)
        addLine(out, tag, *value);
}

std::string entry(const Citation& citation)
{
    std::string out;
    addLine(out, "TY", risType(entryKind(citation)));
    for (const auto& author : citation.authors)
        addLine(out, "AU", author.given ? author.family + ", " + *author.given : author.family);
    addLineIfPresent(out, "TI", citation.title);
    addLineIfPresent(out, "JO", citation.containerTitle);
    addLineIfPresent(out, "PB", citation.publisher);
    if (citation.year)
        addLine(out, "PY", yearText(*citation.year));
    addLineIfPresent(out, "DO", citation.doi);
    addLineIfPresent(out, "SN", citation.isbn);
    addLineIfPresent(out, "UR", citation.url);
    // An empty value still writes the separator, giving "ER  - " and a line feed.
    addLine(out, "ER", "");
    return out;
}

} // namespace

std::string RISExporter::exportCitations(const std::vector<Citation>& citations)
{
    std::string out;
    for (const Citation& citation : citationsWithoutBidirectionalControls(citations)) {
        // Each entry ends in a line feed, so one more makes the empty line between entries; none
        // is written before the first.
        if (!out.empty())
            out += "\n";
        out += entry(citation);
    }
    // Repairs the whole output at once, so any invalid UTF-8 in a value is replaced rather than
    // written.
    return replacingInvalidUTF8(out);
}

} // namespace quillbrae
