#include "Tabular/CSVColumnTyping.h"

#include "Platform/NumberText.h"
#include "Tabular/CSVCellText.h"

#include <cmath>

namespace quillbrae {

void CSVColumnTyping::add(std::string_view text, bool quoted)
{
    if (!quoted && text.empty())
        return;
    anyCandidate_ = true;
    if (text_)
        return;
    if (quoted || CSVCellText::triggersLeadingZeroRule(text)) {
        text_ = true;
        return;
    }
    if (allInteger_ && !CSVCellText::integerValue(text))
        allInteger_ = false;
    // An integer text is always a finite double, so the double test is needed only once integers
    // are ruled out.
    if (!allInteger_ && allDouble_) {
        const auto value = readCDouble(text);
        allDouble_ = value && std::isfinite(*value);
    }
    if (allBoolean_ && !CSVCellText::booleanValue(text))
        allBoolean_ = false;
    text_ = !allInteger_ && !allDouble_ && !allBoolean_;
}

void CSVColumnTyping::merge(const CSVColumnTyping& other)
{
    // A typing stops looking once it knows its fields are text, so its other findings may be
    // incomplete then; they no longer matter, as text is text whatever the rest holds.
    anyCandidate_ = anyCandidate_ || other.anyCandidate_;
    allInteger_ = allInteger_ && other.allInteger_;
    allDouble_ = allDouble_ && other.allDouble_;
    allBoolean_ = allBoolean_ && other.allBoolean_;
    text_ = text_ || other.text_;
}

TabularType CSVColumnTyping::type() const
{
    if (!anyCandidate_ || text_)
        return TabularType::string;
    if (allInteger_)
        return TabularType::integer;
    if (allDouble_)
        return TabularType::double_;
    if (allBoolean_)
        return TabularType::boolean;
    return TabularType::string;
}

void CSVColumnTyping::setCSVCell(TabularColumnCells& cells, std::size_t row, std::size_t& textOffset,
                                 std::string_view text, bool quoted, TabularType type)
{
    if (!quoted && text.empty()) {
        cells.setNull(row);
        return;
    }
    switch (type) {
    case TabularType::string:
        textOffset = cells.setString(row, textOffset, text);
        return;
    case TabularType::integer:
        cells.setInteger(row, *CSVCellText::integerValue(text));
        return;
    case TabularType::double_:
        cells.setDouble(row, *readCDouble(text));
        return;
    case TabularType::boolean:
        cells.setBoolean(row, *CSVCellText::booleanValue(text));
        return;
    }
}

std::size_t CSVColumnTyping::textBytes(std::string_view text, bool quoted)
{
    return !quoted && text.empty() ? 0 : TabularColumnCells::storedTextSize(text.size());
}

} // namespace quillbrae
