#include "Analysis/DatasetCorrelations.h"

#include "Analysis/CompensatedSum.h"
#include "Analysis/DatasetColumnProfiler.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Tabular/TabularDataset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace quillbrae {
namespace {

constexpr std::size_t kCancellationInterval = 256;

// A numeric column laid out flat for the pair loops.
struct NumberColumn {
    std::vector<double> values; // 0 where the cell is no number
    std::vector<std::uint8_t> present;
};

NumberColumn numberColumn(const TabularDataset& dataset, std::size_t column, const std::stop_token& stopToken)
{
    const TabularColumnCells& cells = dataset.cells(column);
    NumberColumn result{std::vector<double>(cells.size(), 0.0), std::vector<std::uint8_t>(cells.size(), 0)};
    for (std::size_t row = 0; row < cells.size(); ++row) {
        if (row % kCancellationInterval == 0)
            throwIfCancelled(stopToken);
        if (cells.kind(row) == TabularValue::Kind::integer) {
            result.values[row] = static_cast<double>(cells.integerValue(row));
            result.present[row] = 1;
        } else if (cells.kind(row) == TabularValue::Kind::double_) {
            result.values[row] = cells.doubleValue(row);
            result.present[row] = 1;
        }
    }
    return result;
}

struct PairResult {
    std::size_t count = 0;
    std::optional<double> coefficient;
};

// Runs `block(begin, end)` over the rows in blocks of 256, checking for cancellation before each.
template <typename Block>
void forEachBlock(std::size_t rowCount, const std::stop_token& stopToken, Block block)
{
    for (std::size_t begin = 0; begin < rowCount; begin += kCancellationInterval) {
        throwIfCancelled(stopToken);
        block(begin, std::min(rowCount, begin + kCancellationInterval));
    }
}

// The paired rows of one block, given to `visit(x, y)` in `Number`.
template <typename Number, typename Visit>
void forEachPair(const NumberColumn& x, const NumberColumn& y, std::size_t begin, std::size_t end, Visit visit)
{
    for (std::size_t row = begin; row < end; ++row) {
        if ((x.present[row] & y.present[row]) != 0)
            visit(static_cast<Number>(x.values[row]), static_cast<Number>(y.values[row]));
    }
}

// What the first pass learns of the paired rows: how many there are, their extremes, and the sums
// of their values for the means. The sums are compensated: the means are the centres of the second
// pass, and a centre off by more than the spread of the values would leave the deviations mostly
// made of its error.
struct PairSummary {
    std::size_t count = 0;
    double minimumX = std::numeric_limits<double>::infinity();
    double maximumX = -std::numeric_limits<double>::infinity();
    double minimumY = std::numeric_limits<double>::infinity();
    double maximumY = -std::numeric_limits<double>::infinity();
    CompensatedSum<long double> x;
    CompensatedSum<long double> y;

    // A constant side has no spread, whatever rounding would make of its deviations.
    bool hasSpread() const { return count >= 2 && minimumX != maximumX && minimumY != maximumY; }
};

// The sums of the deviations of the paired rows from two centres: their products and squares, and
// the deviations themselves, which correct the products for the distance of the centres from the
// exact means (the corrected two-pass formula).
template <typename Number>
struct DeviationSums {
    Number x = 0;
    Number y = 0;
    Number xy = 0;
    Number xx = 0;
    Number yy = 0;

    void add(Number deviationX, Number deviationY)
    {
        x += deviationX;
        y += deviationY;
        xy += deviationX * deviationY;
        xx += deviationX * deviationX;
        yy += deviationY * deviationY;
    }
    bool isFinite() const
    {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(xy) && std::isfinite(xx) && std::isfinite(yy);
    }
};

// Within a block of 256 rows the sums run in doubles and the block sums are added in extended
// precision: close to extended precision throughout at a fraction of its cost. The sums of the
// values are compensated within the block as well, since the values may share a part far larger
// than their spread; deviations from the mean share none. A block whose double sums overflow is
// summed again in extended precision, so no sum overflows.
void summarizeBlock(PairSummary& summary, const NumberColumn& x, const NumberColumn& y, std::size_t begin,
                    std::size_t end)
{
    CompensatedSum<double> sumX;
    CompensatedSum<double> sumY;
    forEachPair<double>(x, y, begin, end, [&](double valueX, double valueY) {
        ++summary.count;
        summary.minimumX = std::min(summary.minimumX, valueX);
        summary.maximumX = std::max(summary.maximumX, valueX);
        summary.minimumY = std::min(summary.minimumY, valueY);
        summary.maximumY = std::max(summary.maximumY, valueY);
        sumX.add(valueX);
        sumY.add(valueY);
    });
    if (sumX.isFinite() && sumY.isFinite()) {
        summary.x.add(sumX);
        summary.y.add(sumY);
        return;
    }
    forEachPair<long double>(x, y, begin, end, [&](long double valueX, long double valueY) {
        summary.x.add(valueX);
        summary.y.add(valueY);
    });
}

DeviationSums<long double> deviationSums(const NumberColumn& x, const NumberColumn& y, std::size_t begin,
                                         std::size_t end, double centreX, double centreY)
{
    DeviationSums<double> fast;
    forEachPair<double>(x, y, begin, end,
                        [&](double valueX, double valueY) { fast.add(valueX - centreX, valueY - centreY); });
    if (fast.isFinite())
        return {fast.x, fast.y, fast.xy, fast.xx, fast.yy};
    DeviationSums<long double> block;
    forEachPair<long double>(x, y, begin, end, [&](long double valueX, long double valueY) {
        block.add(valueX - centreX, valueY - centreY);
    });
    return block;
}

PairResult pearson(const NumberColumn& x, const NumberColumn& y, const std::stop_token& stopToken)
{
    const std::size_t rowCount = x.values.size();
    PairSummary summary;
    forEachBlock(rowCount, stopToken,
                 [&](std::size_t begin, std::size_t end) { summarizeBlock(summary, x, y, begin, end); });
    PairResult result{summary.count, std::nullopt};
    if (!summary.hasSpread())
        return result;

    // Second pass: the deviations from the means, rounded to doubles, which the sums of the
    // deviations then correct.
    const long double n = static_cast<long double>(result.count);
    const auto centreX = static_cast<double>(summary.x.value() / n);
    const auto centreY = static_cast<double>(summary.y.value() / n);
    DeviationSums<long double> sums;
    forEachBlock(rowCount, stopToken, [&](std::size_t begin, std::size_t end) {
        const DeviationSums<long double> block = deviationSums(x, y, begin, end, centreX, centreY);
        sums.x += block.x;
        sums.y += block.y;
        sums.xy += block.xy;
        sums.xx += block.xx;
        sums.yy += block.yy;
    });
    const long double covariance = sums.xy - sums.x * sums.y / n;
    const long double squaresX = sums.xx - sums.x * sums.x / n;
    const long double squaresY = sums.yy - sums.y * sums.y / n;
    if (squaresX > 0 && squaresY > 0)
        result.coefficient = static_cast<double>(covariance / (std::sqrt(squaresX) * std::sqrt(squaresY)));
    return result;
}

} // namespace

nlohmann::json DatasetCorrelations::correlations(const TabularDataset& dataset,
                                                 const std::vector<std::size_t>& numericColumns,
                                                 const std::stop_token& stopToken)
{
    nlohmann::json labels = nlohmann::json::array();
    for (const std::size_t column : numericColumns)
        labels.push_back(dataset.columns()[column].name);
    const std::vector<NumberColumn> columns = throwingConcurrentMap(
        numericColumns, ConcurrencyLimit::forTableWork(dataset.rowCount() * numericColumns.size()),
        [&](std::size_t column, const std::stop_token& columnToken) {
            return numberColumn(dataset, column, columnToken);
        },
        stopToken);

    // The coefficient and the count of (i, j) equal those of (j, i): the same pairs are added in
    // the same order, and the products commute. So each unordered pair is computed once.
    const std::size_t size = columns.size();
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < size; ++i)
        for (std::size_t j = i; j < size; ++j)
            pairs.emplace_back(i, j);
    const std::vector<PairResult> pairResults = throwingConcurrentMap(
        pairs, ConcurrencyLimit::forTableWork(dataset.rowCount() * pairs.size()),
        [&](const std::pair<std::size_t, std::size_t>& pair, const std::stop_token& pairToken) {
            return pearson(columns[pair.first], columns[pair.second], pairToken);
        },
        stopToken);
    std::vector<std::vector<PairResult>> results(size, std::vector<PairResult>(size));
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto [i, j] = pairs[k];
        results[i][j] = results[j][i] = pairResults[k];
    }

    nlohmann::json values = nlohmann::json::array();
    nlohmann::json pairCounts = nlohmann::json::array();
    for (const auto& row : results) {
        nlohmann::json valueRow = nlohmann::json::array();
        nlohmann::json countRow = nlohmann::json::array();
        for (const PairResult& pair : row) {
            valueRow.push_back(pair.coefficient ? DatasetColumnProfiler::statistic(*pair.coefficient)
                                                : nlohmann::json());
            countRow.push_back(pair.count);
        }
        values.push_back(std::move(valueRow));
        pairCounts.push_back(std::move(countRow));
    }
    return {{"labels", std::move(labels)}, {"values", std::move(values)}, {"pairCounts", std::move(pairCounts)}};
}

} // namespace quillbrae
