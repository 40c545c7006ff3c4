#include "Tabular/CSVTableReader.h"

#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Tabular/CSVColumnTyping.h"
#include "Tabular/CSVTokenizer.h"

#include <numeric>

namespace quillbrae {

namespace {

constexpr std::size_t kRowsPerPart = 16'384;

// A run of whole records that the later passes read on their own, and what the first pass learned of
// it.
struct CSVPart {
    std::size_t begin = 0; // where its first record begins
    std::size_t end = 0;
    std::size_t firstRow = 0; // 0-based data row
    std::size_t rowCount = 0;
    std::vector<std::size_t> textBytes; // per column, were the column text
};

// The first pass, over the whole file in order: the header's names and the parts of the file.
class ShapePass {
public:
    void field(std::string_view text, bool quoted)
    {
        if (header_) {
            names_.emplace_back(text);
            return;
        }
        parts_.back().textBytes[column_] += CSVColumnTyping::textBytes(text, quoted);
        ++column_;
    }

    void endRecord(std::size_t next)
    {
        column_ = 0;
        if (header_) {
            header_ = false;
        } else {
            ++parts_.back().rowCount;
            if (parts_.back().rowCount < kRowsPerPart)
                return;
            parts_.back().end = next;
        }
        parts_.push_back({next, next, rowCount(), 0, std::vector<std::size_t>(names_.size())});
    }

    std::size_t rowCount() const { return parts_.empty() ? 0 : parts_.back().firstRow + parts_.back().rowCount; }
    bool sawHeader() const { return !header_; }
    std::vector<std::string>& names() { return names_; }

    // The parts that hold rows, the last one reaching to `textEnd`.
    std::vector<CSVPart> takeParts(std::size_t textEnd)
    {
        if (!parts_.empty() && parts_.back().rowCount == 0)
            parts_.pop_back();
        if (!parts_.empty())
            parts_.back().end = textEnd;
        return std::move(parts_);
    }

private:
    bool header_ = true;
    std::size_t column_ = 0;
    std::vector<std::string> names_;
    std::vector<CSVPart> parts_;
};

// The second pass over one part: what its fields say of each column's type.
class TypingPass {
public:
    explicit TypingPass(std::size_t width) : typings_(width) { }

    void field(std::string_view text, bool quoted) { typings_[column_++].add(text, quoted); }
    void endRecord(std::size_t) { column_ = 0; }

    std::vector<CSVColumnTyping> takeTypings() { return std::move(typings_); }

private:
    std::vector<CSVColumnTyping> typings_;
    std::size_t column_ = 0;
};

// The third pass over one part: every field into its cell.
class FillingPass {
public:
    FillingPass(std::vector<TabularColumnCells>& cells, const std::vector<TabularColumn>& columns, std::size_t firstRow,
                std::vector<std::size_t> textOffsets)
        : cells_(cells), columns_(columns), row_(firstRow), textOffsets_(std::move(textOffsets))
    {
    }

    void field(std::string_view text, bool quoted)
    {
        CSVColumnTyping::setCSVCell(cells_[column_], row_, textOffsets_[column_], text, quoted, columns_[column_].type);
        ++column_;
    }

    void endRecord(std::size_t)
    {
        column_ = 0;
        ++row_;
    }

private:
    std::vector<TabularColumnCells>& cells_;
    const std::vector<TabularColumn>& columns_;
    std::size_t row_;
    std::size_t column_ = 0;
    std::vector<std::size_t> textOffsets_;
};

} // namespace

TabularDataset CSVTableReader::read(std::string_view text, const TabularImportLimits& limits,
                                    const std::stop_token& stopToken)
{
    ShapePass shape;
    CSVRecordLimits<ShapePass> checked{limits, shape};
    CSVTokenizer{text, stopToken}.tokenize(checked);
    throwIfCancelled(stopToken);
    if (!shape.sawHeader())
        return TabularDataset{};
    // The whole file is well-formed; a record narrower than the header is refused only now.
    if (checked.narrower())
        throw *checked.narrower();

    const std::size_t width = shape.names().size();
    const std::size_t rowCount = shape.rowCount();
    const std::vector<CSVPart> parts = shape.takeParts(text.size());
    std::vector<std::size_t> partIndexes(parts.size());
    std::iota(partIndexes.begin(), partIndexes.end(), 0);

    // Reading numbers is most of the cost of typing, so the parts are typed at once.
    const std::vector<std::vector<CSVColumnTyping>> partTypings = throwingConcurrentMap(
        partIndexes, ConcurrencyLimit::forCPUWork(),
        [&](std::size_t index, const std::stop_token& partToken) {
            TypingPass typing{width};
            CSVTokenizer{text, partToken}.tokenize(parts[index].begin, parts[index].end, 1, typing);
            return typing.takeTypings();
        },
        stopToken);
    std::vector<CSVColumnTyping> typings(width);
    for (const std::vector<CSVColumnTyping>& part : partTypings)
        for (std::size_t column = 0; column < width; ++column)
            typings[column].merge(part[column]);

    std::vector<TabularColumn> columns;
    columns.reserve(width);
    for (std::size_t column = 0; column < width; ++column)
        columns.push_back(TabularColumn{std::move(shape.names()[column]), typings[column].type()});

    // Each part writes the texts of a column after those of the parts before it.
    std::vector<std::vector<std::size_t>> textOffsets(parts.size(), std::vector<std::size_t>(width, 0));
    std::vector<TabularColumnCells> cells(width);
    for (std::size_t column = 0; column < width; ++column) {
        std::size_t offset = 0;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            textOffsets[part][column] = offset;
            offset += parts[part].textBytes[column];
        }
        cells[column].resizeForFilling(rowCount, columns[column].type == TabularType::string ? offset : 0);
    }

    throwingConcurrentMap(
        partIndexes, ConcurrencyLimit::forCPUWork(),
        [&](std::size_t index, const std::stop_token& partToken) {
            const CSVPart& part = parts[index];
            FillingPass filling{cells, columns, part.firstRow, std::move(textOffsets[index])};
            // The first pass has read these records already, so they hold no error; the record
            // numbers only matter for errors.
            CSVTokenizer{text, partToken}.tokenize(part.begin, part.end, 1, filling);
            return true;
        },
        stopToken);
    return TabularDataset{std::move(columns), rowCount, std::move(cells), stopToken};
}

} // namespace quillbrae
