// Readers of outside input on text made to stall them, at growing sizes: the time of each must grow
// in proportion to the size (Google Benchmark fits the complexity and reports it as O(N)).

#include "Citation/HTMLMetadataExtractor.h"
#include "Platform/JSONReadError.h"
#include "Platform/JSONReader.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

using namespace quillbrae;

std::string repeated(std::string_view piece, std::size_t size, std::string_view opening = {})
{
    std::string text(opening);
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

void readJSON(benchmark::State& state, std::string_view opening, std::string_view piece)
{
    const std::string text = repeated(piece, static_cast<std::size_t>(state.range(0)), opening);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(parseJSON(text));
        } catch (const JSONReadError& error) {
            benchmark::DoNotOptimize(error.kind());
        }
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void readHTML(benchmark::State& state, std::string_view piece)
{
    const std::string page = repeated(piece, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLMetadataExtractor::parse(page));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Refused at the nesting bound, after a few hundred bytes.
void BM_JSONOpenings(benchmark::State& state)
{
    readJSON(state, "", "[");
}

// Refused once the values would take more memory than the text's size allows.
void BM_JSONZeros(benchmark::State& state)
{
    readJSON(state, "[", "0,");
}

// Read to the end, where the closing bracket is missing.
void BM_JSONRecords(benchmark::State& state)
{
    readJSON(state, "[", R"({"title":"A study of the many ways a parser can be led astray","year":2024},)");
}

void BM_HTMLUnclosedTitles(benchmark::State& state)
{
    readHTML(state, "<title>");
}

void BM_HTMLUnclosedMetaElements(benchmark::State& state)
{
    readHTML(state, "<meta ");
}

constexpr std::int64_t kSmallest = 1 << 20;
constexpr std::int64_t kLargest = 16 << 20;

BENCHMARK(BM_JSONOpenings)->RangeMultiplier(2)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_JSONZeros)->RangeMultiplier(2)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_JSONRecords)->RangeMultiplier(2)->Range(kSmallest, kLargest)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_HTMLUnclosedTitles)
    ->RangeMultiplier(2)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_HTMLUnclosedMetaElements)
    ->RangeMultiplier(2)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
