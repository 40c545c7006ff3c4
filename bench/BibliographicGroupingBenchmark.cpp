// Bibliographic grouping of 50,000 citations (target: under 1 s): titles drawn from a word pool,
// 300 family names, 35 years, a DOI on half of them, an arXiv identifier or an ISBN on a few, and
// one in twenty a near copy of another.
#include "Inventory/BibliographicDuplicateGrouper.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCitations = 50'000;

std::vector<quillbrae::BibliographicItem> citations()
{
    static constexpr std::array kWords{"learning", "deep",     "networks",    "graph",     "theory",    "protein",
                                       "folding",  "quantum",  "measurement", "climate",   "model",     "ocean",
                                       "survey",   "analysis", "robust",      "inference", "bayesian",  "causal",
                                       "language", "vision",   "cells",       "memory",    "evolution", "markets",
                                       "policy",   "energy",   "optimal",     "control"};
    std::mt19937 random(20261213);
    const auto pick = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    std::vector<quillbrae::BibliographicItem> items;
    items.reserve(kCitations);
    for (int i = 0; i < kCitations; ++i) {
        quillbrae::BibliographicItem item{quillbrae::UUID::random(), {}, {}, {}, {}, {}, {}};
        if (i % 20 == 19) {
            // A near copy: same author and year, one more word in the title.
            const auto& original = items[static_cast<std::size_t>(pick(i))];
            item.title = *original.title + " " + kWords[static_cast<std::size_t>(pick(kWords.size()))];
            item.firstAuthorFamily = original.firstAuthorFamily;
            item.year = original.year;
        } else {
            std::string title;
            for (int w = 0, count = 6 + pick(6); w < count; ++w)
                title += std::string(w ? " " : "") + kWords[static_cast<std::size_t>(pick(kWords.size()))];
            item.title = title;
            item.firstAuthorFamily = "Author" + std::to_string(pick(300));
            item.year = 1990 + pick(35);
        }
        if (pick(2) == 0)
            item.doi = "10.1000/" + std::to_string(pick(kCitations * 2));
        if (pick(10) == 0)
            item.arxiv = "2401." + std::to_string(10000 + pick(kCitations));
        if (pick(20) == 0)
            item.isbn = "978" + std::to_string(1000000000 + pick(kCitations));
        items.push_back(std::move(item));
    }
    return items;
}

void BM_BibliographicGrouping50000(benchmark::State& state)
{
    const auto items = citations();
    std::size_t groups = 0;
    for (auto _ : state)
        groups = quillbrae::BibliographicDuplicateGrouper::group(items).size();
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_BibliographicGrouping50000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
