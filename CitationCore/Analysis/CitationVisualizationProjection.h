#pragma once

#include "Analysis/CitationAnalysisRecord.h"
#include "Tabular/TabularDataset.h"

#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

// A scope's citation records as an ordinary table of twelve fixed columns, one row per record
// ordered by id, with the table's content hash; charts and the analyzer see only columns and
// values. Ids, author names, identifier values, the enrichment source and duplicate hashes stay
// out of the table.
struct CitationVisualizationProjection {
    TabularDataset dataset;
    std::string contentHash;

    // Throws what the dataset's checks and hashing throw; in practice only CancellationError.
    static CitationVisualizationProjection project(const std::vector<CitationAnalysisRecord>& records,
                                                   const std::stop_token& stopToken);

    friend bool operator==(const CitationVisualizationProjection&, const CitationVisualizationProjection&) = default;
};

} // namespace quillbrae
