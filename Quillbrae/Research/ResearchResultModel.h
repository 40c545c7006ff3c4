#pragma once

#include "Foundation/DocumentEntity.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include "Analysis/TalvikRecords.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace quillbrae {

class StoreContext;

// How complete one analysed column is.
struct ResearchCompleteness {
    QString name;
    std::int64_t presentCount = 0; // the column's count less its nulls, never below 0
    std::int64_t totalCount = 0;

    friend bool operator==(const ResearchCompleteness&, const ResearchCompleteness&) = default;
};

// What the project page shows of a citation profile run's stored contract, and the page's
// drill-down into the project's documents by what the user clicked in it. The drill-down reads the
// document fields that stand behind the contract's column names (the citation records' columns).
// Everything here is synchronous, runs on the main thread and writes nothing.
struct ResearchResultModel {
    // A top value of a field.
    struct Distribution {
        QString field;
        QString value;
        friend bool operator==(const Distribution&, const Distribution&) = default;
    };
    // The documents without a value for a field.
    struct Missing {
        QString field;
        friend bool operator==(const Missing&, const Missing&) = default;
    };
    // The documents whose file content another document shares.
    struct Duplicates {
        friend bool operator==(const Duplicates&, const Duplicates&) = default;
    };
    // What narrows the page's document list; the page holds an optional one.
    using Selection = std::variant<Distribution, Missing, Duplicates>;

    struct DuplicateSummary {
        std::size_t groupCount = 0;
        std::size_t documentCount = 0; // in those groups, as many as the duplicates filter keeps
        friend bool operator==(const DuplicateSummary&, const DuplicateSummary&) = default;
    };

    // Reads a stored contract whose columns are column profiles. Throws TalvikContractError for
    // bytes that are not a valid contract and for one whose columns are not profiles (a comparison).
    explicit ResearchResultModel(std::string_view resultData);

    std::int64_t rowCount = 0; // the descriptor's row count, 0 when there is none
    std::vector<ResearchCompleteness> completeness; // in the contract's column order
    std::vector<TalvikAlert> alerts; // the contract's own, in order
    // Column name to its top values, for each column whose details hold a "topValues" list. The
    // service writes {"value", "count"} objects; plain strings are read too, anything else skipped.
    // A list field's joined values (the authors of one citation) are split into their entries.
    std::map<QString, QStringList> distributions;
    QString engine; // "name version"

    // The documents the selection keeps, in their given order; all of them without a selection.
    // A distribution keeps those with a value of the field equal to the selected one or containing
    // it, letter case aside; missing keeps those with no value of the field; duplicates keeps those
    // whose non-empty SHA-256 another of the documents shares.
    static std::vector<std::shared_ptr<DocumentEntity>>
    documents(const std::vector<std::shared_ptr<DocumentEntity>>& documents, const std::optional<Selection>& selection);

    // The document's values for a contract column, by its normalised name; none for a name that
    // stands for no document field (the record's "id" among them).
    static QStringList fieldValues(const QString& field, const DocumentEntity& document);

    // Lower-cased, letters only: "Duplicate_SHA" gives "duplicatesha".
    static QString normalizedFieldName(const QString& field);

    // Whether a completeness entry of the field may select its missing documents.
    static bool isDrillableField(const QString& field);

    // The groups of documents sharing a non-empty SHA-256, and the documents in them.
    static DuplicateSummary duplicateSummary(const std::vector<std::shared_ptr<DocumentEntity>>& documents);

    // Whether the run can be opened in the visualization studio: a completed profile of an
    // accepted citation-records version with a schema and a content hash, made from the project's
    // current citation scope. Throws what the scope behind the staleness check throws
    // (ObjectStoreError), and the store's error of reading the schema.
    static bool isCitationRunVisualizable(const AnalysisRunEntity& run, const ResearchProject& project,
                                          StoreContext& context);
};

} // namespace quillbrae
