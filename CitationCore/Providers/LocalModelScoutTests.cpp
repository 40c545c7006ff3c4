/*
 * Checks LocalModelScout against small HTTP servers started on the loopback host for each test.
 * Each test serves canned or streamed replies, points probes at those servers, runs discovery
 * through a real URLSessionFetcher and compares the merged models, the time taken and the requests
 * each server received. duplicateKey is also checked directly against tables of identifiers and
 * their expected keys, including names hundreds of thousands of characters long.
 */
#include "Providers/LocalModelScout.h"

#include "Platform/URLSessionFetcher.h"

#include "LoopbackHTTPServer.h"
#include "ProviderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::StreamedReply;
using Kind = DiscoveredLocalModel::LocalServerKind;
using Capability = DiscoveredLocalModel::Capability;
using Shape = LocalModelScout::Probe::Shape;

// Asks the server's /api/tags and reads the reply in the tags format, stamping models with the
// server's /v1 address.
LocalModelScout::Probe ollamaProbe(const LoopbackHTTPServer& server)
{
    return {Kind::ollama, server.baseURL() + "/api/tags", server.baseURL() + "/v1", Shape::ollamaTags};
}

// The kind is the caller's choice because several server kinds answer in the same list format.
LocalModelScout::Probe listProbe(Kind kind, const LoopbackHTTPServer& server)
{
    return {kind, server.baseURL() + "/v1/models", server.baseURL() + "/v1", Shape::openAIList};
}

// Reduces models to their identifiers so that a failing comparison prints a readable list.
std::vector<std::string> ids(const std::vector<DiscoveredLocalModel>& models)
{
    std::vector<std::string> found;
    for (const auto& model : models)
        found.push_back(model.id);
    return found;
}

// The default stop token never stops, so every probe runs until it answers or times out.
std::vector<DiscoveredLocalModel> discover(std::vector<LocalModelScout::Probe> probes)
{
    return LocalModelScout(std::make_shared<URLSessionFetcher>(), std::move(probes), testing::providerTestContact())
        .discover({});
}

// The ollama and lmStudio lists each mix usable entries with unusable ones (an empty, missing or
// null name or id); only the usable entries may appear in the result.
TEST(LocalModelScout, AsksAllServersAtOnceAndKeepsTheirOrder)
{
    LoopbackHTTPServer ollama;
    LoopbackHTTPServer silent;
    LoopbackHTTPServer lmStudio;
    ollama.serve("GET", "/api/tags", CannedReply{.body = R"({"models":[
        {"name":"b-model:7b","size":4920753328,"details":{"families":["clip","llama"],"format":"gguf"}},
        {"name":"a-model","modified_at":"2024-05-01T10:00:00Z"},
        {"name":""},
        {"size":5}]})"});
    // Answers with headers and then nothing, until the probe gives up.
    silent.serve("GET", "/v1/models", StreamedReply{.ending = StreamedReply::Ending::stall});
    // Of these four entries only the first has a usable id; the empty, absent and null ids are
    // skipped one by one rather than spoiling the reply.
    lmStudio.serve("GET", "/v1/models", CannedReply{.body = R"({"object":"list","data":[
        {"id":"deepseek-r1-distill-qwen-7b","object":"model"},{"id":""},{},{"id":null}]})"});

    const auto started = std::chrono::steady_clock::now();
    const auto models =
        discover({ollamaProbe(ollama), listProbe(Kind::mlxServer, silent), listProbe(Kind::lmStudio, lmStudio)});
    const auto elapsed = std::chrono::steady_clock::now() - started;

    // The expected size 4920753328 is above the 32-bit range and must arrive unchanged.
    // Capabilities come from the server's data: vision for the entry whose families include
    // "clip", and reasoning for the deepseek-r1 id.
    const std::vector<DiscoveredLocalModel> expected{
        {"b-model:7b", std::nullopt, Kind::ollama, ollama.baseURL() + "/v1", 4920753328, {Capability::vision}},
        {"a-model", std::nullopt, Kind::ollama, ollama.baseURL() + "/v1", std::nullopt, {}},
        {"deepseek-r1-distill-qwen-7b",
         std::nullopt,
         Kind::lmStudio,
         lmStudio.baseURL() + "/v1",
         std::nullopt,
         {Capability::reasoning}},
    };
    // Prints only the ids on failure, because whole models make unreadable output.
    EXPECT_EQ(models, expected) << ::testing::PrintToString(ids(models));
    // One silent server costs one probe time-out, not one per server.
    EXPECT_GE(elapsed, LocalModelScout::probeTimeout - std::chrono::milliseconds(100));
    EXPECT_LT(elapsed, 2 * LocalModelScout::probeTimeout);

    // Every server, the silent one included, must receive exactly one GET with no body, and none
    // of the three requests may carry a Content-Type header.
    for (const auto* server : {&ollama, &silent, &lmStudio}) {
        const auto requests = server->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        // The User-Agent value is built from the contact that providerTestContact returns.
        EXPECT_EQ(requests[0].header("User-Agent"), "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)");
        EXPECT_EQ(requests[0].headerNames(), (std::set<std::string>{"Accept", "Host", "User-Agent"}));
        EXPECT_TRUE(requests[0].body.empty());
    }
}

// Keys: "llama3.1:8b-instruct-q4_K_M" becomes "llama3.1:8b-instruct", which differs from
// "llama3.1:8b", so both stay. "qwen2.5-7b-instruct-mlx-4bit" matches "Qwen2.5-7B-Instruct" and
// "mlx-community/Meta-Llama-3.1-8B-Instruct-4bit" matches the GGUF id listed before it, so both
// later ones are dropped. "mlx-community/phi-4-8bit" keys to "phi-4" and shows up first, so the
// bare "phi-4" after it is dropped.
TEST(LocalModelScout, TheFirstOfOneModelUnderSeveralNamesStays)
{
    LoopbackHTTPServer ollama;
    LoopbackHTTPServer lmStudio;
    LoopbackHTTPServer mlx;
    ollama.serve("GET", "/api/tags", CannedReply{.body = R"({"models":[
        {"name":"llama3.1:8b"},{"name":"llama3.1:8b-instruct-q4_K_M"},{"name":"Qwen2.5-7B-Instruct"}]})"});
    lmStudio.serve("GET", "/v1/models", CannedReply{.body = R"({"data":[
        {"id":"lmstudio-community/Meta-Llama-3.1-8B-Instruct-GGUF"},{"id":"qwen2.5-7b-instruct-mlx-4bit"}]})"});
    mlx.serve("GET", "/v1/models", CannedReply{.body = R"({"data":[
        {"id":"mlx-community/Meta-Llama-3.1-8B-Instruct-4bit"},{"id":"mlx-community/phi-4-8bit"},{"id":"phi-4"}]})"});

    const auto models =
        discover({ollamaProbe(ollama), listProbe(Kind::lmStudio, lmStudio), listProbe(Kind::mlxServer, mlx)});
    EXPECT_EQ(
        ids(models),
        (std::vector<std::string>{"llama3.1:8b", "llama3.1:8b-instruct-q4_K_M", "Qwen2.5-7B-Instruct",
                                  "lmstudio-community/Meta-Llama-3.1-8B-Instruct-GGUF", "mlx-community/phi-4-8bit"}));
}

// Separators before a suffix may be "-", "_" or "."; "model-bf16-f16-ggml" loses "-ggml", then
// "-f16", then "-bf16". A suffix with nothing in front of it ("gguf", "q4") stays, "trailing/"
// keeps the empty part after its slash, and "-q" without digits is no quantisation suffix.
TEST(LocalModelScout, DuplicateKeysDropPrefixesCaseAndFormatSuffixes)
{
    struct Case {
        std::string_view id;
        std::string_view key;
    };
    constexpr Case cases[] = {
        {"lmstudio-community/Meta-Llama-3.1-8B-Instruct-GGUF", "meta-llama-3.1-8b-instruct"},
        {"mlx-community/Meta-Llama-3.1-8B-Instruct-4bit", "meta-llama-3.1-8b-instruct"},
        {"Qwen2.5-7B-Instruct-MLX-4bit", "qwen2.5-7b-instruct"}, // -4bit first, then -mlx
        {"llama3.1:8b", "llama3.1:8b"},
        {"llama3.1:8b-instruct-q4_K_M", "llama3.1:8b-instruct"},
        {"model.Q8_0", "model"},
        {"model_fp16", "model"},
        {"model-bf16-f16-ggml", "model"},
        {"a/b/c/model-gguf", "model"},
        {"model:q4", "model:q4"}, // a colon is no separator for suffixes
        {"gguf", "gguf"},
        {"model-gguf-chat", "model-gguf-chat"}, // only at the end
        {"q4", "q4"},
        {"trailing/", ""},
        {"model-q4_chat", "model"}, // a quantisation suffix runs to the end of the word
        {"model-x_4bit-q8", "model-x"}, // -q8 first, then _4bit
        {"model-\xD9\xA4"
         "bit",
         "model"}, // any decimal digits
        {"model-q", "model-q"},
    };
    // Streams the id into the failure message so the failing row is named.
    for (const auto& c : cases)
        EXPECT_EQ(LocalModelScout::duplicateKey(c.id), c.key) << c.id;
}

// Builds the very long identifiers that the following test needs.
std::string repeated(std::string_view text, std::size_t count)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

// A server may list any name; cutting suffixes off one search at a time took time growing with
// the square of the name's length.
TEST(LocalModelScout, NamesOfThousandsOfSuffixesLoseThemAll)
{
    struct Case {
        std::string name;
        std::string id;
        std::string key;
    };
    // The third case strips three suffixes per repetition. In the fourth, the final "!" ends the
    // name with no suffix, so nothing is removed and the 300,000-character id comes back as given.
    const Case cases[] = {
        {"many suffixes", "Model" + repeated("-Q1", 100'000), "model"},
        {"underscored bit suffixes", "-a" + repeated("_4bit", 100'000), "-a"},
        {"mixed suffixes", "model" + repeated("-q1_4bit.gguf", 30'000), "model"},
        {"no suffix at the end", repeated("-q1", 100'000) + "!", repeated("-q1", 100'000) + "!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalModelScout::duplicateKey(c.id), c.key) << c.name;

    LoopbackHTTPServer server;
    // Sends the same 300,000-character id through a whole discovery. The model keeps its id as
    // listed; only the deduplication key is shortened.
    server.serve("GET", "/v1/models", CannedReply{.body = R"({"data":[{"id":")" + cases[0].id + R"("}]})"});
    EXPECT_EQ(ids(discover({listProbe(Kind::lmStudio, server)})), std::vector<std::string>{cases[0].id});
}

// One reply that fails in any way, whether by status, by a wrongly typed field in a single entry,
// or by not being a JSON object, drops that server's whole list. Even the valid entry "x" next to
// a text size is lost. The good server's model must still come through.
TEST(LocalModelScout, AFailingOrUnreadableServerContributesNothing)
{
    LoopbackHTTPServer good;
    good.serve("GET", "/v1/models", CannedReply{.body = R"({"data":[{"id":"mistral-nemo"}]})"});
    struct Case {
        std::string_view what;
        CannedReply reply;
    };
    const Case cases[] = {
        {"HTTP 404", CannedReply{.status = 404, .body = R"({"models":[{"name":"x"}]})"}},
        {"HTTP 500", CannedReply{.status = 500, .body = ""}},
        {"a size given as text", CannedReply{.body = R"({"models":[{"name":"x"},{"name":"y","size":"4 GB"}]})"}},
        {"families that are no list",
         CannedReply{.body = R"({"models":[{"name":"x","details":{"families":"llama"}}]})"}},
        {"models that are no list", CannedReply{.body = R"({"models":{"name":"x"}})"}},
        {"not JSON", CannedReply{.body = "<html>Ollama is running</html>", .contentType = "text/html"}},
        {"a JSON array", CannedReply{.body = R"([{"name":"x"}])"}},
    };
    for (const auto& c : cases) {
        LoopbackHTTPServer failing;
        failing.serve("GET", "/api/tags", c.reply);
        EXPECT_EQ(ids(discover({ollamaProbe(failing), listProbe(Kind::lmStudio, good)})),
                  std::vector<std::string>{"mistral-nemo"})
            << c.what;
    }
}

// The server is destroyed at the end of this block, so its port is read first and nothing listens
// there afterwards.
TEST(LocalModelScout, NothingListedAnswersAnEmptyList)
{
    int closedPort = 0;
    {
        LoopbackHTTPServer gone;
        closedPort = gone.port();
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort);
    // A refused connection on every probe yields an empty list, not an error.
    EXPECT_TRUE(discover({{Kind::ollama, closed + "/api/tags", closed + "/v1", Shape::ollamaTags},
                          {Kind::lmStudio, closed + "/v1/models", closed + "/v1", Shape::openAIList}})
                    .empty());
    // With no probes at all, discovery answers at once with nothing.
    EXPECT_TRUE(discover({}).empty());

    LoopbackHTTPServer empty;
    empty.serve("GET", "/api/tags", CannedReply{.body = R"({"models":[]})"});
    // An object with no "data" member counts as an empty list, the same as an explicit empty
    // "models" array.
    empty.serve("GET", "/v1/models", CannedReply{.body = R"({})"});
    EXPECT_TRUE(discover({ollamaProbe(empty), listProbe(Kind::lmStudio, empty)}).empty());
}

// The stop is requested before discovery begins. The stalled probe must then give up without using
// its time-out, and contribute nothing.
TEST(LocalModelScout, ACancelledDiscoveryAnswersWithoutWaiting)
{
    LoopbackHTTPServer silent;
    silent.serve("GET", "/v1/models", StreamedReply{.ending = StreamedReply::Ending::stall});
    std::stop_source stop;
    stop.request_stop();
    const auto started = std::chrono::steady_clock::now();
    const LocalModelScout scout(std::make_shared<URLSessionFetcher>(), {listProbe(Kind::lmStudio, silent)},
                                testing::providerTestContact());
    EXPECT_TRUE(scout.discover(stop.get_token()).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, LocalModelScout::probeTimeout);
}

// Pins the order, ports, paths and formats of the built-in probes, because discovery keeps probe
// order in its result.
TEST(LocalModelScout, DefaultProbesAskTheUsualLoopbackPorts)
{
    const auto& probes = LocalModelScout::defaultProbes();
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0].server, Kind::ollama);
    EXPECT_EQ(probes[0].endpoint, "http://127.0.0.1:11434/api/tags");
    EXPECT_EQ(probes[0].baseURL, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(probes[0].shape, Shape::ollamaTags);
    EXPECT_EQ(probes[1].server, Kind::lmStudio);
    EXPECT_EQ(probes[1].endpoint, "http://127.0.0.1:1234/v1/models");
    EXPECT_EQ(probes[1].baseURL, "http://127.0.0.1:1234/v1");
    EXPECT_EQ(probes[1].shape, Shape::openAIList);
    EXPECT_EQ(probes[2].server, Kind::mlxServer);
    EXPECT_EQ(probes[2].endpoint, "http://127.0.0.1:8080/v1/models");
    EXPECT_EQ(probes[2].baseURL, "http://127.0.0.1:8080/v1");
    EXPECT_EQ(probes[2].shape, Shape::openAIList);
}

} // namespace
} // namespace quillbrae
