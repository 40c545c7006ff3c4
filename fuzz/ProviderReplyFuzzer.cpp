// The replies of the language-model providers and of local model servers, read by the real
// clients. The first byte picks the exchange; the rest is the reply body.
#include "FuzzInput.h"
#include "Platform/AcademicClientError.h"
#include "Providers/AnthropicClient.h"
#include "Providers/GeminiClient.h"
#include "Providers/LocalModelScout.h"
#include "Providers/OpenAIClient.h"
#include "Providers/OpenAICompatibleClient.h"

namespace {

using namespace quillbrae;

const std::vector<LLMExtractionInput>& documents()
{
    static const std::vector<LLMExtractionInput> inputs{LLMExtractionInput::fromText(
        "document-1", "paper.pdf", "com.adobe.pdf", "Embedded Title", std::nullopt, CorvaneIdentifiers{},
        "The text of the paper.")};
    return inputs;
}

void extractWith(const CitationLLMProviding& provider)
{
    provider.extract(documents(), "model-1", "key-1", {});
}

void discoverWith(const std::shared_ptr<const HTTPFetching>& fetcher, LocalModelScout::Probe::Shape shape)
{
    const LocalModelScout::Probe probe{DiscoveredLocalModel::LocalServerKind::ollama, "http://127.0.0.1:11434/api/tags",
                                       "http://127.0.0.1:11434/v1", shape};
    LocalModelScout(fetcher, {probe}).discover({});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    const auto fetcher = std::make_shared<const fuzz::InputReplyFetcher>(selected->rest);
    try {
        switch (selected->selector % 8) {
        case 0:
            extractWith(AnthropicClient(fetcher));
            break;
        case 1:
            extractWith(OpenAIClient(fetcher));
            break;
        case 2:
            extractWith(GeminiClient(fetcher));
            break;
        case 3:
            extractWith(OpenAICompatibleClient(fetcher, "http://127.0.0.1:11434/v1"));
            break;
        case 4:
            GeminiClient(fetcher).validateKey("key-1", "model-1", {});
            break;
        case 5:
            OpenAICompatibleClient(fetcher, "http://127.0.0.1:11434/v1").validateKey("", "model-1", {});
            break;
        case 6:
            discoverWith(fetcher, LocalModelScout::Probe::Shape::ollamaTags);
            break;
        case 7:
            discoverWith(fetcher, LocalModelScout::Probe::Shape::openAIList);
            break;
        }
    } catch (const AcademicClientError&) {
    }
    return 0;
}
