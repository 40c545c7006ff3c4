/*
 * Holds the filter editor's side state and turns its edits into changes of the studio state's
 * top-level comparison filters. Each row edit finds its row with comparisonAt and replaces the
 * whole comparison through writeComparison. The typed text and any parse message are kept in
 * filterDrafts and filterErrors, keyed by row position. Values are parsed by
 * VisualizationStudioState::parseFilterValue, whose VisualizationFilterInputError becomes a
 * translated message, and supportedComparison fits operators to the column type. Any standing row
 * message or new-filter message makes blocksSaving true.
 */
#include "Studio/VisualizationFilterEditorState.h"

#include "Platform/JSONTextWriter.h"
#include "Studio/VisualizationStudioState.h"

#include <QCoreApplication>

#include <algorithm>

namespace quillbrae {

namespace {

// Gives tr() the VisualizationFilterEditor context for the messages below.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(VisualizationFilterEditor)
};

// Integer and double rows get a reset message when their value is reset. Text and Boolean rows are
// simply cleared.
bool isNumeric(TabularType type)
{
    return type == TabularType::integer || type == TabularType::double_;
}

// Per type: empty text, 0, 0.0 or false. A type outside the listed cases also gets empty text.
VisualizationScalar defaultValue(TabularType type)
{
    switch (type) {
    case TabularType::string:
        return VisualizationScalar::string({});
    case TabularType::integer:
        return VisualizationScalar::integer(0);
    case TabularType::double_:
        return VisualizationScalar::double_(0.0);
    case TabularType::boolean:
        return VisualizationScalar::boolean(false);
    }
    return VisualizationScalar::string({});
}

// The comparison at the index, or none when the row is of another kind or beyond the list.
const VisualizationFilter::Comparison* comparisonAt(const VisualizationStudioState& state, std::size_t index)
{
    // Filter groups and other non-comparison rows return null here, so every row edit leaves them
    // untouched.
    if (index >= state.filters.size() || state.filters[index].kind() != VisualizationFilter::Kind::comparison)
        return nullptr;
    // The pointer refers into state.filters. writeComparison takes field and value by value, so
    // the callers' arguments are copied before the element they come from is replaced.
    return &state.filters[index].comparisonPayload();
}

void writeComparison(VisualizationStudioState& state, std::size_t index, std::string field,
                     VisualizationComparison operation, VisualizationScalar value)
{
    // Builds a new comparison filter and assigns it over the old one, instead of modifying it in
    // place.
    state.filters[index] = VisualizationFilter::comparison(std::move(field), operation, std::move(value));
}

// The operation when the present values of the type offer it, else equal.
VisualizationComparison keptFor(VisualizationComparison operation, TabularType type)
{
    // Passes false for the missing flag, so the operation is fitted as for a present value of the
    // type.
    return VisualizationStudioState::supportedComparison(operation, type, false);
}

} // namespace

TabularType VisualizationFilterEditorState::columnType(std::string_view field,
                                                       const std::vector<TabularColumn>& columns)
{
    // Projects each column onto its name and takes the first exact match.
    const auto column = std::ranges::find(columns, field, &TabularColumn::name);
    // Treating an unknown name as text means any typed value parses for it, empty text included.
    return column == columns.end() ? TabularType::string : column->type;
}

QString VisualizationFilterEditorState::filterInputMessage(VisualizationFilterInputError::Kind failure,
                                                           std::string_view field)
{
    // Converts with an explicit length, because a string_view need not end in a null character.
    const QString name = QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    switch (failure) {
    case VisualizationFilterInputError::Kind::blankNumber:
        return Texts::tr("Enter a number for %1.").arg(name);
    case VisualizationFilterInputError::Kind::invalidInteger:
        return Texts::tr("Enter a whole number within the supported range for %1.").arg(name);
    case VisualizationFilterInputError::Kind::invalidDouble:
        return Texts::tr("Enter a finite number for %1.").arg(name);
    }
    // Used only for a failure kind outside the listed cases.
    return Texts::tr("Enter a valid value for %1.").arg(name);
}

void VisualizationFilterEditorState::setNewFilterField(std::string field, const std::vector<TabularColumn>& columns)
{
    filterField = std::move(field);
    // Refits the current operator to the new field's type with the current missing choice. For
    // example, greaterThan on year stays when kept, but becomes equal when the field changes to
    // venue.
    filterOperation =
        VisualizationStudioState::supportedComparison(filterOperation, columnType(filterField, columns), filterIsNull);
}

void VisualizationFilterEditorState::setNewFilterIsNull(bool isNull, const std::vector<TabularColumn>& columns)
{
    filterIsNull = isNull;
    filterOperation =
        VisualizationStudioState::supportedComparison(filterOperation, columnType(filterField, columns), filterIsNull);
}

std::optional<QString> VisualizationFilterEditorState::newFilterMessage(const std::vector<TabularColumn>& columns) const
{
    // With no field, or with a missing value, no text is parsed, so there is no message.
    if (filterField.empty() || filterIsNull)
        return std::nullopt;
    try {
        // Parses only to catch the failure, and the result is discarded. The missing flag is false
        // because that case has already returned.
        VisualizationStudioState::parseFilterValue(filterValue, columnType(filterField, columns), filterBoolean, false);
    } catch (const VisualizationFilterInputError& failure) {
        return filterInputMessage(failure.kind(), filterField);
    }
    return std::nullopt;
}

bool VisualizationFilterEditorState::canAddNewFilter(const std::vector<TabularColumn>& columns) const
{
    // An empty field gives no message, so it needs its own check here.
    return !filterField.empty() && !newFilterMessage(columns);
}

void VisualizationFilterEditorState::addNewFilter(VisualizationStudioState& state,
                                                  const std::vector<TabularColumn>& columns)
{
    // Without a chosen field nothing is added, and the entry is left as it is.
    if (filterField.empty())
        return;
    const TabularType type = columnType(filterField, columns);
    VisualizationScalar value;
    try {
        // With filterIsNull set, the tests show the added value is null whatever the text.
        value = VisualizationStudioState::parseFilterValue(filterValue, type, filterBoolean, filterIsNull);
    } catch (const VisualizationFilterInputError&) {
        return; // the entry row's message already shows why
    }
    // Refits again, because filterOperation may have been assigned directly since the last
    // setNewFilter call.
    const VisualizationComparison operation =
        VisualizationStudioState::supportedComparison(filterOperation, type, filterIsNull);
    // Copies filterField instead of moving it, so the field stays chosen for the next filter.
    state.filters.push_back(VisualizationFilter::comparison(filterField, operation, std::move(value)));
    filterValue.clear();
    // Goes through setNewFilterIsNull instead of a plain assignment, so the operator is also refit
    // for a present value.
    setNewFilterIsNull(false, columns);
}

void VisualizationFilterEditorState::setFilterField(VisualizationStudioState& state, std::size_t index,
                                                    const std::string& field, const std::vector<TabularColumn>& columns)
{
    const VisualizationFilter::Comparison* row = comparisonAt(state, index);
    if (!row)
        return;
    const TabularType type = columnType(field, columns);
    // Resets the value to the new type's default, keeping the operator only when the type offers
    // it. For example, venue contains becomes year equal 0.
    writeComparison(state, index, field, keptFor(row->operation, type), defaultValue(type));
    if (isNumeric(type))
        setResetMessage(index, field, type);
    else
        forgetRowInput(index);
}

void VisualizationFilterEditorState::setFilterOperation(VisualizationStudioState& state, std::size_t index,
                                                        VisualizationComparison operation)
{
    const VisualizationFilter::Comparison* row = comparisonAt(state, index);
    if (!row)
        return;
    // Keeps the field and value as they are. The operator is not checked against the type, and
    // drafts and messages are left alone.
    writeComparison(state, index, row->field, operation, row->value);
}

void VisualizationFilterEditorState::setFilterText(VisualizationStudioState& state, std::size_t index,
                                                   const std::string& text, const std::vector<TabularColumn>& columns)
{
    const VisualizationFilter::Comparison* row = comparisonAt(state, index);
    if (!row)
        return;
    // Stores the draft before parsing, so the field shows exactly what was typed even when it
    // fails.
    filterDrafts[index] = text;
    const TabularType type = columnType(row->field, columns);
    try {
        VisualizationScalar value = VisualizationStudioState::parseFilterValue(text, type, false, false);
        // A success refits the operator and erases the row's message, but keeps the draft.
        writeComparison(state, index, row->field, keptFor(row->operation, type), std::move(value));
        filterErrors.erase(index);
    } catch (const VisualizationFilterInputError& failure) {
        // A failure leaves the filter unchanged and replaces any earlier message for the row.
        filterErrors[index] = filterInputMessage(failure.kind(), row->field);
    }
}

void VisualizationFilterEditorState::setFilterBoolean(VisualizationStudioState& state, std::size_t index, bool value)
{
    const VisualizationFilter::Comparison* row = comparisonAt(state, index);
    if (!row)
        return;
    // Keeps the field and operator and stores the Boolean without checking the column type.
    writeComparison(state, index, row->field, row->operation, VisualizationScalar::boolean(value));
}

void VisualizationFilterEditorState::setFilterMissing(VisualizationStudioState& state, std::size_t index, bool missing,
                                                      const std::vector<TabularColumn>& columns)
{
    const VisualizationFilter::Comparison* row = comparisonAt(state, index);
    if (!row)
        return;
    // Copies the field because writeComparison replaces the comparison that row points to.
    const std::string field = row->field;
    const TabularType type = columnType(field, columns);
    // The operator is fitted with the missing flag. For example, greaterThanOrEqual on score
    // becomes equal when missing, and it stays equal when the value comes back.
    writeComparison(state, index, field, VisualizationStudioState::supportedComparison(row->operation, type, missing),
                    missing ? VisualizationScalar::null() : defaultValue(type));
    if (missing)
        filterErrors.erase(index);
    else if (isNumeric(type))
        setResetMessage(index, field, type);
    else
        forgetRowInput(index); // a draft from before would show beside the default value
}

void VisualizationFilterEditorState::restoreFilterValue(VisualizationStudioState& state, std::size_t index,
                                                        const std::vector<TabularColumn>& columns)
{
    const VisualizationFilter::Comparison* row = comparisonAt(state, index);
    if (!row)
        return;
    // Keeps the operator as it is and stores the default value of the field's type.
    writeComparison(state, index, row->field, row->operation, defaultValue(columnType(row->field, columns)));
    // The field shows the default that is stored, not a draft typed before the value went missing.
    forgetRowInput(index);
}

void VisualizationFilterEditorState::removeFilter(VisualizationStudioState& state, std::size_t index)
{
    // An index beyond the list removes nothing, but the drafts and messages are still cleared
    // below.
    if (index < state.filters.size())
        state.filters.erase(state.filters.begin() + static_cast<std::ptrdiff_t>(index));
    // Keys are positions that shift after the erase. For example, removing row 0 discards row 1's
    // message instead of moving it to row 0.
    filterDrafts.clear();
    filterErrors.clear();
}

std::string VisualizationFilterEditorState::filterText(const VisualizationStudioState& state, std::size_t index) const
{
    // A draft wins even when it is empty, which is how a reset row shows blank instead of its
    // stored 0.
    if (const auto draft = filterDrafts.find(index); draft != filterDrafts.end())
        return draft->second;
    const VisualizationFilter::Comparison* row = comparisonAt(state, index);
    if (!row)
        return {};
    const auto& value = row->value.storage();
    switch (row->value.kind()) {
    case VisualizationScalar::Kind::string:
        return std::get<std::string>(value);
    case VisualizationScalar::Kind::integer:
        return std::to_string(std::get<std::int64_t>(value));
    case VisualizationScalar::Kind::double_:
        // The tests show 0.0 as "0.0", 2.5 as "2.5" and 1e300 as "1e+300".
        return JSONTextWriter::numberText(std::get<double>(value));
    case VisualizationScalar::Kind::boolean:
        return std::get<bool>(value) ? "true" : "false";
    case VisualizationScalar::Kind::null:
        // A missing value shows as an empty field.
        return {};
    }
    return {};
}

bool VisualizationFilterEditorState::blocksSaving(const std::vector<TabularColumn>& columns) const
{
    return !filterErrors.empty() || newFilterMessage(columns);
}

void VisualizationFilterEditorState::setResetMessage(std::size_t index, const std::string& field, TabularType type)
{
    // The empty draft makes the field show blank instead of the stored default.
    filterDrafts[index] = std::string();
    const QString name = QString::fromStdString(field);
    // Integer fields ask for a whole number, and double fields ask for a number.
    filterErrors[index] = type == TabularType::integer ? Texts::tr("Enter a valid whole number for %1.").arg(name)
                                                       : Texts::tr("Enter a valid number for %1.").arg(name);
}

void VisualizationFilterEditorState::forgetRowInput(std::size_t index)
{
    // Afterwards filterText shows the stored value, and the row no longer blocks saving.
    filterDrafts.erase(index);
    filterErrors.erase(index);
}

} // namespace quillbrae
