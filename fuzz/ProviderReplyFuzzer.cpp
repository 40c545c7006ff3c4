// The replies of the language-model providers and of local model servers, read by the real
// clients. The first byte picks the exchange; the rest is the reply body.
#include "FuzzInput.h"
#include "Platform/AcademicClientError.h"
#include "Providers/AnthropicClient.h"
#include "Providers/GeminiClient.h"
#include "Providers/LocalModelScout.h"
#include "Providers/OllamaManager.h"
#include "Providers/OllamaManagerError.h"
#include "Providers/OpenAIClient.h"
#include "Providers/OpenAICompatibleClient.h"
#include "Synthesis/OpenAICompatibleSynthesisClient.h"
#include "Synthesis/SynthesisTransportError.h"
#include "Synthesis/SynthesisValidationError.h"

namespace {

using namespace quillbrae;

// The model server's root address; the tags probe and the pull and load calls build their paths on
// it.
constexpr std::string_view kLocalServer = "http://127.0.0.1:11434";
// The same server under its "/v1" prefix, the base that the OpenAI-compatible clients, the
// discovery probe and the synthesis client are given.
constexpr std::string_view kLocalBaseURL = "http://127.0.0.1:11434/v1";

// Built once and shared by every run, so each extraction sends the same single document and only
// the reply changes between runs.
const std::vector<LLMExtractionInput>& documents()
{
    static const std::vector<LLMExtractionInput> inputs{
        LLMExtractionInput::fromText("document-1", "paper.pdf", "com.adobe.pdf", "Embedded Title", std::nullopt,
                                     CorvaneIdentifiers{}, "The text of the paper.")};
    return inputs;
}

// A provider's unreadable reply fails with AcademicClientError; discovery and the load check never fail.
template <typename Exchange>
void askProvider(const Exchange& exchange)
{
    // Only AcademicClientError is expected; any other exception escapes and the fuzzer reports it
    // as a failure.
    try {
        exchange();
    } catch (const AcademicClientError&) {
    }
}

void extractWith(const CitationLLMProviding& provider)
{
    provider.extract(documents(), "model-1", "key-1", {});
}

// Discovery is called outside any try block, so by the rule above any exception it throws is
// reported by the fuzzer.
void discoverWith(const std::shared_ptr<const HTTPFetching>& fetcher, LocalModelScout::Probe::Shape shape)
{
    // The shape tells the scout which reply layout to read: Ollama's tag list or an OpenAI-style
    // model list.
    const LocalModelScout::Probe probe{DiscoveredLocalModel::LocalServerKind::ollama,
                                       std::string(kLocalServer) + "/api/tags", std::string(kLocalBaseURL), shape};
    LocalModelScout(fetcher, {probe}).discover({});
}

// The reply is the stream of progress lines of a model download.
void pullWith(std::string_view reply)
{
    // The fetcher gets an empty body; the download progress comes from the line streamer, which is
    // fed the reply.
    const OllamaManager manager(std::make_shared<const fuzz::InputReplyFetcher>(""),
                                std::make_shared<const fuzz::InputLineStreamer>(reply), std::string(kLocalServer));
    try {
        // Each progress line is turned into a fraction so that its arithmetic runs on every parsed
        // line.
        manager.pull("qwen3:8b", [](const PullProgress& progress) { progress.fraction(); }, {});
    } catch (const OllamaManagerError&) {
    }
}

// The reply is a chat completion whose content should be a synthesis result citing the one excerpt.
void synthesizeWith(const std::shared_ptr<const HTTPFetching>& fetcher)
{
    // Static, so the one-excerpt request with ID "e1" is built once; the result must cite that
    // excerpt to pass validation.
    static const EvidenceSynthesisRequest request(
        "Does dose matter?", "Review", {{"e1", "doc-1", "Study", 3, "Dose mattered."}}, "scope-1",
        {SynthesisLimits::standardEvidenceCount, SynthesisLimits::standardEvidenceCharacters});
    try {
        OpenAICompatibleSynthesisClient(fetcher, std::string(kLocalBaseURL), 1'000'000)
            .synthesize(request, "model-1", "", false, {});
    } catch (const SynthesisTransportError&) {
    } catch (const SynthesisValidationError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a selector there is no exchange to run, so the input is dropped.
    const auto selected = fuzz::selectReader(fuzz::inputText(data, size));
    if (!selected)
        return 0;
    const auto fetcher = std::make_shared<const fuzz::InputReplyFetcher>(selected->rest);
    // The selector picks one of the eleven cases 0 to 10; for example a selector of 13 gives 13 %
    // 11 = 2, Gemini extraction.
    switch (selected->selector % 11) {
    case 0:
        askProvider([&] { extractWith(AnthropicClient(fetcher)); });
        break;
    case 1:
        askProvider([&] { extractWith(OpenAIClient(fetcher)); });
        break;
    case 2:
        askProvider([&] { extractWith(GeminiClient(fetcher)); });
        break;
    case 3:
        askProvider([&] { extractWith(OpenAICompatibleClient(fetcher, std::string(kLocalBaseURL))); });
        break;
    case 4:
        // Key validation is tried on the Gemini client and on the local compatible client, the
        // latter with an empty key.
        askProvider([&] { GeminiClient(fetcher).validateKey("key-1", "model-1", {}); });
        break;
    case 5:
        askProvider(
            [&] { OpenAICompatibleClient(fetcher, std::string(kLocalBaseURL)).validateKey("", "model-1", {}); });
        break;
    case 6:
        discoverWith(fetcher, LocalModelScout::Probe::Shape::ollamaTags);
        break;
    case 7:
        discoverWith(fetcher, LocalModelScout::Probe::Shape::openAIList);
        break;
    case 8:
        // Gets the raw reply rather than the fetcher, because the pull reads a line stream.
        pullWith(selected->rest);
        break;
    case 9:
        // The load check is called without a try block, since by the rule above it must not throw.
        OllamaManager(fetcher, std::make_shared<const fuzz::InputLineStreamer>(""), std::string(kLocalServer))
            .isLoaded("qwen3:8b", {});
        break;
    case 10:
        synthesizeWith(fetcher);
        break;
    }
    return 0;
}
