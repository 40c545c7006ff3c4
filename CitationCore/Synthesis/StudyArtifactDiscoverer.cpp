#include "Synthesis/StudyArtifactDiscoverer.h"

#include "Platform/Cancellation.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"
#include "Tabular/TabularDatasetError.h"

#include <algorithm>
#include <optional>

namespace quillbrae {
namespace {

struct Caption {
    StudyArtifactKind kind;
    std::string label;
    std::string caption;
};

bool matchesWhole(const TextPattern& pattern, std::string_view text)
{
    return pattern.firstMatch(text).has_value();
}

// Digits with at most one trailing letter (3, 12b), the same after an S for supplementary
// material (S1, s2a), or an upper-case Roman numeral in its strict form (IV, XII; not IIII).
bool isLabelToken(std::string_view token)
{
    static const TextPattern numbered{"^[0-9]+[A-Za-z]?$"};
    static const TextPattern supplementary{"^[Ss][0-9]+[A-Za-z]?$"};
    static const TextPattern romanLetters{"^[IVXLCDM]+$"};
    static const TextPattern romanNumeral{"^M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$"};
    return matchesWhole(numbered, token) || matchesWhole(supplementary, token)
        || (matchesWhole(romanLetters, token) && matchesWhole(romanNumeral, token));
}

// The caption that a line trimmed of white space holds, if any.
std::optional<Caption> captionIn(std::string_view line)
{
    static const TextPattern pattern{R"(^((?i:Table|Figure))\s+([A-Za-z0-9]+)\b\s*[.:]?\s*(.*)$)"};
    const std::optional<TextMatch> match = pattern.firstMatch(line);
    if (!match)
        return std::nullopt;
    const std::string token = *match->group(2);
    if (!isLabelToken(token))
        return std::nullopt;
    const bool isTable = lowercased(*match->group(1)) == "table";
    return Caption{.kind = isTable ? StudyArtifactKind::table : StudyArtifactKind::figure,
                   .label = (isTable ? "Table " : "Figure ") + token,
                   .caption = trimmedWhitespace(*match->group(3))};
}

// The lines of a page text, split at U+000A to U+000D, U+0085, U+2028 and U+2029, each of which
// ends a line, so a blank line gives an empty one. A carriage return followed by a line feed is one
// character of the text and ends one line: pages written with CRLF line ends keep their grids.
std::vector<std::string_view> splitIntoLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t index = 0;
    const auto byteAt = [text](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0; };
    while (index < text.size()) {
        const unsigned char byte = byteAt(index);
        std::size_t separatorLength = 0;
        if (byte >= 0x0A && byte <= 0x0D)
            separatorLength = byte == '\r' && byteAt(index + 1) == '\n' ? 2 : 1;
        else if (byte == 0xC2 && byteAt(index + 1) == 0x85)
            separatorLength = 2;
        else if (byte == 0xE2 && byteAt(index + 1) == 0x80 && (byteAt(index + 2) == 0xA8 || byteAt(index + 2) == 0xA9))
            separatorLength = 3;
        if (separatorLength == 0) {
            ++index;
            continue;
        }
        lines.push_back(text.substr(start, index - start));
        index += separatorLength;
        start = index;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Splits a trimmed grid line at every "|", keeping empty cells.
std::vector<std::string> cells(std::string_view line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|', start)) {
        cells.push_back(trimmedWhitespace(line.substr(start, bar - start)));
        start = bar + 1;
    }
    cells.push_back(trimmedWhitespace(line.substr(start)));
    return cells;
}

// The table formed by the pipe-separated lines from `first` on, up to an empty line, a line
// without "|" or another caption: a header row of at least two cells and at least one data row,
// every row as wide as the header, all columns text. Absent when there is no such grid or the
// header does not make a valid table.
std::optional<TabularDataset> gridTable(const std::vector<std::string_view>& lines, std::size_t first,
                                        const std::stop_token& stopToken)
{
    std::vector<std::vector<std::string>> grid;
    for (std::size_t index = first; index < lines.size(); ++index) {
        const std::string line = trimmedWhitespace(lines[index]);
        if (line.empty() || line.find('|') == std::string::npos || captionIn(line))
            break;
        grid.push_back(cells(line));
    }
    if (grid.size() < 2 || grid.front().size() < 2)
        return std::nullopt;
    const std::size_t width = grid.front().size();
    if (!std::ranges::all_of(grid, [width](const auto& row) { return row.size() == width; }))
        return std::nullopt;

    std::vector<TabularColumn> columns;
    for (std::string& name : grid.front())
        columns.push_back(TabularColumn{.name = std::move(name), .type = TabularType::string});
    std::vector<TabularRow> rows;
    for (auto row = grid.begin() + 1; row != grid.end(); ++row) {
        TabularRow& values = rows.emplace_back();
        for (std::string& cell : *row)
            values.push_back(TabularValue::string(std::move(cell)));
    }
    try {
        return TabularDataset{std::move(columns), std::move(rows), stopToken};
    } catch (const TabularDatasetError&) {
        // An empty or repeated header cell: the caption announces no usable table.
        return std::nullopt;
    }
}

// Visits every caption of the artifact's pages numbered from 1, in order, with the table read
// below a table caption, if any.
template <class Visit>
void visitCaptions(const DocumentTextArtifact& artifact, const std::stop_token& stopToken, Visit visit)
{
    for (const DocumentPageText& page : artifact.pages) {
        throwIfCancelled(stopToken);
        if (page.pageNumber < 1)
            continue;
        const std::vector<std::string_view> pageLines = splitIntoLines(page.text);
        // Grid lines are visited again after their caption; they are never captions themselves.
        for (std::size_t index = 0; index < pageLines.size(); ++index) {
            std::optional<Caption> caption = captionIn(trimmedWhitespace(pageLines[index]));
            if (!caption)
                continue;
            std::optional<TabularDataset> table;
            if (caption->kind == StudyArtifactKind::table)
                table = gridTable(pageLines, index + 1, stopToken);
            visit(page, std::move(*caption), std::move(table));
        }
    }
}

} // namespace

std::vector<StudyArtifactCandidate> StudyArtifactDiscoverer::discover(std::string_view documentID,
                                                                      const DocumentTextArtifact& artifact,
                                                                      std::stop_token stopToken) const
{
    std::vector<StudyArtifactCandidate> candidates;
    visitCaptions(artifact, stopToken,
                  [&](const DocumentPageText& page, Caption caption, std::optional<TabularDataset> table) {
                      if (caption.kind == StudyArtifactKind::table && !table)
                          return;
                      const bool isTable = table.has_value();
                      candidates.emplace_back(std::string{documentID}, artifact.sourceHash, page.pageNumber,
                                              caption.kind, std::move(caption.label), std::move(caption.caption),
                                              isTable ? tableConfidence : figureConfidence,
                                              std::string{isTable ? tableMethod : figureMethod}, std::move(table));
                  });
    return candidates;
}

std::vector<StudyArtifactDiscoverer::UnreadTable>
StudyArtifactDiscoverer::unreadTables(const DocumentTextArtifact& artifact, std::stop_token stopToken) const
{
    std::vector<UnreadTable> unread;
    visitCaptions(artifact, stopToken,
                  [&](const DocumentPageText& page, Caption caption, const std::optional<TabularDataset>& table) {
                      if (caption.kind == StudyArtifactKind::table && !table)
                          unread.push_back({page.pageNumber, std::move(caption.label), std::move(caption.caption)});
                  });
    return unread;
}

} // namespace quillbrae
