#include "Analysis/DatasetCorrelations.h"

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
    const auto& rows = dataset.rows();
    NumberColumn result{std::vector<double>(rows.size(), 0.0), std::vector<std::uint8_t>(rows.size(), 0)};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (row % kCancellationInterval == 0)
            throwIfCancelled(stopToken);
        const TabularValue& cell = rows[row][column];
        if (cell.kind() == TabularValue::Kind::integer) {
            result.values[row] = static_cast<double>(cell.integerValue());
            result.present[row] = 1;
        } else if (cell.kind() == TabularValue::Kind::double_) {
            result.values[row] = cell.doubleValue();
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

// Sums of the paired rows of one block, run in `Number`: the values, and once the means are known
// the products of the deviations from them.
template <typename Number>
struct BlockSums {
    Number x = 0;
    Number y = 0;
    Number xy = 0;
    Number xx = 0;
    Number yy = 0;

    bool finite() const
    {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(xy) && std::isfinite(xx) && std::isfinite(yy);
    }
};

// Sums run in doubles within a block of 256 rows and the block sums are added in extended
// precision: close to extended precision throughout at a fraction of its cost. A block whose
// double sums overflow is summed again in extended precision, so no sum overflows.
enum class Pass { values, deviations };

template <Pass pass, typename Number>
BlockSums<Number> blockSums(const NumberColumn& x, const NumberColumn& y, std::size_t begin, std::size_t end,
                            long double meanX, long double meanY)
{
    const Number centreX = static_cast<Number>(meanX);
    const Number centreY = static_cast<Number>(meanY);
    BlockSums<Number> sums;
    for (std::size_t row = begin; row < end; ++row) {
        if ((x.present[row] & y.present[row]) == 0)
            continue;
        const Number valueX = x.values[row];
        const Number valueY = y.values[row];
        if constexpr (pass == Pass::values) {
            sums.x += valueX;
            sums.y += valueY;
            continue;
        }
        const Number deviationX = valueX - centreX;
        const Number deviationY = valueY - centreY;
        sums.xy += deviationX * deviationY;
        sums.xx += deviationX * deviationX;
        sums.yy += deviationY * deviationY;
    }
    return sums;
}

template <Pass pass>
void addBlock(BlockSums<long double>& total, const NumberColumn& x, const NumberColumn& y, std::size_t begin,
              std::size_t end, long double meanX = 0, long double meanY = 0)
{
    const BlockSums<double> fast = blockSums<pass, double>(x, y, begin, end, meanX, meanY);
    const BlockSums<long double> block = fast.finite()
        ? BlockSums<long double>{fast.x, fast.y, fast.xy, fast.xx, fast.yy}
        : blockSums<pass, long double>(x, y, begin, end, meanX, meanY);
    total.x += block.x;
    total.y += block.y;
    total.xy += block.xy;
    total.xx += block.xx;
    total.yy += block.yy;
}

PairResult pearson(const NumberColumn& x, const NumberColumn& y, const std::stop_token& stopToken)
{
    PairResult result;
    const std::size_t rowCount = x.values.size();
    // First pass: the count, the sums for the means, and whether either side is constant.
    BlockSums<long double> first;
    double minimumX = std::numeric_limits<double>::infinity();
    double maximumX = -minimumX;
    double minimumY = minimumX;
    double maximumY = maximumX;
    forEachBlock(rowCount, stopToken, [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; ++row) {
            if ((x.present[row] & y.present[row]) == 0)
                continue;
            ++result.count;
            minimumX = std::min(minimumX, x.values[row]);
            maximumX = std::max(maximumX, x.values[row]);
            minimumY = std::min(minimumY, y.values[row]);
            maximumY = std::max(maximumY, y.values[row]);
        }
        addBlock<Pass::values>(first, x, y, begin, end);
    });
    // A constant side has no spread, whatever rounding would make of its deviations.
    if (result.count < 2 || minimumX == maximumX || minimumY == maximumY)
        return result;

    // Second pass: the products of the deviations from the means.
    const long double n = static_cast<long double>(result.count);
    BlockSums<long double> second;
    forEachBlock(rowCount, stopToken, [&](std::size_t begin, std::size_t end) {
        addBlock<Pass::deviations>(second, x, y, begin, end, first.x / n, first.y / n);
    });
    if (second.xx > 0 && second.yy > 0)
        result.coefficient = static_cast<double>(second.xy / (std::sqrt(second.xx) * std::sqrt(second.yy)));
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
        numericColumns, ConcurrencyLimit::forCPUWork(),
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
        pairs, ConcurrencyLimit::forCPUWork(),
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
