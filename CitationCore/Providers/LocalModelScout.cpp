#include "Providers/LocalModelScout.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"
#include "Providers/LocalModelCapabilityInference.h"
#include "Providers/OllamaTagsResponse.h"
#include "Providers/OpenAIListResponse.h"

#include <algorithm>
#include <set>
#include <utility>

namespace quillbrae {
namespace {

using Kind = DiscoveredLocalModel::LocalServerKind;

std::vector<DiscoveredLocalModel> modelsFromTags(const OllamaTagsResponse& tags, const LocalModelScout::Probe& probe)
{
    std::vector<DiscoveredLocalModel> found;
    for (const auto& model : tags.models.value_or(std::vector<OllamaTagsResponse::Model>{})) {
        if (!model.name || model.name->empty())
            continue;
        std::vector<std::string> families;
        if (model.details && model.details->families)
            families = *model.details->families;
        found.emplace_back(*model.name, std::nullopt, probe.server, probe.baseURL, model.size,
                           LocalModelCapabilityInference::capabilities(*model.name, families));
    }
    return found;
}

std::vector<DiscoveredLocalModel> modelsFromList(const OpenAIListResponse& list, const LocalModelScout::Probe& probe)
{
    std::vector<DiscoveredLocalModel> found;
    for (const auto& entry : list.data.value_or(std::vector<OpenAIListResponse::Entry>{})) {
        if (!entry.id || entry.id->empty())
            continue;
        found.emplace_back(*entry.id, std::nullopt, probe.server, probe.baseURL, std::nullopt,
                           LocalModelCapabilityInference::capabilities(*entry.id));
    }
    return found;
}

} // namespace

const std::vector<LocalModelScout::Probe>& LocalModelScout::defaultProbes()
{
    static const std::vector<Probe> kProbes{
        {Kind::ollama, "http://127.0.0.1:11434/api/tags", "http://127.0.0.1:11434/v1", Probe::Shape::ollamaTags},
        {Kind::lmStudio, "http://127.0.0.1:1234/v1/models", "http://127.0.0.1:1234/v1", Probe::Shape::openAIList},
        {Kind::mlxServer, "http://127.0.0.1:8080/v1/models", "http://127.0.0.1:8080/v1", Probe::Shape::openAIList},
    };
    return kProbes;
}

LocalModelScout::LocalModelScout(std::shared_ptr<const HTTPFetching> fetcher, std::vector<Probe> probes, CatalogContact contact)
    : fetcher_(std::move(fetcher))
    , probes_(std::move(probes))
    , contact_(std::move(contact))
{
}

std::vector<DiscoveredLocalModel> LocalModelScout::discover(std::stop_token stopToken) const
{
    const int width = std::max<int>(static_cast<int>(probes_.size()), 1);
    const auto perProbe = concurrentMap(probes_, width, [&](const Probe& probe) { return models(probe, stopToken); });

    std::vector<DiscoveredLocalModel> merged;
    std::set<std::string> seenKeys;
    for (const auto& models : perProbe) {
        for (const auto& model : models) {
            if (seenKeys.insert(normalizedNFC(duplicateKey(model.id))).second)
                merged.push_back(model);
        }
    }
    return merged;
}

std::vector<DiscoveredLocalModel> LocalModelScout::models(const Probe& probe, std::stop_token stopToken) const
{
    HTTPRequest request(probe.endpoint);
    request.timeout = probeTimeout;
    request.setHeader("User-Agent", contact_.userAgent());
    std::string body;
    try {
        body = fetcher_->data(request, std::move(stopToken));
    } catch (const HTTPTransportError&) {
        return {}; // no server there, or it did not answer in time
    } catch (const AcademicClientError&) {
        return {};
    } catch (const CancellationError&) {
        return {};
    }
    try {
        const nlohmann::json reply = parseJSON(body);
        const JSONReader reader(reply);
        if (probe.shape == Probe::Shape::ollamaTags)
            return modelsFromTags(OllamaTagsResponse::fromJSON(reader), probe);
        return modelsFromList(OpenAIListResponse::fromJSON(reader), probe);
    } catch (const JSONReadError&) {
        return {}; // a server that speaks another format
    }
}

std::string LocalModelScout::duplicateKey(std::string_view id)
{
    static const TextPattern kFormatSuffix(R"([-._](?:\d+bit|gguf|ggml|mlx|fp16|bf16|f16|q\d[\w]*)$)");
    if (const auto slash = id.rfind('/'); slash != std::string_view::npos)
        id.remove_prefix(slash + 1);
    std::string key = lowercased(id);
    while (const auto suffix = kFormatSuffix.firstMatch(key))
        key.erase(suffix->whole().begin, suffix->whole().end - suffix->whole().begin);
    return key;
}

} // namespace quillbrae
