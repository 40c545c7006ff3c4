#include "Analysis/DatasetColumnProfiler.h"

#include "Analysis/CompensatedSum.h"
#include "Platform/Cancellation.h"
#include "Platform/InternetDateTime.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"
#include "Tabular/TabularDataset.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

constexpr std::size_t kCancellationInterval = 256;
constexpr std::size_t kTopValueCount = 20;

// Below this many values a string column is text once it has more than 20 distinct ones; from it
// on, once more than half of its values are distinct.
constexpr std::size_t kSmallColumnValues = 40;
constexpr std::size_t kSmallColumnDistinctLimit = 20;

void checkCancellation(std::size_t row, const std::stop_token& stopToken)
{
    if (row % kCancellationInterval == 0)
        throwIfCancelled(stopToken);
}

// The compensated sum of a numeric column's numbers (integers as doubles, nulls skipped) and how
// many there are.
struct NumericSum {
    CompensatedSum<long double> sum;
    std::size_t count = 0;
};

NumericSum numericSum(const TabularDataset& dataset, std::size_t column, const std::stop_token& stopToken)
{
    NumericSum result;
    const auto& rows = dataset.rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        checkCancellation(row, stopToken);
        const TabularValue& cell = rows[row][column];
        if (cell.kind() == TabularValue::Kind::integer) {
            result.sum.add(static_cast<double>(cell.integerValue()));
            ++result.count;
        } else if (cell.kind() == TabularValue::Kind::double_) {
            result.sum.add(cell.doubleValue());
            ++result.count;
        }
    }
    return result;
}

// The numbers of a numeric column in ascending order, with the count of distinct cells: an integer
// 1 and a double 1.0 are two values, and two doubles are one value exactly when their shortest
// texts are equal, that is when their bits are (so -0.0 and 0.0 differ; NaN cannot occur).
struct SortedNumbers {
    std::vector<double> values;
    std::size_t distinct = 0;
};

SortedNumbers sortedNumbers(const TabularDataset& dataset, std::size_t column, const std::stop_token& stopToken)
{
    std::vector<std::int64_t> integers;
    std::vector<double> doubles;
    const auto& rows = dataset.rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        checkCancellation(row, stopToken);
        const TabularValue& cell = rows[row][column];
        if (cell.kind() == TabularValue::Kind::integer)
            integers.push_back(cell.integerValue());
        else if (cell.kind() == TabularValue::Kind::double_)
            doubles.push_back(cell.doubleValue());
    }
    // Integers are sorted as integers, exactly; converting them keeps the order.
    std::sort(integers.begin(), integers.end());
    std::sort(doubles.begin(), doubles.end());
    SortedNumbers sorted;
    for (std::size_t index = 0; index < integers.size(); ++index)
        if (index == 0 || integers[index] != integers[index - 1])
            ++sorted.distinct;
    bool negativeZero = false;
    bool positiveZero = false;
    for (std::size_t index = 0; index < doubles.size(); ++index) {
        if (index == 0 || doubles[index] != doubles[index - 1])
            ++sorted.distinct;
        if (doubles[index] == 0)
            (std::signbit(doubles[index]) ? negativeZero : positiveZero) = true;
    }
    if (negativeZero && positiveZero) // equal in the order, different texts
        ++sorted.distinct;

    std::vector<double> converted(integers.begin(), integers.end());
    if (doubles.empty()) {
        sorted.values = std::move(converted);
    } else if (converted.empty()) {
        sorted.values = std::move(doubles);
    } else {
        sorted.values.resize(converted.size() + doubles.size());
        std::merge(converted.begin(), converted.end(), doubles.begin(), doubles.end(), sorted.values.begin());
    }
    return sorted;
}

// `values` in ascending order. Every sum is compensated, so the mean and the deviation hold to the
// last digit also for values far from zero that differ only a little.
nlohmann::json numericStatistics(const std::vector<double>& values)
{
    if (values.empty())
        return nlohmann::json::object();
    const std::size_t n = values.size();
    const auto count = static_cast<long double>(n);
    const double minimum = values.front();
    const double maximum = values.back();
    CompensatedSum<long double> sum;
    for (const double value : values)
        sum.add(value);
    // The mean lies between the extremes; clamping keeps rounding from leaving them, so a constant
    // column has exactly its value as mean and a deviation of exactly 0.
    const double mean = std::clamp(static_cast<double>(sum.value() / count), minimum, maximum);
    double median = values[n / 2];
    if (n % 2 == 0) {
        median = (values[n / 2 - 1] + values[n / 2]) * 0.5;
        if (!std::isfinite(median)) // the sum of two large values overflowed; their halves do not
            median = values[n / 2 - 1] * 0.5 + values[n / 2] * 0.5;
    }
    // Deviations are taken from the mean as written, which is the exact mean rounded; the sum of the
    // deviations measures that rounding and takes its share out of the squares (the corrected
    // two-pass formula). Extended precision holds the squares of the largest doubles.
    CompensatedSum<long double> deviations;
    CompensatedSum<long double> squares;
    for (const double value : values) {
        const long double deviation = static_cast<long double>(value) - mean;
        deviations.add(deviation);
        squares.add(deviation * deviation);
    }
    const long double offset = deviations.value();
    const long double variance = std::max(0.0L, (squares.value() - offset * offset / count) / count);
    const double standardDeviation = static_cast<double>(std::sqrt(variance));
    return {
        {"mean", DatasetColumnProfiler::statistic(mean)},
        {"min", DatasetColumnProfiler::statistic(minimum)},
        {"max", DatasetColumnProfiler::statistic(maximum)},
        {"median", DatasetColumnProfiler::statistic(median)},
        {"standardDeviation", DatasetColumnProfiler::statistic(standardDeviation)},
    };
}

// The values of a string column, grouped first by their exact bytes (cheap, and each spelling is
// measured and parsed once) and then by canonical equivalence, which is string equality here.
struct TextGroup {
    std::string_view key; // NFC form: equality and order
    std::string_view spelling; // the first spelling met in row order, the one written out
    std::size_t firstRow = 0;
    std::size_t count = 0;
};

struct TextCells {
    std::deque<std::string> normalizedKeys; // the NFC forms that differ from their spelling
    std::size_t valueCount = 0;
    std::size_t totalLength = 0; // in graphemes
    std::vector<TextGroup> groups;
    std::optional<std::pair<std::chrono::sys_seconds, std::chrono::sys_seconds>> temporalRange;
};

TextCells textCells(const TabularDataset& dataset, std::size_t column, const std::stop_token& stopToken)
{
    struct Spelling {
        std::size_t firstRow;
        std::size_t count;
    };
    std::unordered_map<std::string_view, Spelling> spellings;
    const auto& rows = dataset.rows();
    spellings.reserve(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        checkCancellation(row, stopToken);
        const TabularValue& cell = rows[row][column];
        if (cell.kind() != TabularValue::Kind::string)
            continue;
        ++spellings.try_emplace(cell.stringValue(), Spelling{row, 0}).first->second.count;
    }

    TextCells cells;
    std::unordered_map<std::string_view, std::size_t> groupIndex;
    groupIndex.reserve(spellings.size());
    cells.groups.reserve(spellings.size());
    bool allDates = !spellings.empty();
    std::chrono::sys_seconds first = std::chrono::sys_seconds::max();
    std::chrono::sys_seconds last = std::chrono::sys_seconds::min();
    for (const auto& [spelling, seen] : spellings) {
        cells.valueCount += seen.count;
        cells.totalLength += graphemeCount(spelling) * seen.count;
        std::string normalized = normalizedNFC(spelling);
        const std::string_view key = normalized == spelling
            ? spelling
            : std::string_view(cells.normalizedKeys.emplace_back(std::move(normalized)));
        const auto [position, inserted] = groupIndex.try_emplace(key, cells.groups.size());
        if (inserted)
            cells.groups.push_back({key, spelling, seen.firstRow, 0});
        TextGroup& group = cells.groups[position->second];
        group.count += seen.count;
        if (seen.firstRow < group.firstRow) {
            group.firstRow = seen.firstRow;
            group.spelling = spelling;
        }
        if (allDates) {
            const auto moment = parseInternetDateTime(spelling);
            allDates = moment.has_value();
            if (moment) {
                first = std::min(first, *moment);
                last = std::max(last, *moment);
            }
        }
    }
    if (allDates)
        cells.temporalRange = std::pair{first, last};
    return cells;
}

TalvikColumnKind textKind(std::size_t valueCount, std::size_t distinct)
{
    const bool text =
        valueCount < kSmallColumnValues ? distinct > kSmallColumnDistinctLimit : distinct > valueCount / 2;
    return text ? TalvikColumnKind::text : TalvikColumnKind::categorical;
}

nlohmann::json topValues(std::vector<TextGroup> groups)
{
    const std::size_t kept = std::min(groups.size(), kTopValueCount);
    std::partial_sort(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(kept), groups.end(),
                      [](const TextGroup& lhs, const TextGroup& rhs) {
                          return lhs.count != rhs.count ? lhs.count > rhs.count : lhs.key < rhs.key;
                      });
    nlohmann::json values = nlohmann::json::array();
    for (std::size_t index = 0; index < kept; ++index)
        values.push_back({{"value", groups[index].spelling}, {"count", groups[index].count}});
    return values;
}

} // namespace

nlohmann::json DatasetColumnProfiler::statistic(double value)
{
    return std::isfinite(value) ? jsonNumber(value) : nlohmann::json(value);
}

DatasetColumnProfile DatasetColumnProfiler::profile(const TabularDataset& dataset, std::size_t column,
                                                    const std::stop_token& stopToken)
{
    const auto& rows = dataset.rows();
    const std::size_t count = rows.size();
    std::size_t nonNull = 0;
    std::size_t distinct = 0;
    DatasetColumnProfile result;
    nlohmann::json stats = nlohmann::json::object();
    nlohmann::json details = nlohmann::json::object();

    switch (dataset.columns()[column].type) {
    case TabularType::integer:
    case TabularType::double_: {
        const SortedNumbers numbers = sortedNumbers(dataset, column, stopToken);
        result.kind = TalvikColumnKind::numeric;
        nonNull = numbers.values.size();
        distinct = numbers.distinct;
        stats = numericStatistics(numbers.values);
        break;
    }
    case TabularType::boolean: {
        bool seen[2] = {false, false};
        for (std::size_t row = 0; row < count; ++row) {
            checkCancellation(row, stopToken);
            const TabularValue& cell = rows[row][column];
            if (cell.kind() == TabularValue::Kind::boolean) {
                ++nonNull;
                seen[cell.booleanValue() ? 1 : 0] = true;
            }
        }
        result.kind = TalvikColumnKind::boolean;
        distinct = std::size_t{seen[0]} + std::size_t{seen[1]};
        break;
    }
    case TabularType::string: {
        TextCells cells = textCells(dataset, column, stopToken);
        nonNull = cells.valueCount;
        distinct = cells.groups.size();
        result.kind = textKind(nonNull, distinct);
        stats["averageLength"] =
            statistic(nonNull == 0 ? 0.0 : static_cast<double>(cells.totalLength) / static_cast<double>(nonNull));
        details["topValues"] = topValues(std::move(cells.groups));
        if (cells.temporalRange)
            details["temporalRange"] = {{"first", formatInternetDateTime(cells.temporalRange->first)},
                                        {"last", formatInternetDateTime(cells.temporalRange->second)}};
        break;
    }
    }

    const std::size_t nullCount = count - nonNull;
    result.object = {
        {"name", dataset.columns()[column].name},
        {"kind", rawValue(result.kind)},
        {"count", count},
        {"nullCount", nullCount},
        {"uniqueCount", distinct},
        {"nullRate", statistic(count == 0 ? 0.0 : static_cast<double>(nullCount) / static_cast<double>(count))},
        {"stats", std::move(stats)},
        {"details", std::move(details)},
        {"alerts", nlohmann::json::array()},
    };
    return result;
}

std::optional<double> DatasetColumnProfiler::meanDifference(const TabularDataset& left, std::size_t leftColumn,
                                                            const TabularDataset& right, std::size_t rightColumn,
                                                            const std::stop_token& stopToken)
{
    const NumericSum leftSum = numericSum(left, leftColumn, stopToken);
    const NumericSum rightSum = numericSum(right, rightColumn, stopToken);
    if (leftSum.count == 0 || rightSum.count == 0)
        return std::nullopt;
    return static_cast<double>(rightSum.sum.differenceOfQuotients(rightSum.count, leftSum.sum, leftSum.count));
}

} // namespace quillbrae
