#pragma once

#include "Studio/VisualizationFilterInputError.h"
#include "Tabular/TabularColumn.h"
#include "Visualization/VisualizationComparison.h"

#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

struct VisualizationStudioState;

// What the studio's filter editor keeps beside the studio state: the filter being entered, and
// the text last typed into each filter row with the message of a row whose text is no value of its
// column. A typed text that does not parse never reaches a filter: it stays here, and while any
// message stands the chart cannot be saved.
//
// The rows are the state's top-level filters, known by their position; only comparisons are
// edited. Each edit reads the state's filter list and writes it back; an index that is no
// comparison of the list changes nothing. `columns` are the loaded dataset's. Main thread only.
class VisualizationFilterEditorState {
public:
    // The filter being entered.
    std::string filterField; // empty: no field chosen
    std::string filterValue;
    VisualizationComparison filterOperation = VisualizationComparison::equal;
    bool filterBoolean = true;
    bool filterIsNull = false;

    // By row index: the text last typed in the row's value field, and the row's input message.
    // Removing a row empties both, as every later row moves up.
    std::map<std::size_t, std::string> filterDrafts;
    std::map<std::size_t, QString> filterErrors;

    // Chooses the new filter's field or its missing-value choice; an operator the new choice does
    // not offer falls back to equal.
    void setNewFilterField(std::string field, const std::vector<TabularColumn>& columns);
    void setNewFilterIsNull(bool isNull, const std::vector<TabularColumn>& columns);

    // The message of a number that does not parse in the new filter; none without a field, for a
    // missing value, and for text and Boolean fields.
    std::optional<QString> newFilterMessage(const std::vector<TabularColumn>& columns) const;
    bool canAddNewFilter(const std::vector<TabularColumn>& columns) const;
    // Appends the new filter and clears its value text and missing choice; field, operator and
    // Boolean value stay for the next one. Does nothing while the value does not parse.
    void addNewFilter(VisualizationStudioState& state, const std::vector<TabularColumn>& columns);

    // Row edits.
    void setFilterField(VisualizationStudioState& state, std::size_t index, const std::string& field,
                        const std::vector<TabularColumn>& columns);
    void setFilterOperation(VisualizationStudioState& state, std::size_t index, VisualizationComparison operation);
    // Keeps the text as the row's draft and stores it when it parses; otherwise the row keeps its
    // value and gets the input message.
    void setFilterText(VisualizationStudioState& state, std::size_t index, const std::string& text,
                       const std::vector<TabularColumn>& columns);
    void setFilterBoolean(VisualizationStudioState& state, std::size_t index, bool value);
    void setFilterMissing(VisualizationStudioState& state, std::size_t index, bool missing,
                          const std::vector<TabularColumn>& columns);
    // Gives a missing row back the default value of its field's type.
    void restoreFilterValue(VisualizationStudioState& state, std::size_t index,
                            const std::vector<TabularColumn>& columns);
    void removeFilter(VisualizationStudioState& state, std::size_t index);

    // The text of a row's value field: its draft, else its value as text.
    std::string filterText(const VisualizationStudioState& state, std::size_t index) const;

    // A row's message or the new filter's: saving waits until none is left.
    bool blocksSaving(const std::vector<TabularColumn>& columns) const;

    // The type of the first column named exactly `field`; text for a name that is no column.
    static TabularType columnType(std::string_view field, const std::vector<TabularColumn>& columns);
    // The message for a typed value of the field that did not parse.
    static QString filterInputMessage(VisualizationFilterInputError::Kind failure, std::string_view field);

private:
    void setResetMessage(std::size_t index, const std::string& field, TabularType type);
    void forgetRowInput(std::size_t index);
};

} // namespace quillbrae
