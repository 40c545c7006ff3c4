/*
 * Builds the studio's Filter section: one editable row for each filter in the model state, then a
 * row that composes a new filter. Every control signal sends exactly one change through
 * editFilters. That change receives the state, the filter editor state and the columns. The
 * section listens for the model's changed signal. It then matches its row count to the filter
 * count, refreshes each row, and refreshes the new-filter row. A row holds only its index and
 * reads its filter again on each refresh. Each picker keeps a vector parallel to its items, so a
 * picked index maps back to a field name or operator.
 */
#include "Studio/VisualizationFilterSection.h"

#include "Studio/StudioControls.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioOptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {

namespace {

using Columns = std::vector<TabularColumn>;

// One change of the filter editor and the state's filters, written back as one.
template <typename Change>
void editFilters(VisualizationStudioModel& model, Change change)
{
    // The caller's change is captured by reference and forwarded unchanged. The model supplies the
    // three arguments it is called with.
    model.editFilters([&change](VisualizationStudioState& state, VisualizationFilterEditorState& editor,
                                const Columns& columns) { change(state, editor, columns); });
}

// Sets the text only when it differs, because setText moves the cursor to the end. A refresh that
// follows the user's own keystroke then leaves their cursor where it was.
void showText(QLineEdit& field, const QString& text)
{
    if (field.text() != text)
        field.setText(text);
}

// The blocker keeps setChecked from emitting any of the toggle's signals while a refresh mirrors
// the state. The edit handlers listen to clicked, which setChecked does not emit in any case.
void showChecked(QAbstractButton& toggle, bool checked)
{
    const QSignalBlocker quiet(toggle);
    toggle.setChecked(checked);
}

// Labels come from each operator's raw value, in the same order as the vector, so label i names
// operators[i].
QStringList operatorLabels(const std::vector<VisualizationComparison>& operators)
{
    QStringList labels;
    for (const VisualizationComparison operation : operators)
        labels << QString::fromLatin1(rawValue(operation));
    return labels;
}

// Returns the operator's index in the list, or -1 when the list lacks it. For example, with
// operators {a, b, c}, b gives 1 and d gives -1.
int positionOf(const std::vector<VisualizationComparison>& operators, VisualizationComparison operation)
{
    const auto match = std::ranges::find(operators, operation);
    return match == operators.end() ? -1 : static_cast<int>(match - operators.begin());
}

StudioNotice* inputErrorNotice(QWidget* parent)
{
    // Each input message is a caption-styled notice with a warning triangle in the error colour,
    // created hidden or shown only by showInputError.
    return new StudioNotice(StudioSymbol::exclamationmarkTriangle, errorColour(), StudioTextStyle::caption, parent);
}

void showInputError(StudioNotice& notice, const std::optional<QString>& message)
{
    // No message hides the notice. A message is set as the notice's first text, and as its second
    // text it is prefixed with "Filter input error.".
    notice.setVisible(message.has_value());
    if (message)
        notice.setText(*message, VisualizationFilterSection::tr("Filter input error. %1").arg(*message));
}

// A whole filter fits one line of the editor at its narrowest: the pickers and fields give way
// down to a few characters (their pop-ups and tool tips show the whole text).
QHBoxLayout* controlLine()
{
    auto* line = new QHBoxLayout;
    // No margins and 4-pixel spacing, so a filter line sits flush within its parent layout.
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    return line;
}

StudioComboBox* narrowPicker(QWidget* parent, const QString& name)
{
    auto* picker = new StudioComboBox(parent);
    // The picker can shrink to three characters of content. Its name goes to the accessible name
    // and the tool tip because the line shows no label.
    picker->setMinimumContentsLength(3);
    picker->setAccessibleName(name);
    picker->setToolTip(name);
    return picker;
}

QLineEdit* narrowField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // The minimum width is five zero digits in the field's own font.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    return field;
}

// A button as narrow as its title allows, where the style would make it wider.
QPushButton* narrowButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    // With autoDefault off, the button does not become a default button that Enter would press.
    // Its minimum width is the title's width plus 20 pixels for the frame.
    button->setAutoDefault(false);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(title) + 20);
    return button;
}

} // namespace

// Creates the row's controls as children of the row and lays them on one line with the message
// below. Each control is connected to a single editor call on index_. The row edits whatever
// filter currently sits at that index.
VisualizationFilterRowView::VisualizationFilterRowView(VisualizationStudioModel& model, std::size_t index,
                                                       QWidget* parent)
    : QWidget(parent), model_(model), index_(index), fieldPicker_(narrowPicker(this, tr("Filter field"))),
      operatorPicker_(narrowPicker(this, tr("Operator"))), valueField_(narrowField(this)),
      valueToggle_(new QCheckBox(tr("Value"), this)), missingButton_(narrowButton(tr("Missing"), this)),
      missingToggle_(new QCheckBox(tr("Missing"), this)), removeButton_(new QToolButton(this)),
      message_(inputErrorNotice(this))
{
    // The pickers and fields of a filter line show no label of their own, to fit one line: they
    // are named for screen readers and in their tool tips.
    valueField_->setAccessibleName(tr("Value"));
    valueField_->setToolTip(tr("Value"));
    valueField_->setPlaceholderText(tr("Value"));
    removeButton_->setAutoRaise(true);
    removeButton_->setToolTip(tr("Remove"));
    removeButton_->setIcon(
        QIcon(studioSymbolPixmap(StudioSymbol::minusCircle, errorColour(), 16, devicePixelRatioF())));

    auto* line = controlLine();
    // Stretch factor 3 splits spare width evenly among the pickers, the value field, the value
    // toggle and the Missing button. The Missing toggle and the remove button keep their size
    // hint.
    line->addWidget(fieldPicker_, 3);
    line->addWidget(operatorPicker_, 3);
    line->addWidget(valueField_, 3);
    line->addWidget(valueToggle_, 3);
    line->addWidget(missingButton_, 3);
    line->addWidget(missingToggle_);
    line->addWidget(removeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(line);
    layout->addWidget(message_);

    // Wraps editFilters for this row's model. It is copied into each connection below.
    const auto edit = [this](auto change) { editFilters(model_, change); };
    connect(fieldPicker_, &QComboBox::currentIndexChanged, this, [this, edit](int picked) {
        // Ignores -1, which a cleared picker reports, and any index beyond fieldNames_. refresh
        // fills fieldNames_ in the picker's item order.
        if (picked < 0 || picked >= static_cast<int>(fieldNames_.size()))
            return;
        // The name is copied rather than referenced, because a refresh clears and refills
        // fieldNames_.
        const std::string field = fieldNames_[static_cast<std::size_t>(picked)];
        edit([&](auto& state, auto& editor, const Columns& columns) {
            editor.setFilterField(state, index_, field, columns);
        });
    });
    // Operator indices map through operators_, which refresh rebuilds for the current field type
    // and missing state.
    connect(operatorPicker_, &QComboBox::currentIndexChanged, this, [this, edit](int picked) {
        if (picked < 0 || picked >= static_cast<int>(operators_.size()))
            return;
        const VisualizationComparison operation = operators_[static_cast<std::size_t>(picked)];
        edit([&](auto& state, auto& editor, const Columns&) { editor.setFilterOperation(state, index_, operation); });
    });
    // textEdited fires only on the user's typing, not on showText's setText. A refresh therefore
    // never sends the text back as an edit.
    connect(valueField_, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        edit([&](auto& state, auto& editor, const Columns& columns) {
            // Every keystroke goes to the editor state, which refresh reads back through
            // filterText and filterErrors.
            editor.setFilterText(state, index_, text.toStdString(), columns);
        });
    });
    // clicked, not toggled, so only a user's click edits the filter. showChecked never triggers
    // it.
    connect(valueToggle_, &QCheckBox::clicked, this, [this, edit](bool on) {
        edit([&](auto& state, auto& editor, const Columns&) { editor.setFilterBoolean(state, index_, on); });
    });
    connect(missingToggle_, &QCheckBox::clicked, this, [this, edit](bool on) {
        edit([&](auto& state, auto& editor, const Columns& columns) {
            editor.setFilterMissing(state, index_, on, columns);
        });
    });
    // The Missing button stands in the value slot while the filter compares with a missing value.
    // Clicking it asks the editor to restore a value.
    connect(missingButton_, &QPushButton::clicked, this, [this, edit] {
        edit([&](auto& state, auto& editor, const Columns& columns) {
            editor.restoreFilterValue(state, index_, columns);
        });
    });
    // After removal, the section's refresh drops the last row, and every remaining row shows the
    // filter now at its index.
    connect(removeButton_, &QToolButton::clicked, this, [this, edit] {
        edit([&](auto& state, auto& editor, const Columns&) { editor.removeFilter(state, index_); });
    });
    // The first refresh shows the filter at once, or hides the row when there is no editable
    // filter at index_.
    refresh();
}

void VisualizationFilterRowView::refresh()
{
    const VisualizationStudioState& state = *model_.state();
    // The row stays hidden when its index is past the filters, or when the filter there is not a
    // comparison, such as a group from a saved chart.
    const bool editable =
        index_ < state.filters.size() && state.filters[index_].kind() == VisualizationFilter::Kind::comparison;
    setVisible(editable);
    if (!editable)
        return;
    // comparisonPayload is read only after the kind check above.
    const VisualizationFilter::Comparison& filter = state.filters[index_].comparisonPayload();
    const Columns columns = model_.columns();
    const VisualizationFilterEditorState& editor = model_.filterEditor();

    QStringList fields;
    fieldNames_.clear();
    // Stays -1 when the filter's field is not among the current columns, so the picker then gets
    // -1.
    int selectedField = -1;
    for (const TabularColumn& column : columns) {
        // Only the first column with the filter's name is selected. With columns a, b, a and field
        // a, the index is 0.
        if (column.name == filter.field && selectedField < 0)
            selectedField = static_cast<int>(fields.size());
        fields << QString::fromStdString(column.name);
        // Kept parallel to the picker's items, so picked index i maps to fieldNames_[i].
        fieldNames_.push_back(column.name);
    }
    showPickerChoices(*fieldPicker_, fields, selectedField);

    // A null value marks a comparison with a missing value. That narrows the supported operators
    // and swaps the value controls for the Missing button.
    const bool missing = filter.value.kind() == VisualizationScalar::Kind::null;
    const TabularType type = VisualizationFilterEditorState::columnType(filter.field, columns);
    // Operators depend on the field's column type and on missing. If the filter's operator is not
    // among them, positionOf gives -1.
    operators_ = VisualizationStudioState::supportedComparisons(type, missing);
    showPickerChoices(*operatorPicker_, operatorLabels(operators_), positionOf(operators_, filter.operation));

    const bool boolean = type == TabularType::boolean;
    // Only one value control is visible. A boolean column not missing shows the toggle, any other
    // type shows the text field, and a missing value shows only the Missing button.
    valueField_->setVisible(!missing && !boolean);
    valueToggle_->setVisible(!missing && boolean);
    missingButton_->setVisible(missing);
    // The shown text comes from the editor state for this index, not from filter.value.
    showText(*valueField_, QString::fromStdString(editor.filterText(state, index_)));
    // Checked only when the value equals boolean true. Any other value, including null, leaves it
    // unchecked.
    showChecked(*valueToggle_, filter.value == VisualizationScalar::boolean(true));
    showChecked(*missingToggle_, missing);
    // The field name goes into the accessible name so a screen reader can tell the rows' remove
    // buttons apart.
    removeButton_->setAccessibleName(tr("Remove filter for %1").arg(QString::fromStdString(filter.field)));

    // Errors are keyed by filter index. No entry means nullopt, which hides the message.
    const auto error = editor.filterErrors.find(index_);
    showInputError(*message_,
                   error == editor.filterErrors.end() ? std::nullopt : std::optional<QString>(error->second));
}

// rowsLayout_ is created without a parent and is adopted by addLayout below. Filter rows go into
// it, above the new-filter line.
VisualizationFilterSection::VisualizationFilterSection(VisualizationStudioModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rowsLayout_(new QVBoxLayout), newFieldPicker_(narrowPicker(this, tr("Field"))),
      newOperatorPicker_(narrowPicker(this, tr("Operator"))), newValueField_(narrowField(this)),
      newValueToggle_(new QCheckBox(tr("Value"), this)), newMissingToggle_(new QCheckBox(tr("Missing"), this)),
      addButton_(narrowButton(tr("Add"), this)), newFilterMessage_(inputErrorNotice(this))
{
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(16);

    auto* newFilter = controlLine();
    newFilter->addWidget(newFieldPicker_, 3);
    newFilter->addWidget(newOperatorPicker_, 3);
    newFilter->addWidget(newValueField_, 3);
    newFilter->addWidget(newValueToggle_, 3);
    newFilter->addWidget(newMissingToggle_);
    newFilter->addWidget(addButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(studioDivider(this));
    layout->addWidget(studioHeading(tr("Filter"), this));
    layout->addLayout(rowsLayout_);
    layout->addLayout(newFilter);
    layout->addWidget(newFilterMessage_);

    const auto edit = [this](auto change) { editFilters(model_, change); };
    // As in a filter row, an index outside newFieldNames_ (including -1) is ignored.
    connect(newFieldPicker_, &QComboBox::currentIndexChanged, this, [this, edit](int picked) {
        if (picked < 0 || picked >= static_cast<int>(newFieldNames_.size()))
            return;
        const std::string field = newFieldNames_[static_cast<std::size_t>(picked)];
        // setNewFilterField gets the columns, while the state is left untouched. Only the Add
        // button writes a filter into the state.
        edit([&](auto&, auto& editor, const Columns& columns) { editor.setNewFilterField(field, columns); });
    });
    connect(newOperatorPicker_, &QComboBox::currentIndexChanged, this, [this, edit](int picked) {
        if (picked < 0 || picked >= static_cast<int>(newOperators_.size()))
            return;
        const VisualizationComparison operation = newOperators_[static_cast<std::size_t>(picked)];
        // The chosen operator is stored straight into the editor state, with no column lookup.
        edit([&](auto&, auto& editor, const Columns&) { editor.filterOperation = operation; });
    });
    connect(newValueField_, &QLineEdit::textEdited, this, [edit](const QString& text) {
        // The text is kept raw. newFilterMessage and canAddNewFilter judge it on the next refresh.
        edit([&](auto&, auto& editor, const Columns&) { editor.filterValue = text.toStdString(); });
    });
    connect(newValueToggle_, &QCheckBox::clicked, this,
            [edit](bool on) { edit([&](auto&, auto& editor, const Columns&) { editor.filterBoolean = on; }); });
    connect(newMissingToggle_, &QCheckBox::clicked, this, [edit](bool on) {
        edit([&](auto&, auto& editor, const Columns& columns) { editor.setNewFilterIsNull(on, columns); });
    });
    // addNewFilter may add to state.filters, after which the section's refresh grows the rows.
    connect(addButton_, &QPushButton::clicked, this, [edit] {
        edit([&](auto& state, auto& editor, const Columns& columns) { editor.addNewFilter(state, columns); });
    });
    // Every model change refreshes the whole section, including all rows and the new-filter row.
    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationFilterSection::refresh);
    refresh();
}

// Matches the rows to the filter count, removing from the back and appending with the next index,
// so row i always shows filter i. For example, with three filters, removing the second drops row 2
// and row 1 then shows the former third filter.
void VisualizationFilterSection::refresh()
{
    const std::size_t count = model_.state()->filters.size();
    while (rows_.size() > count) {
        // The row may be the sender of the removal that led here.
        VisualizationFilterRowView* row = rows_.back();
        rows_.pop_back();
        // The row leaves the layout and is hidden at once. deleteLater defers its deletion until
        // control returns to the event loop.
        rowsLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    while (rows_.size() < count) {
        // The new row's index is its position, and its constructor already refreshes it. The loop
        // below refreshes it again along with the rest.
        auto* row = new VisualizationFilterRowView(model_, rows_.size(), this);
        rowsLayout_->addWidget(row);
        rows_.push_back(row);
    }
    for (VisualizationFilterRowView* row : rows_)
        row->refresh();
    // The new-filter line is refreshed after the rows, each time the section refreshes.
    refreshNewFilterRow();
}

void VisualizationFilterSection::refreshNewFilterRow()
{
    const VisualizationFilterEditorState& editor = model_.filterEditor();
    const Columns columns = model_.columns();

    // Options come from the model's columns with "Choose" as the label for none. newFieldNames_ is
    // kept parallel to the picker's items.
    const auto options = fieldOptions(columns, tr("Choose"));
    const QStringList fields = labelsOf(options);
    newFieldNames_.clear();
    for (const auto& option : options)
        newFieldNames_.push_back(option.value);
    // When the editor's field is not among the options, the picker gets -1.
    const auto chosen = std::ranges::find(newFieldNames_, editor.filterField);
    showPickerChoices(*newFieldPicker_, fields,
                      chosen == newFieldNames_.end() ? -1 : static_cast<int>(chosen - newFieldNames_.begin()));

    const TabularType type = VisualizationFilterEditorState::columnType(editor.filterField, columns);
    // The operator list follows the chosen field's column type and the missing toggle.
    // newOperators_ backs the picker's index mapping.
    newOperators_ = VisualizationStudioState::supportedComparisons(type, editor.filterIsNull);
    showPickerChoices(*newOperatorPicker_, operatorLabels(newOperators_),
                      positionOf(newOperators_, editor.filterOperation));

    const bool boolean = type == TabularType::boolean;
    // Unlike a filter row, the new-filter line shows a value control even while Missing is
    // checked: the toggle for a boolean column, otherwise the text field.
    newValueField_->setVisible(!boolean);
    newValueToggle_->setVisible(boolean);
    // An integer or double column asks for a number. Any other type, or a field with no column,
    // asks for text.
    const QString valueLabel = type == TabularType::integer || type == TabularType::double_ ? tr("Number") : tr("Text");
    newValueField_->setAccessibleName(valueLabel);
    newValueField_->setToolTip(valueLabel);
    newValueField_->setPlaceholderText(valueLabel);
    showText(*newValueField_, QString::fromStdString(editor.filterValue));
    showChecked(*newValueToggle_, editor.filterBoolean);
    showChecked(*newMissingToggle_, editor.filterIsNull);
    // Add is enabled only when the editor state accepts the composed filter for the current
    // columns.
    addButton_->setEnabled(editor.canAddNewFilter(columns));
    // No message hides the notice, and a message shows it.
    showInputError(*newFilterMessage_, editor.newFilterMessage(columns));
}

} // namespace quillbrae
