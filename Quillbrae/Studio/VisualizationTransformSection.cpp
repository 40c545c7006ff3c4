/*
 * Builds the Transform section's controls and keeps them in step with the studio model in both
 * directions. Each control writes its edit into the state through model_.editState, and every
 * `changed` signal of the model runs refresh, which redraws all controls from the state. refresh
 * rebuilds fieldNames_, which the field pickers' handlers then read, so entry i of either picker
 * stands for fieldNames_[i]. The group-by toggles are recreated only when the column names differ
 * from groupByNames_, which is kept parallel to groupByToggles_. The row-limit field sends each
 * readable edit to the model, but its text is rewritten from the stored limit only when it
 * disagrees with that limit or when editing ends.
 */
#include "Studio/VisualizationTransformSection.h"

#include "Studio/StudioControls.h"
#include "Studio/StudioFlowLayout.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioOptions.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {

namespace {

// The choice showing the field: "None" (the first) for no field, none for a name no column has.
int fieldChoice(const std::vector<std::string>& names, const std::optional<std::string>& field)
{
    // An unset field is looked up as the empty name, which chosenField treats as "None". For
    // example, with names {"", "price", "qty"}, no field gives 0, "qty" gives 2 and "gone" gives
    // -1.
    const auto match = std::ranges::find(names, field.value_or(std::string()));
    return match == names.end() ? -1 : static_cast<int>(match - names.begin());
}

// The field a choice stands for: none for "None".
std::optional<std::string> chosenField(const std::vector<std::string>& names, int index)
{
    // The index must be in range; both callers check it first.
    const std::string& name = names[static_cast<std::size_t>(index)];
    return name.empty() ? std::nullopt : std::optional(name);
}

// The limit a text of the "Row limit" field stands for, a whole number in the user's format or
// nothing for no text at all; none when the text is no such number.
std::optional<std::optional<std::int64_t>> typedRowLimit(const QString& text)
{
    // Blank text is an engaged result holding no limit, so clearing the field removes the limit.
    // "12" gives a limit of 12, and "abc" gives no result at all.
    if (text.trimmed().isEmpty())
        return std::optional<std::int64_t>();
    bool readable = false;
    // The default locale is also used by showRowLimit, so text the section writes reads back as
    // the same number.
    const qlonglong value = QLocale().toLongLong(text.trimmed(), &readable);
    if (!readable)
        return std::nullopt;
    return std::optional<std::int64_t>(value);
}

} // namespace

VisualizationTransformSection::VisualizationTransformSection(VisualizationStudioModel& model, QWidget* parent)
    : QWidget(parent), model_(model), aggregationPicker_(new StudioComboBox), aggregateFieldPicker_(new StudioComboBox),
      groupByRow_(new QWidget(this)),
      aggregationWarning_(
          new StudioNotice(StudioSymbol::exclamationmarkTriangle, warningColour(), StudioTextStyle::body, this)),
      sortFieldPicker_(new StudioComboBox), sortDirectionPicker_(new StudioComboBox), rowLimitField_(new QLineEdit)
{
    // Constructed with groupByRow_ as its parent, the layout installs itself there, and
    // rebuildGroupByToggles reaches it through groupByRow_->layout().
    new StudioFlowLayout(groupByRow_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(studioDivider(this));
    layout->addWidget(studioHeading(tr("Transform"), this));
    layout->addWidget(new StudioFieldRow(tr("Aggregation"), aggregationPicker_, this));
    layout->addWidget(new StudioFieldRow(tr("Aggregate field"), aggregateFieldPicker_, this));
    layout->addWidget(studioLabel(tr("Group by"), StudioTextStyle::subheadline, this));
    layout->addWidget(groupByRow_);
    layout->addWidget(aggregationWarning_);
    layout->addWidget(new StudioFieldRow(tr("Sort field"), sortFieldPicker_, this));
    layout->addWidget(new StudioFieldRow(tr("Sort direction"), sortDirectionPicker_, this));
    layout->addWidget(new StudioFieldRow(tr("Row limit"), rowLimitField_, this));

    // An index outside the options, such as -1 when the picker has no current entry, writes
    // nothing.
    connect(aggregationPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto options = aggregationOptions();
        if (index < 0 || index >= static_cast<int>(options.size()))
            return;
        const auto operation = options[static_cast<std::size_t>(index)].value;
        model_.editState([operation](VisualizationStudioState& edited) { edited.aggregationOperation = operation; });
    });
    connect(aggregateFieldPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(fieldNames_.size()))
            return;
        const auto field = chosenField(fieldNames_, index);
        model_.editState([&field](VisualizationStudioState& edited) { edited.aggregationField = field; });
    });
    connect(sortFieldPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(fieldNames_.size()))
            return;
        const auto field = chosenField(fieldNames_, index);
        model_.editState([&field](VisualizationStudioState& edited) { edited.sortField = field; });
    });
    connect(sortDirectionPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto options = sortDirectionOptions();
        if (index < 0 || index >= static_cast<int>(options.size()))
            return;
        const auto direction = options[static_cast<std::size_t>(index)].value;
        model_.editState([direction](VisualizationStudioState& edited) { edited.sortDirection = direction; });
    });
    // textEdited fires only for user edits, not for setText, so showRowLimit's rewrites do not
    // feed back into the model.
    connect(rowLimitField_, &QLineEdit::textEdited, this, &VisualizationTransformSection::typeRowLimit);
    connect(rowLimitField_, &QLineEdit::editingFinished, this, &VisualizationTransformSection::showRowLimit);
    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationTransformSection::refresh);
    // Fills every control once from the current state before any change signal arrives.
    refresh();
}

void VisualizationTransformSection::refresh()
{
    const VisualizationStudioState& state = *model_.state();
    const auto columns = model_.columns();

    const auto aggregations = aggregationOptions();
    const auto operation =
        std::ranges::find(aggregations, state.aggregationOperation, [](const auto& option) { return option.value; });
    showPickerChoices(*aggregationPicker_, labelsOf(aggregations), static_cast<int>(operation - aggregations.begin()));

    const auto fields = fieldOptions(columns, tr("None"));
    fieldNames_.clear();
    for (const auto& option : fields)
        fieldNames_.push_back(option.value);
    // This drops the leading "None" entry, so it relies on fieldOptions putting that entry first.
    const std::vector<std::string> columnNames(fieldNames_.begin() + 1, fieldNames_.end());
    showPickerChoices(*aggregateFieldPicker_, labelsOf(fields), fieldChoice(fieldNames_, state.aggregationField));
    showPickerChoices(*sortFieldPicker_, labelsOf(fields), fieldChoice(fieldNames_, state.sortField));

    // Skipping the rebuild when the columns are unchanged keeps the existing buttons when refresh
    // follows a toggle click.
    if (columnNames != groupByNames_)
        rebuildGroupByToggles(columnNames);
    for (std::size_t position = 0; position < groupByToggles_.size(); ++position) {
        // Keeps the toggle's signals quiet while its check mark is set from the state.
        const QSignalBlocker quiet(groupByToggles_[position]);
        groupByToggles_[position]->setChecked(std::ranges::find(state.groupBy, groupByNames_[position])
                                              != state.groupBy.end());
    }

    const auto warning = state.aggregationWarning();
    aggregationWarning_->setVisible(warning.has_value());
    aggregationWarning_->setText(warning.value_or(QString()));

    const auto directions = sortDirectionOptions();
    const auto direction =
        std::ranges::find(directions, state.sortDirection, [](const auto& option) { return option.value; });
    showPickerChoices(*sortDirectionPicker_, labelsOf(directions), static_cast<int>(direction - directions.begin()));

    // While the text being typed reads as the stored limit, or not yet as a number, it stays.
    const auto typed = typedRowLimit(rowLimitField_->text());
    // With a stored limit of 50, the text "50" stays and "5x" stays. Empty text is replaced by
    // "50", because it reads as no limit.
    if (typed && *typed != state.limit)
        showRowLimit();
}

void VisualizationTransformSection::rebuildGroupByToggles(const std::vector<std::string>& names)
{
    for (QPushButton* toggle : groupByToggles_) {
        // Hides the button at once, since deleteLater removes it only when control returns to the
        // event loop.
        toggle->hide();
        toggle->deleteLater(); // it may be the sender of the change that led here
    }
    groupByToggles_.clear();
    // Kept parallel to groupByToggles_, so refresh can match each toggle to its column by
    // position.
    groupByNames_ = names;
    for (const std::string& name : names) {
        auto* toggle = new QPushButton(withoutMnemonics(QString::fromStdString(name)), groupByRow_);
        toggle->setCheckable(true);
        // Stops the button from acting as a default button, so it does not take the Enter key when
        // it has focus.
        toggle->setAutoDefault(false);
        toggle->setAccessibleName(tr("Group by %1").arg(QString::fromStdString(name)));
        // The name is captured by value because the handler outlives this loop iteration.
        connect(toggle, &QPushButton::clicked, this, [this, name](bool on) {
            model_.editState([&name, on](VisualizationStudioState& edited) {
                auto& groupBy = edited.groupBy;
                // Unchecking removes every copy of the name. Checking appends the name only if it
                // is absent, so groupBy lists columns in the order they were switched on.
                if (!on)
                    std::erase(groupBy, name);
                else if (std::ranges::find(groupBy, name) == groupBy.end())
                    groupBy.push_back(name);
            });
        });
        groupByRow_->layout()->addWidget(toggle);
        groupByToggles_.push_back(toggle);
    }
}

void VisualizationTransformSection::typeRowLimit(const QString& text)
{
    const auto typed = typedRowLimit(text);
    if (!typed)
        return; // the field shows the stored limit again when it is left
    // Stores the parsed value, where blank text stores no limit.
    model_.editState([limit = *typed](VisualizationStudioState& edited) { edited.limit = limit; });
}

void VisualizationTransformSection::showRowLimit()
{
    const auto& limit = model_.state()->limit;
    // No limit shows as empty text, matching how typedRowLimit reads a blank field.
    const QString text = limit ? QLocale().toString(static_cast<qlonglong>(*limit)) : QString();
    // Skipping an identical setText avoids resetting the cursor and undo history while the user is
    // typing.
    if (rowLimitField_->text() != text)
        rowLimitField_->setText(text);
}

} // namespace quillbrae
