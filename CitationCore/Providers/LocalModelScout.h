#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Providers/DiscoveredLocalModel.h"

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Finds the models that local model servers on this computer serve right now: asks every probe at
// once, reads each server's list, and merges the lists without the same model twice. A server
// that is not running, slow, failing or unreadable contributes nothing; discovery never fails.
class LocalModelScout {
public:
    // One server to ask: where its model list is, in which format it answers, and what to stamp
    // on the models it lists.
    struct Probe {
        enum class Shape { ollamaTags, openAIList };

        DiscoveredLocalModel::LocalServerKind server;
        std::string endpoint; // asked with GET
        std::string baseURL; // the server's OpenAI-compatible base address
        Shape shape;
    };

    static constexpr std::chrono::milliseconds probeTimeout{3000};

    // Ollama on port 11434, LM Studio on port 1234 and an MLX server on port 8080, on the loopback
    // host, in this order.
    static const std::vector<Probe>& defaultProbes();

    LocalModelScout(std::shared_ptr<const HTTPFetching> fetcher, std::vector<Probe> probes,
                    CatalogContact contact = {});

    // The models of every probe, in probe order and each server's own order, without duplicates
    // (the first occurrence stays). Returns once every probe has answered or given up; a stop
    // request makes the probes still waiting give up at once.
    std::vector<DiscoveredLocalModel> discover(std::stop_token stopToken) const;

    // Two identifiers with the same key name one model: the part after the last "/", lower-cased,
    // with trailing format and quantisation suffixes ("-gguf", "-mlx", "-4bit", ".q4_k_m")
    // removed one at a time.
    static std::string duplicateKey(std::string_view id);

private:
    std::vector<DiscoveredLocalModel> models(const Probe& probe, std::stop_token stopToken) const;

    std::shared_ptr<const HTTPFetching> fetcher_;
    std::vector<Probe> probes_;
    CatalogContact contact_;
};

} // namespace quillbrae
