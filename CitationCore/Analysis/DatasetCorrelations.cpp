#include "Analysis/DatasetCorrelations.h"

#include "Analysis/DatasetColumnProfiler.h"
#include "Platform/Cancellation.h"
#include "Tabular/TabularDataset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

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

// Visits the rows where both columns hold numbers, in row order, checking for cancellation at
// every 256th row.
template <typename Visit>
void forEachPair(const NumberColumn& x, const NumberColumn& y, const std::stop_token& stopToken, Visit visit)
{
    const std::size_t rowCount = x.values.size();
    for (std::size_t start = 0; start < rowCount; start += kCancellationInterval) {
        throwIfCancelled(stopToken);
        const std::size_t end = std::min(rowCount, start + kCancellationInterval);
        for (std::size_t row = start; row < end; ++row)
            if (x.present[row] & y.present[row])
                visit(x.values[row], y.values[row]);
    }
}

PairResult pearson(const NumberColumn& x, const NumberColumn& y, const std::stop_token& stopToken)
{
    PairResult result;
    long double sumX = 0;
    long double sumY = 0;
    std::optional<double> firstX;
    std::optional<double> firstY;
    bool constantX = true;
    bool constantY = true;
    forEachPair(x, y, stopToken, [&](double valueX, double valueY) {
        ++result.count;
        sumX += valueX;
        sumY += valueY;
        if (!firstX) {
            firstX = valueX;
            firstY = valueY;
        }
        constantX = constantX && valueX == *firstX;
        constantY = constantY && valueY == *firstY;
    });
    // A constant side has no spread, whatever rounding would make of its deviations.
    if (result.count < 2 || constantX || constantY)
        return result;
    const long double n = static_cast<long double>(result.count);
    const long double meanX = sumX / n;
    const long double meanY = sumY / n;
    long double covariance = 0;
    long double squaresX = 0;
    long double squaresY = 0;
    forEachPair(x, y, stopToken, [&](double valueX, double valueY) {
        const long double deviationX = valueX - meanX;
        const long double deviationY = valueY - meanY;
        covariance += deviationX * deviationY;
        squaresX += deviationX * deviationX;
        squaresY += deviationY * deviationY;
    });
    if (squaresX > 0 && squaresY > 0)
        result.coefficient = static_cast<double>(covariance / (std::sqrt(squaresX) * std::sqrt(squaresY)));
    return result;
}

} // namespace

nlohmann::json DatasetCorrelations::correlations(const TabularDataset& dataset,
                                                 const std::vector<std::size_t>& numericColumns,
                                                 const std::stop_token& stopToken)
{
    std::vector<NumberColumn> columns;
    columns.reserve(numericColumns.size());
    nlohmann::json labels = nlohmann::json::array();
    for (const std::size_t column : numericColumns) {
        columns.push_back(numberColumn(dataset, column, stopToken));
        labels.push_back(dataset.columns()[column].name);
    }

    // The coefficient and the count of (i, j) equal those of (j, i): the same pairs are added in
    // the same order, and the products commute. So each unordered pair is computed once.
    const std::size_t size = columns.size();
    std::vector<std::vector<PairResult>> results(size, std::vector<PairResult>(size));
    for (std::size_t i = 0; i < size; ++i) {
        throwIfCancelled(stopToken);
        for (std::size_t j = i; j < size; ++j) {
            results[i][j] = pearson(columns[i], columns[j], stopToken);
            results[j][i] = results[i][j];
        }
    }

    nlohmann::json values = nlohmann::json::array();
    nlohmann::json pairCounts = nlohmann::json::array();
    for (const auto& row : results) {
        nlohmann::json valueRow = nlohmann::json::array();
        nlohmann::json countRow = nlohmann::json::array();
        for (const PairResult& pair : row) {
            valueRow.push_back(pair.coefficient ? DatasetColumnProfiler::statistic(*pair.coefficient) : nlohmann::json());
            countRow.push_back(pair.count);
        }
        values.push_back(std::move(valueRow));
        pairCounts.push_back(std::move(countRow));
    }
    return {{"labels", std::move(labels)}, {"values", std::move(values)}, {"pairCounts", std::move(pairCounts)}};
}

} // namespace quillbrae
