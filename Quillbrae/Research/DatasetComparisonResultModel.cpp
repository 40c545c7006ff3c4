/*
 * Turns a stored comparison contract and a dataset version's stored rows into the texts the
 * workbench shows. The constructor decodes the contract and keeps its labels, columns and alerts.
 * Difference::metricSummary and comparisonText render contract values recursively, with numbers in
 * the given locale. comparisonDetailRows parses raw rows with nlohmann::json and renders each cell
 * through cellText. Both paths sort keys with inScalarOrder and show kNoValue where there is
 * nothing to show.
 */
#include "Research/DatasetComparisonResultModel.h"

#include "Research/DatasetComparisonError.h"

#include "Analysis/TalvikContractDecoder.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

#include <algorithm>
#include <set>

namespace quillbrae {
namespace {

// Shown for null and for absent values, so a cell holding the string "—" looks the same as an
// empty one.
const QString kNoValue = QStringLiteral("—");

// Texts in Unicode scalar order ("B" before "a"), canonically equivalent texts side by side.
std::vector<std::string> inScalarOrder(std::vector<std::string> texts)
{
    // A stable sort, so texts that compare equal keep the order they came in.
    std::ranges::stable_sort(
        texts, [](const std::string& lhs, const std::string& rhs) { return compareCanonicalOrder(lhs, rhs) < 0; });
    return texts;
}

std::vector<std::string> keysOf(const JSONValue::Object& object)
{
    std::vector<std::string> keys;
    keys.reserve(object.size());
    for (const auto& [key, value] : object)
        keys.push_back(key);
    // Sorted here so that the shown order never depends on how JSONValue::Object iterates its
    // members.
    return inScalarOrder(std::move(keys));
}

// The locale's decimal mark and grouping, with at most six decimals and no trailing zeros: 2.5,
// 1,234.5, -1.25, 3.
QString localizedNumber(double value, const QLocale& locale)
{
    // Always six decimals first, which are then trimmed: in en_US 1234.5 gives "1,234.500000",
    // which becomes "1,234.5", and 3 gives "3.000000", which becomes "3".
    QString text = locale.toString(value, 'f', 6);
    const QString decimalPoint = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    // The last occurrence is the decimal mark even where the group separator is the same
    // character, as "." is in de_DE.
    const qsizetype point = text.lastIndexOf(decimalPoint);
    if (point < 0)
        return text;
    // Stops at the decimal mark, so the zeros of the integer part (1000) are never chopped.
    while (text.endsWith(zero) && text.size() > point + decimalPoint.size())
        text.chop(zero.size());
    // Drops a bare trailing mark: "3." becomes "3", and 0.0000001 rounds to "0.000000", which ends
    // as "0".
    if (text.size() == point + decimalPoint.size())
        text.chop(decimalPoint.size());
    return text;
}

QString textOf(const std::string& text)
{
    return QString::fromStdString(text);
}

// A stored row's cell: a string as it is, any other value as its compact JSON text. Stored rows
// write a whole double with a fraction (1000.0); it is shown as the number it is (1000).
QString cellText(const nlohmann::json* value)
{
    // nullptr stands for a key the row lacks, so a missing key and a JSON null read the same.
    if (value == nullptr || value->is_null())
        return kNoValue;
    if (value->is_string())
        return textOf(value->get_ref<const std::string&>());
    // Rebuilt through jsonNumber, so 1000.0 shows as 1000 and 1e-7 as "1e-07".
    if (value->is_number_float())
        return textOf(encodeCanonicalJSON(jsonNumber(value->get<double>())));
    // Integers keep their exact written value, even past double precision, such as
    // 9007199254740993.
    return textOf(encodeCanonicalJSON(*value));
}

} // namespace

QString DatasetComparisonResultModel::Difference::metricSummary(const QLocale& locale) const
{
    QStringList parts;
    // Each sorted key is looked up again with at(), and its value is rendered by comparisonText.
    for (const std::string& key : keysOf(column.delta))
        parts.append(textOf(key) + QStringLiteral(": ") + comparisonText(column.delta.at(key), locale));
    return parts.join(QStringLiteral(", "));
}

DatasetComparisonResultModel::DatasetComparisonResultModel(std::string_view resultData)
{
    const TalvikContract contract = TalvikContractDecoder::decode(resultData);
    // Both checks come before sides() is dereferenced below.
    if (contract.kind() != TalvikContractKind::datasetComparison || !contract.sides())
        throw DatasetComparisonError(DatasetComparisonError::Kind::invalidResult);
    leftLabel = textOf(contract.sides()->a.label);
    rightLabel = textOf(contract.sides()->b.label);
    columns = contract.comparisonColumns();
    alerts = contract.alerts();
}

// One Difference per column, in the same order; an empty list gives an empty result.
std::vector<DatasetComparisonResultModel::Difference>
DatasetComparisonResultModel::differences(const std::vector<TalvikComparisonColumn>& columns)
{
    std::vector<Difference> rows;
    rows.reserve(columns.size());
    for (const TalvikComparisonColumn& column : columns)
        rows.push_back({column});
    return rows;
}

QString comparisonText(const JSONValue& value, const QLocale& locale)
{
    switch (value.kind()) {
    case JSONValue::Kind::boolean:
        return *value.booleanValue() ? QStringLiteral("true") : QStringLiteral("false");
    case JSONValue::Kind::number:
        return localizedNumber(*value.numberValue(), locale);
    case JSONValue::Kind::string:
        return textOf(*value.stringValue());
    // Nested arrays join with the same ", " as their parent, so [1,[2,3]] reads "1, 2, 3" and the
    // nesting cannot be seen.
    case JSONValue::Kind::array: {
        QStringList texts;
        for (const JSONValue& element : *value.arrayValue())
            texts.append(comparisonText(element, locale));
        return texts.join(QStringLiteral(", "));
    }
    case JSONValue::Kind::object: {
        const JSONValue::Object& members = *value.objectValue();
        QStringList texts;
        for (const std::string& key : keysOf(members))
            texts.append(textOf(key) + u'=' + comparisonText(members.at(key), locale));
        return texts.join(QStringLiteral(", "));
    }
    // Null, and any kind the switch does not return for, falls through to the placeholder.
    case JSONValue::Kind::null:
        break;
    }
    return kNoValue;
}

ComparisonDetailTable comparisonDetailRows(const DatasetVersionEntity& version)
{
    // The copy keeps the bytes alive while the view below points into them.
    const QByteArray records = version.recordsData();
    return comparisonDetailRows(std::string_view(records.constData(), records.size()));
}

ComparisonDetailTable comparisonDetailRows(std::string_view records)
{
    const nlohmann::json parsed = parseJSON(records);
    if (!parsed.is_array())
        throw DatasetComparisonError(DatasetComparisonError::Kind::invalidResult);
    // std::set removes keys repeated across rows; its byte order is replaced by the scalar order
    // below.
    std::set<std::string> keys;
    // Every row is checked before any text is built, so one bad row anywhere means no table at
    // all.
    for (const nlohmann::json& row : parsed) {
        if (!row.is_object())
            throw DatasetComparisonError(DatasetComparisonError::Kind::invalidResult);
        for (const auto& member : row.items())
            keys.insert(member.key());
    }
    const std::vector<std::string> names = inScalarOrder({keys.begin(), keys.end()});

    ComparisonDetailTable table;
    for (const std::string& name : names)
        table.columnNames.append(textOf(name));
    // Each row gets exactly one cell per column name. An empty list gives no columns and no rows,
    // and [{},{}] gives no columns and two empty rows.
    for (const nlohmann::json& row : parsed) {
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(names.size()));
        for (const std::string& name : names) {
            const auto found = row.find(name);
            cells.append(cellText(found == row.end() ? nullptr : &*found));
        }
        table.rows.append(cells);
    }
    return table;
}

} // namespace quillbrae
