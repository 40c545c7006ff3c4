#pragma once

#include "Tabular/TabularDataset.h"
#include "Visualization/VisualizationRecommendation.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillbrae {

// Says for each chart template whether a dataset can feed it. Citation projections get fixed
// recipes worded for citations; every other table gets recipes chosen from column types and names.
// A pure function of the dataset.
struct VisualizationRecommender {
    // Six entries, one per template in template order; citation recipes when isCitationScope holds
    // for the columns, generic recipes otherwise.
    std::vector<VisualizationRecommendation> catalog(const TabularDataset& dataset) const;
    // The compatible entries of the catalog, in catalog order.
    std::vector<VisualizationRecommendation> recommend(const TabularDataset& dataset) const;

    // True when the columns include all eight columns of the citation projection that the recipes
    // read or recognise (exact names).
    bool isCitationScope(const std::vector<TabularColumn>& columns) const;
    // The number of distinct string and integer cells of the named column, an integer counting as
    // its decimal text; other cells are ignored, and a missing column gives 0.
    std::size_t distinctValueCount(std::string_view column, const TabularDataset& dataset) const;

    std::vector<VisualizationRecommendation> citationRecipes(const TabularDataset& dataset) const;
    std::vector<VisualizationRecommendation> genericRecipes(const TabularDataset& dataset) const;
};

} // namespace quillbrae
