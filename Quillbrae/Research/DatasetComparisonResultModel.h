#pragma once

#include "ResearchEntities/DatasetVersionEntity.h"

#include "Analysis/JSONValue.h"
#include "Analysis/TalvikRecords.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// What the data workbench shows of a finished comparison run: the two sides' labels, one row per
// compared column with a one-line summary of its metric differences, and the contract's alerts.
// Pure reads: nothing is written or kept.
struct DatasetComparisonResultModel {
    // One compared column, identified by its name.
    struct Difference {
        TalvikComparisonColumn column;

        const std::string& id() const { return column.name; }
        // "key: text" for each metric of the column's delta, keys in Unicode scalar order (upper
        // case before lower case), joined by ", "; empty for no metric. Numbers as the locale
        // writes them.
        QString metricSummary(const QLocale& locale = QLocale::system()) const;
    };

    // Reads a stored comparison contract. Throws TalvikContractError for bytes that are not a valid
    // contract, and DatasetComparisonError(invalidResult) for a contract of another kind or one
    // without sides.
    explicit DatasetComparisonResultModel(std::string_view resultData);

    QString leftLabel; // side a: the left dataset's name as the comparison sent it
    QString rightLabel; // side b
    std::vector<TalvikComparisonColumn> columns; // in the contract's order
    std::vector<TalvikAlert> alerts; // in the contract's order

    static std::vector<Difference> differences(const std::vector<TalvikComparisonColumn>& columns);
};

// The display text of a contract value: "true" or "false", a number in the locale's format (its
// decimal mark and grouping, at most six decimals), a string itself, an array's element texts
// joined by ", ", an object's "key=text" pairs in key order joined by ", ", and "—" for null.
QString comparisonText(const JSONValue& value, const QLocale& locale = QLocale::system());

// A dataset version's rows as text for the comparison detail view.
struct ComparisonDetailTable {
    QStringList columnNames; // every key of every row, in Unicode scalar order
    QList<QStringList> rows; // one text per column name; "—" where a row has no value or null

    friend bool operator==(const ComparisonDetailTable&, const ComparisonDetailTable&) = default;
};

// Reads the version's stored rows, however many. A string cell is shown as it is, any other value
// as its compact JSON text (3, 2.5, true). Throws JSONReadError for rows that are not JSON,
// DatasetComparisonError(invalidResult) for JSON that is not a list of objects, and the store's
// error of reading the rows.
ComparisonDetailTable comparisonDetailRows(const DatasetVersionEntity& version);
// The same of rows already read from the store, so that they can be taken apart off the main
// thread. Throws as above, except for the store.
ComparisonDetailTable comparisonDetailRows(std::string_view records);

} // namespace quillbrae
