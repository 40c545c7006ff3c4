/*
 * Builds Talvik contracts from row-oriented JSON records. parseRecords enforces the byte limit and
 * imports the rows into a TabularDataset, turning import and dataset errors into malformedInput.
 * profile runs the column profiler on every column in parallel, collects the kinds and the numeric
 * columns, and adds the correlations of the numeric columns. compare profiles both inputs one
 * column name at a time over the sorted union of names and marks each column that is missing on
 * one side or has another kind there. Both paths finish in makeContract, which refuses non-finite
 * numbers, enforces the result size and decodes the canonical bytes back into a contract.
 */
#include "Analysis/LocalDatasetAnalyzer.h"

#include "Analysis/DatasetColumnProfiler.h"
#include "Analysis/DatasetCorrelations.h"
#include "Analysis/LocalDatasetAnalysisError.h"
#include "Analysis/StepProgress.h"
#include "Analysis/TalvikContractDecoder.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"
#include "Tabular/ColumnNameIndex.h"
#include "Tabular/TabularDatasetError.h"
#include "Tabular/TabularImportError.h"
#include "Tabular/TabularImporter.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using ErrorKind = LocalDatasetAnalysisError::Kind;

// graphemePrefix cuts by grapheme characters, so a label of 600 two-byte characters keeps 512
// characters, which is 1,024 bytes.
constexpr std::size_t kLabelLength = 512; // characters (graphemes)
constexpr std::int64_t kSeed = 42; // written into the options; the profile draws no random numbers

// The same engine object goes into both kinds of contract.
nlohmann::json engineObject()
{
    return {{"name", "quillbrae-local"}, {"version", LocalDatasetAnalyzer::engineVersion}};
}

// Progress after step k of n, between two fixed marks; n is taken as 1 when there are no steps.
double stepProgress(double from, double span, std::size_t k, std::size_t n)
{
    // Example: from 0.15, span 0.65, k 0 and n 3 gives 0.15 + 0.65 × 1/3; the last step, k = n -
    // 1, lands exactly on from + span. The max keeps the divisor at 1 or more.
    return from + span * static_cast<double>(k + 1) / static_cast<double>(std::max<std::size_t>(n, 1));
}

TabularDataset parseRecords(std::string_view data, const std::stop_token& stopToken)
{
    // The size is checked before any parsing, so an oversized input is refused without work;
    // compare applies its stricter half limit before it calls this.
    if (data.size() > static_cast<std::size_t>(LocalDatasetAnalyzer::maximumInputBytes))
        throw LocalDatasetAnalysisError(ErrorKind::inputTooLarge);
    try {
        // Only the two import error types are caught and mapped; any other exception, cancellation
        // included, passes through unchanged.
        return TabularImporter::scanJSONRows(data, kStandardTabularImportLimits, stopToken);
    } catch (const TabularImportError&) {
        throw LocalDatasetAnalysisError(ErrorKind::malformedInput);
    } catch (const TabularDatasetError&) {
        throw LocalDatasetAnalysisError(ErrorKind::malformedInput);
    }
}

// Every leaf a string, a finite number, a boolean or null.
bool isRepresentable(const nlohmann::json& value)
{
    // Only floating-point numbers can be infinite or NaN; integer and unsigned numbers fall
    // through to true.
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    if (value.is_structured())
        return std::all_of(value.begin(), value.end(), isRepresentable);
    return true;
}

TalvikContract makeContract(const nlohmann::json& contract)
{
    // A non-finite statistic is refused here as malformedInput, before the canonical encoder ever
    // sees it.
    if (!isRepresentable(contract))
        throw LocalDatasetAnalysisError(ErrorKind::malformedInput);
    const std::string bytes = encodeCanonicalJSON(contract);
    // The limit applies to the canonical bytes, the same bytes that are decoded next.
    if (bytes.size() > static_cast<std::size_t>(LocalDatasetAnalyzer::maximumResultBytes))
        throw LocalDatasetAnalysisError(ErrorKind::resultTooLarge);
    // Decoding the bytes yields the typed contract, so every returned contract is one the decoder
    // accepts; decoder errors propagate to the caller.
    return TalvikContractDecoder::decode(bytes);
}

nlohmann::json schemaObject(const TabularDataset& dataset, const std::vector<TalvikColumnKind>& kinds)
{
    // Keys are column names, so the library's object orders the schema by name and not by column
    // position.
    nlohmann::json schema = nlohmann::json::object();
    for (std::size_t column = 0; column < kinds.size(); ++column)
        schema[dataset.columns()[column].name] = rawValue(kinds[column]);
    return schema;
}

// One name of the union of two datasets' columns, with its column on each side.
struct UnionColumn {
    // Used only for sorting; the name written out is the original spelling in name.
    std::string orderKey; // NFC form
    std::string name;
    std::optional<std::size_t> left;
    std::optional<std::size_t> right;
};

// Left names are entered first, then right names are merged in through ColumnNameIndex. For a name
// already known, the position the index returns is used as the index of its entry in columns, so
// one entry ends up holding the column from each side.
std::vector<UnionColumn> columnUnion(const TabularDataset& left, const TabularDataset& right)
{
    ColumnNameIndex index;
    std::vector<UnionColumn> columns;
    for (std::size_t column = 0; column < left.columns().size(); ++column) {
        const std::string& name = left.columns()[column].name;
        index.insert(name);
        columns.push_back({normalizedNFC(name), name, column, std::nullopt});
    }
    for (std::size_t column = 0; column < right.columns().size(); ++column) {
        const std::string& name = right.columns()[column].name;
        const auto [position, inserted] = index.insert(name);
        if (inserted)
            columns.push_back({normalizedNFC(name), name, std::nullopt, column});
        else
            columns[position].right = column;
    }
    // Sorting happens after the merge because the merge indexes columns by insertion position.
    // Keys compare byte by byte: left y,x and right z,x give x, y, z.
    std::sort(columns.begin(), columns.end(),
              [](const UnionColumn& lhs, const UnionColumn& rhs) { return lhs.orderKey < rhs.orderKey; });
    return columns;
}

nlohmann::json sideObject(const TabularDataset& dataset, const std::vector<TalvikColumnKind>& kinds,
                          std::string_view label, std::string_view source)
{
    // rowCount counts records, so a record with no keys still counts as a row.
    return {{"label", graphemePrefix(label, kLabelLength)},
            {"source", source},
            {"rowCount", dataset.rowCount()},
            {"schema", schemaObject(dataset, kinds)}};
}

nlohmann::json driftAlert(const std::string& name)
{
    // The column name is put into the message exactly as written in the data.
    return {{"level", "warn"}, {"code", "schema.drift"}, {"message", "Column " + name + " changed type or presence."}};
}

} // namespace

// Reports 0 before the import and 0.15 after it, checking cancellation before each report, so a
// stopped call reports nothing further.
TalvikContract LocalDatasetAnalyzer::profile(std::string_view recordsJSON, std::string_view source,
                                             const ProgressHandler& onProgress, const std::stop_token& stopToken)
{
    throwIfCancelled(stopToken);
    onProgress(0);
    const TabularDataset dataset = parseRecords(recordsJSON, stopToken);
    throwIfCancelled(stopToken);
    onProgress(0.15);
    // The dataset overload reports everything from the first column's step onward.
    return profile(dataset, source, onProgress, stopToken);
}

TalvikContract LocalDatasetAnalyzer::profile(const TabularDataset& dataset, std::string_view source,
                                             const ProgressHandler& onProgress, const std::stop_token& stopToken)
{
    throwIfCancelled(stopToken);
    const std::size_t columnCount = dataset.columns().size();
    // Column positions 0 to n-1 are the work items of the concurrent map.
    std::vector<std::size_t> columnIndexes(columnCount);
    std::iota(columnIndexes.begin(), columnIndexes.end(), 0);
    // Columns are profiled in parallel; each one's step is reported once it and the columns before
    // it are done, so the progress keeps column order and never falls back. Once the call is
    // cancelled, columns still finishing report nothing.
    StepProgress columnProgress{columnCount, [&](std::size_t column) {
                                    if (!stopToken.stop_requested())
                                        onProgress(stepProgress(0.15, 0.65, column, columnCount));
                                }};
    // The results are then indexed by column, so they come back in the order of columnIndexes. The
    // concurrency limit is sized by rows × columns.
    std::vector<DatasetColumnProfile> profiles = throwingConcurrentMap(
        columnIndexes, ConcurrencyLimit::forTableWork(dataset.rowCount() * columnCount),
        [&](std::size_t column, const std::stop_token& columnToken) {
            // Each column gets its own stop token from the map.
            DatasetColumnProfile profile = DatasetColumnProfiler::profile(dataset, column, columnToken);
            // The step is marked only after the profile is finished; StepProgress holds back later
            // columns until every earlier one has completed.
            columnProgress.complete(column);
            return profile;
        },
        stopToken);

    nlohmann::json columns = nlohmann::json::array();
    std::vector<TalvikColumnKind> kinds;
    std::vector<std::size_t> numericColumns;
    // Positions in kinds and columns match dataset columns, while numericColumns keeps only the
    // positions that correlations works on.
    for (std::size_t column = 0; column < columnCount; ++column) {
        if (profiles[column].kind == TalvikColumnKind::numeric)
            numericColumns.push_back(column);
        kinds.push_back(profiles[column].kind);
        // The profile objects are moved into the array because profiles is not used after this
        // loop.
        columns.push_back(std::move(profiles[column].object));
    }

    const std::size_t rowCount = dataset.rowCount();
    // The whole table is read, so sampledRows equals rowCount.
    const nlohmann::json contract = {
        {"contractVersion", 1},
        {"kind", "dataset_profile"},
        {"provenance", nlohmann::json::object()},
        {"options", {{"mode", "full"}, {"sampledRows", rowCount}, {"seed", kSeed}}},
        {"engine", engineObject()},
        {"columns", std::move(columns)},
        {"alerts", nlohmann::json::array()},
        {"descriptor",
         {{"source", graphemePrefix(source, kLabelLength)},
          {"rowCount", rowCount},
          {"schema", schemaObject(dataset, kinds)}}},
        {"correlations", DatasetCorrelations::correlations(dataset, numericColumns, stopToken)},
        {"extensions", nlohmann::json::object()},
    };
    // The correlations have already been computed, inside the contract initializer above.
    TalvikContract result = makeContract(contract);
    // A stop requested during the correlations or the encoding still throws here, before 1.0 is
    // reported.
    throwIfCancelled(stopToken);
    onProgress(1.0);
    return result;
}

TalvikContract LocalDatasetAnalyzer::compare(std::string_view leftJSON, std::string_view rightJSON,
                                             std::string_view leftLabel, std::string_view rightLabel,
                                             const ProgressHandler& onProgress, const std::stop_token& stopToken)
{
    throwIfCancelled(stopToken);
    // Each side may use half the byte limit: 12,500,000 bytes when the limit is 25,000,000.
    constexpr std::size_t kSideLimit = maximumInputBytes / 2;
    // Checked before progress 0, so an oversized side produces no progress at all.
    if (leftJSON.size() > kSideLimit || rightJSON.size() > kSideLimit)
        throw LocalDatasetAnalysisError(ErrorKind::inputTooLarge);
    onProgress(0);
    // Left is imported before right, so a malformed left input is reported before the right one is
    // read.
    const TabularDataset left = parseRecords(leftJSON, stopToken);
    const TabularDataset right = parseRecords(rightJSON, stopToken);
    onProgress(0.35);

    const std::vector<UnionColumn> names = columnUnion(left, right);
    // Filled inside the loop as each side's columns come up under the union of names.
    std::vector<TalvikColumnKind> leftKinds(left.columns().size());
    std::vector<TalvikColumnKind> rightKinds(right.columns().size());
    nlohmann::json columns = nlohmann::json::array();
    nlohmann::json alerts = nlohmann::json::array();
    // Columns are profiled one after another here, in union name order, with a cancellation check
    // before each one.
    for (std::size_t k = 0; k < names.size(); ++k) {
        throwIfCancelled(stopToken);
        const UnionColumn& name = names[k];
        // A side without the column keeps null for both its kind and its profile.
        nlohmann::json sideKinds = {{"a", nullptr}, {"b", nullptr}};
        nlohmann::json profiles = {{"a", nullptr}, {"b", nullptr}};
        std::optional<TalvikColumnKind> leftKind;
        std::optional<TalvikColumnKind> rightKind;
        if (name.left) {
            DatasetColumnProfile profile = DatasetColumnProfiler::profile(left, *name.left, stopToken);
            // The chained assignment records the kind in the side's schema list and in the
            // optional used for the compatibility test.
            leftKind = leftKinds[*name.left] = profile.kind;
            sideKinds["a"] = rawValue(profile.kind);
            profiles["a"] = std::move(profile.object);
        }
        if (name.right) {
            DatasetColumnProfile profile = DatasetColumnProfiler::profile(right, *name.right, stopToken);
            rightKind = rightKinds[*name.right] = profile.kind;
            sideKinds["b"] = rawValue(profile.kind);
            profiles["b"] = std::move(profile.object);
        }
        // A column present on only one side, or with different kinds on the two sides, is
        // incompatible and gets the drift note and alert.
        const bool compatible = leftKind && rightKind && *leftKind == *rightKind;
        nlohmann::json delta = nlohmann::json::object();
        // Only compatible numeric columns get a mean delta, computed as the right mean minus the
        // left mean: left 1,3 and right 4,6 give 5 - 2 = 3.
        if (compatible && *leftKind == TalvikColumnKind::numeric) {
            const auto difference =
                DatasetColumnProfiler::meanDifference(left, *name.left, right, *name.right, stopToken);
            // When meanDifference gives no value, delta stays an empty object.
            if (difference)
                delta["mean"] = DatasetColumnProfiler::statistic(*difference);
        }
        columns.push_back({{"name", name.name},
                           {"sideKinds", std::move(sideKinds)},
                           {"compatible", compatible},
                           {"profiles", std::move(profiles)},
                           {"delta", std::move(delta)},
                           {"notes", compatible ? nlohmann::json::array() : nlohmann::json::array({"schema drift"})}});
        if (!compatible)
            alerts.push_back(driftAlert(name.name));
        // Name k of n reports 0.35 + 0.4 × (k+1)/n, so the last name reaches 0.75.
        onProgress(stepProgress(0.35, 0.4, k, names.size()));
    }
    // This makes 0.75 appear even when there are no column names at all.
    onProgress(0.75);

    // The side sources are fixed texts; only the labels come from the caller, each cut to 512
    // graphemes.
    const nlohmann::json contract = {
        {"contractVersion", 1},
        {"kind", "dataset_comparison"},
        {"provenance", nlohmann::json::object()},
        {"options", nlohmann::json::object()},
        {"engine", engineObject()},
        {"columns", std::move(columns)},
        {"alerts", std::move(alerts)},
        {"extensions", nlohmann::json::object()},
        {"sides",
         {{"a", sideObject(left, leftKinds, leftLabel, "left.json")},
          {"b", sideObject(right, rightKinds, rightLabel, "right.json")}}},
    };
    TalvikContract result = makeContract(contract);
    throwIfCancelled(stopToken);
    onProgress(1.0);
    return result;
}

} // namespace quillbrae
