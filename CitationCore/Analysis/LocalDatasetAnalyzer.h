#pragma once

#include "Analysis/TalvikContract.h"
#include "Tabular/TabularImportLimits.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string_view>

namespace quillbrae {

class TabularDataset;

// The analysis engine of the local-analysis service: turns row-oriented JSON records into a Talvik
// contract, either the profile of one dataset or the comparison of two. Stateless; no input or
// output, no network. Every contract it returns has been read back through the contract decoder.
class LocalDatasetAnalyzer {
public:
    LocalDatasetAnalyzer() = delete;

    static constexpr std::int64_t maximumInputBytes = kStandardTabularImportLimits.maximumBytes;
    static constexpr std::int64_t maximumResultBytes = 8'000'000;
    static constexpr std::string_view engineVersion = "1.0.0";

    // Receives bare fractions from 0 to 1, in increasing order, one call at a time: on the calling
    // thread, or on the worker thread that has just finished a column.
    using ProgressHandler = std::function<void(double)>;

    // A full pass over every row of `recordsJSON` (an array of flat objects): per column its kind,
    // counts and statistics, and the correlations of the numeric columns. `source` names the data
    // (cut to 512 characters). Progress: 0, 0.15, one step per column up to 0.8, 1.0.
    // Throws LocalDatasetAnalysisError, TalvikContractError, JSONWriteError (a source that is not
    // UTF-8) and CancellationError.
    static TalvikContract profile(std::string_view recordsJSON, std::string_view source,
                                  const ProgressHandler& onProgress, const std::stop_token& stopToken);

    // The same profile of a table already read, without the input limit. Progress as above less the
    // read: one step per column from 0.15 up to 0.8, then 1.0. Throws TalvikContractError,
    // JSONWriteError and CancellationError.
    static TalvikContract profile(const TabularDataset& dataset, std::string_view source,
                                  const ProgressHandler& onProgress, const std::stop_token& stopToken);

    // Puts two datasets side by side column by column (left is side "a"): kinds, compatibility,
    // both profiles, the change of the mean, and a schema-drift alert for every column whose type or
    // presence changed. Each input may have half the profile's byte limit. Progress: 0, 0.35, one
    // step per column name up to 0.75, 1.0. Throws as profile does.
    static TalvikContract compare(std::string_view leftJSON, std::string_view rightJSON, std::string_view leftLabel,
                                  std::string_view rightLabel, const ProgressHandler& onProgress,
                                  const std::stop_token& stopToken);
};

} // namespace quillbrae
