/*
 * Presents a vector of column profiles as a read-only table: one row per profile and one column
 * per Column enumerator before columnCount_. data() answers the display, accessible and tooltip
 * roles with the same text() and right-aligns the numeric columns. text() writes counts in the
 * stored locale, group separators included. statistic() looks values up in the profile's stats map
 * by key and writes them without separators. The most-frequent cell reads the topValues entry of
 * the profile's details. A missing or non-numeric value gives an empty cell.
 */
#include "DataWorkbench/DatasetProfileTableModel.h"

#include <QStringList>

#include <algorithm>

namespace quillbrae {
namespace {

// How many of the most frequent values a cell lists.
constexpr int kTopValuesShown = 3;

} // namespace

// Profiles and locale are moved in and never changed afterwards, so the model has no reset or
// change signals to send.
DatasetProfileTableModel::DatasetProfileTableModel(std::vector<TalvikColumnProfile> profiles, QLocale locale,
                                                   QObject* parent)
    : QAbstractTableModel(parent), profiles_(std::move(profiles)), locale_(std::move(locale))
{
}

int DatasetProfileTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(profiles_.size());
}

int DatasetProfileTableModel::columnCount(const QModelIndex& parent) const
{
    // columnCount_ is the last enumerator, so its value is the number of columns before it, 12.
    return parent.isValid() ? 0 : columnCount_;
}

QVariant DatasetProfileTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // One text serves all three roles, so a cell cut short in the view still shows in full as a
    // tooltip.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return text(index.row(), Column(index.column()));
    // Every column except name, kind and topValues holds a number and is right-aligned; other
    // roles get an empty QVariant.
    if (role == Qt::TextAlignmentRole && index.column() != name && index.column() != kind
        && index.column() != topValues)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString DatasetProfileTableModel::text(int row, Column column) const
{
    // No bounds check: rows must be below rowCount().
    const TalvikColumnProfile& profile = profiles_[std::size_t(row)];
    switch (column) {
    case name:
        return QString::fromStdString(profile.name);
    case kind:
        // Built from the data and size of rawValue's result, so no terminator is needed.
        return QString::fromUtf8(rawValue(profile.kind).data(), qsizetype(rawValue(profile.kind).size()));
    case present:
        // Values present is count minus nulls, floored at 0: a count of 10 with 12 nulls shows 0,
        // not −2.
        return locale_.toString(std::max<qint64>(profile.count - profile.nullCount, 0));
    case nulls:
        return locale_.toString(qint64(profile.nullCount));
    case unique:
        // A missing distinct count shows as an empty cell, which stays distinct from a real 0.
        return profile.uniqueCount ? locale_.toString(qint64(*profile.uniqueCount)) : QString();
    case mean:
        return statistic(profile, "mean");
    case minimum:
        return statistic(profile, "min");
    case maximum:
        return statistic(profile, "max");
    case median:
        return statistic(profile, "median");
    case deviation:
        return statistic(profile, "standardDeviation");
    case averageLength:
        return statistic(profile, "averageLength");
    case topValues: {
        // Lists up to three elements that are objects with a string "value", adding the count when
        // it is a number: "red" with count 42 gives "red (42)". A count is cut to a whole number.
        // Elements with no string value are skipped without using up a slot, and once three are
        // shown every later element is skipped.
        const auto found = profile.details.find("topValues");
        if (found == profile.details.end() || !found->second.arrayValue())
            return {};
        QStringList shown;
        for (const JSONValue& element : *found->second.arrayValue()) {
            const JSONValue::Object* object = element.objectValue();
            if (!object || shown.size() == kTopValuesShown)
                continue;
            const auto value = object->find("value");
            const auto count = object->find("count");
            if (value == object->end() || !value->second.stringValue())
                continue;
            const QString text = QString::fromStdString(*value->second.stringValue());
            const std::optional<double> times = count == object->end() ? std::nullopt : count->second.numberValue();
            shown.append(times ? tr("%1 (%2)").arg(text, locale_.toString(qint64(*times))) : text);
        }
        return shown.join(QStringLiteral(", "));
    }
    // Only there to cover every enumerator; like any out-of-range column it yields an empty
    // string.
    case columnCount_:
        break;
    }
    return {};
}

// Any missing key or non-number value gives an empty string. 'g' with six significant digits
// writes 2019 as "2019" and 1234567 as "1.23457e+06".
QString DatasetProfileTableModel::statistic(const TalvikColumnProfile& profile, const char* key) const
{
    const auto found = profile.stats.find(key);
    if (found == profile.stats.end())
        return {};
    const std::optional<double> value = found->second.numberValue();
    if (!value)
        return {};
    // Statistics of years and codes read wrongly with thousands separators (2,019).
    QLocale plain = locale_;
    // A copy, so locale_ keeps its separators for the count columns.
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(*value, 'g', 6);
}

QVariant DatasetProfileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display and accessible headers are named; vertical headers and other roles
    // get an empty QVariant.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (Column(section)) {
    case name:
        return tr("Column");
    case kind:
        return tr("Type");
    case present:
        return tr("Values");
    case nulls:
        return tr("Nulls");
    case unique:
        return tr("Distinct");
    case mean:
        return tr("Mean");
    case minimum:
        return tr("Minimum");
    case maximum:
        return tr("Maximum");
    case median:
        return tr("Median");
    case deviation:
        return tr("Standard deviation");
    case averageLength:
        return tr("Average length");
    case topValues:
        return tr("Most frequent");
    case columnCount_:
        break;
    }
    return {};
}

} // namespace quillbrae
