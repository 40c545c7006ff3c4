#include "Platform/Cancellation.h"

#include <benchmark/benchmark.h>

namespace {

// Long loops check their stop token on every item; this keeps that check cheap enough to do so.
void BM_ThrowIfCancelled(benchmark::State& state)
{
    std::stop_source source;
    const std::stop_token token = source.get_token();
    for (auto _ : state)
        quillbrae::throwIfCancelled(token);
}
BENCHMARK(BM_ThrowIfCancelled);

} // namespace
