#include "Analysis/DatasetColumnProfiler.h"

#include "Analysis/CompensatedSum.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/InternetDateTime.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"
#include "Tabular/TabularDataset.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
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
    const TabularColumnCells& cells = dataset.cells(column);
    for (std::size_t row = 0; row < cells.size(); ++row) {
        checkCancellation(row, stopToken);
        if (cells.kind(row) == TabularValue::Kind::integer) {
            result.sum.add(static_cast<double>(cells.integerValue(row)));
            ++result.count;
        } else if (cells.kind(row) == TabularValue::Kind::double_) {
            result.sum.add(cells.doubleValue(row));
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
    const TabularColumnCells& cells = dataset.cells(column);
    // Counted first, so that a column of millions of numbers is held once rather than grown by
    // doubling on several threads at a time.
    std::size_t integerCount = 0;
    std::size_t doubleCount = 0;
    for (std::size_t row = 0; row < cells.size(); ++row) {
        integerCount += cells.kind(row) == TabularValue::Kind::integer ? 1 : 0;
        doubleCount += cells.kind(row) == TabularValue::Kind::double_ ? 1 : 0;
    }
    std::vector<std::int64_t> integers;
    std::vector<double> doubles;
    integers.reserve(integerCount);
    doubles.reserve(doubleCount);
    for (std::size_t row = 0; row < cells.size(); ++row) {
        checkCancellation(row, stopToken);
        if (cells.kind(row) == TabularValue::Kind::integer)
            integers.push_back(cells.integerValue(row));
        else if (cells.kind(row) == TabularValue::Kind::double_)
            doubles.push_back(cells.doubleValue(row));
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
    integers = {};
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

// The values of a string column are grouped first by their exact bytes (cheap, and each spelling is
// measured and parsed once) and then by canonical equivalence, which is string equality here.
template <typename Index>
struct Spelling {
    Index firstRow;
    Index count;
};

// The distinct spellings of a string column in order of first appearance. The table holds a 32-bit
// hash and a position per spelling, so a column of a million different texts costs a few tens of
// megabytes rather than a node per text. `Index` is wide enough for every row number.
template <typename Index>
std::vector<Spelling<Index>> countSpellings(const TabularColumnCells& cells, const std::stop_token& stopToken)
{
    struct Slot {
        std::uint32_t hash = 0;
        Index spelling = 0; // position + 1; 0 for an empty slot
    };
    std::vector<Spelling<Index>> spellings;
    std::vector<Slot> slots(1024);
    const auto hashOf = [](std::string_view text) {
        const std::size_t hash = std::hash<std::string_view>{}(text);
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    };
    const auto place = [](std::vector<Slot>& table, Slot slot) {
        const std::size_t mask = table.size() - 1;
        std::size_t position = slot.hash & mask;
        while (table[position].spelling != 0)
            position = (position + 1) & mask;
        table[position] = slot;
    };
    for (std::size_t row = 0; row < cells.size(); ++row) {
        checkCancellation(row, stopToken);
        if (cells.kind(row) != TabularValue::Kind::string)
            continue;
        const std::string_view text = cells.stringValue(row);
        const std::uint32_t hash = hashOf(text);
        const std::size_t mask = slots.size() - 1;
        std::size_t position = hash & mask;
        for (;; position = (position + 1) & mask) {
            const Slot slot = slots[position];
            if (slot.spelling == 0)
                break;
            if (slot.hash == hash && cells.stringValue(spellings[slot.spelling - 1].firstRow) == text)
                break;
        }
        if (slots[position].spelling != 0) {
            ++spellings[slots[position].spelling - 1].count;
            continue;
        }
        spellings.push_back({static_cast<Index>(row), 1});
        slots[position] = {hash, static_cast<Index>(spellings.size())};
        // At most three quarters full, so a probe ends soon.
        if (spellings.size() * 4 > slots.size() * 3) {
            std::vector<Slot> larger(slots.size() * 2);
            for (const Slot& slot : slots)
                if (slot.spelling != 0)
                    place(larger, slot);
            slots = std::move(larger);
        }
    }
    return spellings;
}

struct TextCells {
    std::size_t valueCount = 0;
    std::size_t totalLength = 0; // in graphemes
    std::size_t distinct = 0;
    std::vector<std::pair<std::string_view, std::size_t>> topValues; // spelling and count
    std::optional<std::pair<std::chrono::sys_seconds, std::chrono::sys_seconds>> temporalRange;
};

// What one run of spellings tells: their values and length, the canonical forms of those whose
// bytes are not their NFC form, and whether every one is a date-time (looked at until one is not).
template <typename Index>
struct SpellingRun {
    std::size_t valueCount = 0;
    std::size_t totalLength = 0;
    std::vector<std::pair<std::size_t, std::string>> normalizedKeys; // by position among the spellings
    bool allDates = true;
    std::chrono::sys_seconds first = std::chrono::sys_seconds::max();
    std::chrono::sys_seconds last = std::chrono::sys_seconds::min();
};

constexpr std::size_t kSpellingsPerRun = 8192;

template <typename Index>
SpellingRun<Index> examineSpellings(const TabularColumnCells& cells, const std::vector<Spelling<Index>>& spellings,
                                    std::size_t begin, std::size_t end, const std::stop_token& stopToken)
{
    SpellingRun<Index> run;
    for (std::size_t index = begin; index < end; ++index) {
        checkCancellation(index - begin, stopToken);
        const std::string_view spelling = cells.stringValue(spellings[index].firstRow);
        const auto count = static_cast<std::size_t>(spellings[index].count);
        run.valueCount += count;
        run.totalLength += graphemeCount(spelling) * count;
        if (!isAllASCII(spelling)) {
            std::string normalized = normalizedNFC(spelling);
            if (normalized != spelling)
                run.normalizedKeys.emplace_back(index, std::move(normalized));
        }
        if (run.allDates) {
            const auto moment = parseInternetDateTime(spelling);
            run.allDates = moment.has_value();
            if (moment) {
                run.first = std::min(run.first, *moment);
                run.last = std::max(run.last, *moment);
            }
        }
    }
    return run;
}

// The groups' positions among `count` groups ordered by count, most first, then by key, cut to
// the first twenty.
template <typename CountOf, typename KeyOf>
std::vector<std::size_t> topGroups(std::size_t count, CountOf countOf, KeyOf keyOf)
{
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    const std::size_t kept = std::min(count, kTopValueCount);
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                      [&](std::size_t lhs, std::size_t rhs) {
                          return countOf(lhs) != countOf(rhs) ? countOf(lhs) > countOf(rhs) : keyOf(lhs) < keyOf(rhs);
                      });
    order.resize(kept);
    return order;
}

template <typename Index>
TextCells textCells(const TabularColumnCells& cells, const std::stop_token& stopToken)
{
    const std::vector<Spelling<Index>> spellings = countSpellings<Index>(cells, stopToken);
    std::vector<std::size_t> runStarts;
    for (std::size_t begin = 0; begin < spellings.size(); begin += kSpellingsPerRun)
        runStarts.push_back(begin);
    // Measuring and normalising a text is the costly part of a column of many different texts, so
    // the runs of spellings are looked at in parallel.
    const std::vector<SpellingRun<Index>> runs = throwingConcurrentMap(
        runStarts, ConcurrencyLimit::forCPUWork(),
        [&](std::size_t begin, const std::stop_token& runToken) {
            return examineSpellings(cells, spellings, begin, std::min(spellings.size(), begin + kSpellingsPerRun),
                                    runToken);
        },
        stopToken);

    TextCells result;
    bool allDates = !spellings.empty();
    std::chrono::sys_seconds first = std::chrono::sys_seconds::max();
    std::chrono::sys_seconds last = std::chrono::sys_seconds::min();
    std::vector<std::pair<std::size_t, std::string>> normalizedKeys;
    for (const SpellingRun<Index>& run : runs) {
        result.valueCount += run.valueCount;
        result.totalLength += run.totalLength;
        allDates = allDates && run.allDates;
        first = std::min(first, run.first);
        last = std::max(last, run.last);
        normalizedKeys.insert(normalizedKeys.end(), run.normalizedKeys.begin(), run.normalizedKeys.end());
    }
    if (allDates)
        result.temporalRange = std::pair{first, last};
    const auto spellingText = [&](std::size_t index) { return cells.stringValue(spellings[index].firstRow); };

    if (normalizedKeys.empty()) {
        // Every spelling is its own canonical form: the spellings are the groups.
        result.distinct = spellings.size();
        const auto countOf = [&](std::size_t index) { return spellings[index].count; };
        for (const std::size_t index : topGroups(spellings.size(), countOf, spellingText))
            result.topValues.emplace_back(spellingText(index), static_cast<std::size_t>(spellings[index].count));
        return result;
    }

    // Spellings in order of first appearance: the first of a group is the one written out.
    struct Group {
        std::string_view key; // NFC form: equality and order
        std::string_view spelling;
        std::size_t count = 0;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string_view, std::size_t> groupIndex;
    std::size_t nextNormalized = 0;
    for (std::size_t index = 0; index < spellings.size(); ++index) {
        const std::string_view spelling = spellingText(index);
        std::string_view key = spelling;
        if (nextNormalized < normalizedKeys.size() && normalizedKeys[nextNormalized].first == index)
            key = normalizedKeys[nextNormalized++].second;
        const auto [position, inserted] = groupIndex.try_emplace(key, groups.size());
        if (inserted)
            groups.push_back({key, spelling, 0});
        groups[position->second].count += spellings[index].count;
    }
    result.distinct = groups.size();
    const auto countOf = [&](std::size_t index) { return groups[index].count; };
    const auto keyOf = [&](std::size_t index) { return groups[index].key; };
    for (const std::size_t index : topGroups(groups.size(), countOf, keyOf))
        result.topValues.emplace_back(groups[index].spelling, groups[index].count);
    return result;
}

TalvikColumnKind textKind(std::size_t valueCount, std::size_t distinct)
{
    const bool text =
        valueCount < kSmallColumnValues ? distinct > kSmallColumnDistinctLimit : distinct > valueCount / 2;
    return text ? TalvikColumnKind::text : TalvikColumnKind::categorical;
}

nlohmann::json topValuesObject(const std::vector<std::pair<std::string_view, std::size_t>>& topValues)
{
    nlohmann::json values = nlohmann::json::array();
    for (const auto& [spelling, count] : topValues)
        values.push_back({{"value", spelling}, {"count", count}});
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
    const TabularColumnCells& cells = dataset.cells(column);
    const std::size_t count = cells.size();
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
            if (cells.kind(row) == TabularValue::Kind::boolean) {
                ++nonNull;
                seen[cells.booleanValue(row) ? 1 : 0] = true;
            }
        }
        result.kind = TalvikColumnKind::boolean;
        distinct = std::size_t{seen[0]} + std::size_t{seen[1]};
        break;
    }
    case TabularType::string: {
        // Row numbers fit 32 bits in any table this process can hold, which halves the table.
        const TextCells texts = count <= std::numeric_limits<std::uint32_t>::max()
            ? textCells<std::uint32_t>(cells, stopToken)
            : textCells<std::uint64_t>(cells, stopToken);
        nonNull = texts.valueCount;
        distinct = texts.distinct;
        result.kind = textKind(nonNull, distinct);
        stats["averageLength"] =
            statistic(nonNull == 0 ? 0.0 : static_cast<double>(texts.totalLength) / static_cast<double>(nonNull));
        details["topValues"] = topValuesObject(texts.topValues);
        if (texts.temporalRange)
            details["temporalRange"] = {{"first", formatInternetDateTime(texts.temporalRange->first)},
                                        {"last", formatInternetDateTime(texts.temporalRange->second)}};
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
