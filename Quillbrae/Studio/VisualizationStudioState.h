#pragma once

#include "Platform/UUID.h"
#include "Tabular/TabularColumn.h"
#include "Visualization/VisualizationAggregationOperation.h"
#include "Visualization/VisualizationChannel.h"
#include "Visualization/VisualizationComparison.h"
#include "Visualization/VisualizationFilter.h"
#include "Visualization/VisualizationPalette.h"
#include "Visualization/VisualizationRecommendation.h"
#include "Visualization/VisualizationScalar.h"
#include "Visualization/VisualizationSortDirection.h"
#include "Visualization/VisualizationSpec.h"
#include "Visualization/VisualizationTemplate.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

class DatasetVersionEntity;
class TabularDataset;

// What the studio edits for one dataset version: the user's choices (template, mappings, filters,
// aggregation, sort, limit, palette, texts), the version the chart is bound to, and what the
// sections need to know of the loaded dataset. It never holds the rows; the studio keeps the
// dataset beside it. A value, changed on the main thread by the studio's sections, never stored:
// it becomes a specification through makeSpecification(), and a saved one becomes a state again.
//
// Texts the user types are UTF-8, as in the specification they become; texts the studio shows are
// translated.
struct VisualizationStudioState {
    // A state for the version and the dataset loaded for it. With a saved specification, its binding
    // and choices are taken over (its filter tree as a list of top-level filters, its first sort key
    // only); its accessibility details and colour-independence flag are made anew on the next save.
    VisualizationStudioState(const DatasetVersionEntity& version, const TabularDataset& dataset,
                             const std::optional<VisualizationSpec>& existing);

    UUID datasetVersionID;
    std::string datasetContentHash; // empty when the version has none
    std::vector<TabularColumn> columns;
    std::int64_t rowCount = 0;
    std::vector<VisualizationRecommendation> recommendations; // the whole catalog, incompatible ones too
    std::optional<VisualizationTemplate> selectedTemplate;
    std::map<VisualizationChannel, std::string> mappings; // at most one field per channel
    std::vector<VisualizationFilter> filters; // top-level filters; all must hold
    std::optional<VisualizationAggregationOperation> aggregationOperation; // none: no aggregation
    std::optional<std::string> aggregationField;
    std::vector<std::string> groupBy;
    std::optional<std::string> sortField;
    VisualizationSortDirection sortDirection = VisualizationSortDirection::ascending;
    std::optional<std::int64_t> limit;
    VisualizationPalette palette = VisualizationPalette::singleRoot(VisualizationPaletteRoot::blue);
    std::string title = "Visualization";
    std::string subtitle; // empty: none
    std::string notes; // empty: none
    std::string accessibilitySummary = "Reviewed data visualization";
    QString staleGuidance = defaultStaleGuidance();

    // Takes over a compatible recommendation's template, mappings and aggregation, and its title
    // and summary where it suggests them; an incompatible one changes nothing.
    void apply(const VisualizationRecommendation& recommendation);

    // Maps the channel to the field; an absent or empty field unmaps it.
    void setMapping(VisualizationChannel channel, const std::optional<std::string>& field);

    // True unless the state is bound to this version with its content hash.
    bool isStale(const DatasetVersionEntity& version) const;

    // The warning that the aggregation drops mapped fields, naming them; none when it drops none.
    std::optional<QString> aggregationWarning() const;

    // The state of another version and its dataset, keeping every choice of this one; field names
    // the new columns lack stay, for validation to report.
    VisualizationStudioState rebound(const DatasetVersionEntity& version, const TabularDataset& dataset) const;

    // The specification the state stands for, validated against its columns. Throws
    // VisualizationStudioError (emptyDataset, then noTemplate) or VisualizationSpecError.
    VisualizationSpec makeSpecification() const;

    // The comparison when the filter's value can be compared that way, else equal.
    static VisualizationComparison supportedComparison(VisualizationComparison comparison, TabularType type,
                                                       bool isNull);
    // The comparisons a filter may use, in the order the filter editor offers them: those of a
    // missing value when `isNull`, else those of the column's type.
    static std::vector<VisualizationComparison> supportedComparisons(TabularType type, bool isNull);

    // The filter value of a typed text for a column of the type; `boolean` is the true/false
    // toggle's value and `isNull` the missing-value choice. Numbers are read as in the C locale,
    // whatever the user's region settings. Throws VisualizationFilterInputError.
    static VisualizationScalar parseFilterValue(std::string_view text, TabularType type, bool boolean, bool isNull);

    static QString defaultStaleGuidance();

    friend bool operator==(const VisualizationStudioState&, const VisualizationStudioState&) = default;
};

} // namespace quillbrae
