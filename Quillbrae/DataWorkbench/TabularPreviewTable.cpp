/*
 * Builds the bounded preview of a parsed dataset and its display and spoken texts. make keeps the
 * first columns and rows up to the table's maximums, turns each value into a shown text and a
 * spoken value through cell, and cuts long names and texts. It then counts nulls of the shown
 * columns over every row of the dataset, checking for cancellation as it goes. summary,
 * accessibilitySummary and the column descriptions compose translated texts in the table's
 * translation context.
 */
#include "DataWorkbench/TabularPreviewTable.h"

#include "Platform/Cancellation.h"
#include "Platform/JSONTextWriter.h"
#include "Platform/RawValues.h"
#include "Platform/Text.h"
#include "Tabular/TabularDataset.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

// Cancellation is checked on rows 0, 256, 512 and so on of the null count, the one loop that runs
// over the whole dataset.
constexpr std::size_t kNullCountCancellationStride = 256;

// The fixed texts of the preview, translated in the context of the table.
class Texts {
    // Gives tr the context TabularPreviewTable, so translations are looked up under that name.
    Q_DECLARE_TR_FUNCTIONS(TabularPreviewTable)
};

struct CutText {
    QString text;
    bool truncated = false;
};

// The text whole, or its first 160 user-perceived characters followed by "…".
CutText cut(std::string_view text)
{
    // The offset of the character after the last one kept; the end of the text when it has no more.
    const std::size_t end = graphemeOffset(text, TabularPreviewTable::maximumCharacters);
    // The whole text fits within the limit, so it is shown as it is and not marked.
    if (end == text.size())
        return {QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), false};
    // U+2026 is the ellipsis; a text of 200 characters keeps its first 160 and gains it.
    return {QString::fromUtf8(text.data(), static_cast<qsizetype>(end)) + QChar(0x2026), true};
}

TabularPreviewCell cuttableCell(std::string_view text)
{
    const CutText shown = cut(text);
    if (!shown.truncated)
        return {shown.text, shown.text, false};
    // The spoken value says the content was cut, while the shown text carries only the ellipsis.
    return {shown.text, Texts::tr("%1, content truncated").arg(shown.text), true};
}

TabularPreviewCell cell(const TabularValue& value)
{
    switch (value.kind()) {
    case TabularValue::Kind::string:
        // Shown in words so an empty string reads differently from a null and from a blank cell.
        if (value.stringValue().empty())
            return {Texts::tr("Empty string"), Texts::tr("empty string"), false};
        return cuttableCell(value.stringValue());
    case TabularValue::Kind::integer:
        return cuttableCell(std::to_string(value.integerValue()));
    case TabularValue::Kind::double_:
        // The shortest text that reads back to the same double; a dataset holds finite ones only.
        return cuttableCell(JSONTextWriter::numberText(value.doubleValue()));
    case TabularValue::Kind::boolean: {
        const QString text = value.booleanValue() ? QStringLiteral("true") : QStringLiteral("false");
        return {text, text, false};
    }
    case TabularValue::Kind::null:
        return {Texts::tr("Null"), Texts::tr("null"), false};
    }
    return {};
}

QString typeName(TabularType type)
{
    // Type names are the raw values of TabularType, read as Latin-1.
    const std::string_view name = rawValue(type);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

QString TabularPreviewColumn::accessibilityDescription(std::int64_t nullCount) const
{
    // The singular is its own text so English reads right with no translator installed.
    const QString description = nullCount == 1 ? Texts::tr("%1, %2, 1 null value")
                                               : Texts::tr("%1, %2, %n null values", nullptr, int(nullCount));
    // Both placeholders are filled in one call, so a percent sign inside the column name is not
    // taken as a placeholder.
    const QString spoken = description.arg(displayName, typeName(type));
    if (truncated)
        return Texts::tr("%1, header truncated").arg(spoken);
    return spoken;
}

TabularPreviewTable TabularPreviewTable::make(const TabularDataset& dataset, const std::stop_token& stopToken)
{
    throwIfCancelled(stopToken);
    TabularPreviewTable table;
    const auto& datasetColumns = dataset.columns();
    // A dataset of 20 columns yields 12 preview columns; totalColumns still reports 20.
    const std::size_t columnCount = std::min(datasetColumns.size(), maximumColumns);

    table.columns.reserve(columnCount);
    for (std::size_t column = 0; column < columnCount; ++column) {
        const CutText name = cut(datasetColumns[column].name);
        table.columns.push_back({name.text, datasetColumns[column].type, name.truncated});
    }

    // Only the first rows get cells; with 1200 rows, 50 are converted.
    const std::size_t rowCount = std::min(dataset.rowCount(), maximumRows);
    table.rows.reserve(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        std::vector<TabularPreviewCell> cells;
        cells.reserve(columnCount);
        for (std::size_t column = 0; column < columnCount; ++column)
            cells.push_back(cell(dataset.value(row, column)));
        table.rows.push_back(std::move(cells));
    }

    // Counting covers every row of the dataset, not just the rows shown, and reads only the nulls
    // of each column's cells.
    table.nullCounts.assign(columnCount, 0);
    for (std::size_t row = 0; row < dataset.rowCount(); ++row) {
        if (row % kNullCountCancellationStride == 0)
            throwIfCancelled(stopToken);
        for (std::size_t column = 0; column < columnCount; ++column) {
            if (dataset.cells(column).isNull(row))
                ++table.nullCounts[column];
        }
    }

    // The totals are the dataset's own, so the summary can read "Showing 50 of 1200 rows".
    table.totalRows = static_cast<std::int64_t>(dataset.rowCount());
    table.totalColumns = static_cast<std::int64_t>(datasetColumns.size());
    return table;
}

QString TabularPreviewTable::summary() const
{
    return Texts::tr("Showing %1 of %2 rows and %3 of %4 columns.")
        .arg(QString::number(rows.size()), QString::number(totalRows), QString::number(columns.size()),
             QString::number(totalColumns));
}

QString TabularPreviewTable::accessibilitySummary() const
{
    QStringList descriptions;
    for (const QString& description : columnAccessibilityDescriptions())
        descriptions.append(description);
    // The summary already ends with a full stop, so the joined column descriptions follow it after
    // "Columns:".
    return Texts::tr("Dataset preview. %1 Columns: %2.").arg(summary(), descriptions.join(QStringLiteral("; ")));
}

std::vector<QString> TabularPreviewTable::columnAccessibilityDescriptions() const
{
    std::vector<QString> descriptions;
    const std::size_t count = std::min(columns.size(), nullCounts.size());
    descriptions.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        descriptions.push_back(columns[index].accessibilityDescription(nullCounts[index]));
    return descriptions;
}

} // namespace quillbrae
