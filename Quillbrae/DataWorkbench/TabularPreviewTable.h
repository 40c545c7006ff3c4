#pragma once

#include "Tabular/TabularType.h"

#include <QString>

#include <cstdint>
#include <stop_token>
#include <vector>

namespace quillbrae {

class TabularDataset;

// A column of the preview: its name, cut when it is long, and its type.
struct TabularPreviewColumn {
    QString displayName;
    TabularType type = TabularType::string;
    bool truncated = false;

    // What assistive technologies read for the column: "age, integer, 2 null values", with
    // ", header truncated" when the name was cut.
    QString accessibilityDescription(std::int64_t nullCount) const;

    friend bool operator==(const TabularPreviewColumn&, const TabularPreviewColumn&) = default;
};

// A cell of the preview: what the table shows and what assistive technologies read.
struct TabularPreviewCell {
    QString displayText;
    QString accessibilityValue;
    bool truncated = false;

    friend bool operator==(const TabularPreviewCell&, const TabularPreviewCell&) = default;
};

// A bounded, display-ready excerpt of a parsed dataset, made before anything is stored: its first
// 50 rows and 12 columns, names and cell texts cut at 160 user-perceived characters, and the null
// count of each shown column over every row of the dataset. Its size does not depend on the
// dataset's.
struct TabularPreviewTable {
    static constexpr std::size_t maximumRows = 50;
    static constexpr std::size_t maximumColumns = 12;
    // In extended grapheme clusters; a cut text keeps this many and gains "…".
    static constexpr std::size_t maximumCharacters = 160;

    std::vector<TabularPreviewColumn> columns;
    // One cell per entry of `columns` in every row.
    std::vector<std::vector<TabularPreviewCell>> rows;
    // One count per entry of `columns`.
    std::vector<std::int64_t> nullCounts;
    std::int64_t totalRows = 0;
    std::int64_t totalColumns = 0;

    // Checks the stop token before it starts and every 256 rows while it counts nulls; throws
    // CancellationError when it was triggered.
    static TabularPreviewTable make(const TabularDataset& dataset, const std::stop_token& stopToken);

    // "Showing 50 of 1200 rows and 12 of 20 columns."
    QString summary() const;
    // "Dataset preview. " + the summary + " Columns: " + the column descriptions joined by "; " + ".".
    QString accessibilitySummary() const;
    // Each column's description with its null count, for as many columns as have both.
    std::vector<QString> columnAccessibilityDescriptions() const;

    friend bool operator==(const TabularPreviewTable&, const TabularPreviewTable&) = default;
};

} // namespace quillbrae
