/*
 * Tests the synthesis client from disclosure to decoded result. It covers the disclosed body and
 * consent hash, the chat path built from the base URL and refusals before any network use. It also
 * covers the request a loopback server receives, each way a reply is rejected, the byte limit,
 * cancellation, the origin check and which hosts count as local. Most tests post to a
 * LoopbackHTTPServer through the client's own fetcher. CannedTransport answers where a real server
 * cannot produce the case, and counts its calls to show that a refusal sent nothing.
 */
#include "Synthesis/OpenAICompatibleSynthesisClient.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONWriter.h"
#include "Platform/URLSessionFetcher.h"
#include "Synthesis/SynthesisTransportError.h"
#include "Synthesis/SynthesisValidationError.h"

#include "HeldReply.h"
#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::HeldReply;
using testing::LoopbackHTTPServer;

// Far larger than any reply in these tests, so only the limit test can reach responseTooLarge.
constexpr std::int64_t kLimit = 1'000'000;

// One excerpt, e1, under scope-1; its title and text carry non-ASCII bytes and quotes, so the body
// file pins how the canonical encoding writes them.
EvidenceSynthesisRequest studyRequest()
{
    return EvidenceSynthesisRequest("Does dose matter?", "Review/appraisal",
                                    {{"e1", "doc/1", "\xC3\x89tude", 3, "Dose \"mattered\"."}}, "scope-1",
                                    {24, 12'000});
}

// Reads the whole file as bytes so the comparison with the body is exact; a missing file gives an
// empty string and so a failing comparison.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The reply text a well-behaved server's model gives, as a chat response around it.
nlohmann::json resultJSON()
{
    // Passes every check against studyRequest(): it cites only e1 and carries scope-1. Its
    // provider and model are overwritten by the client.
    return nlohmann::json::parse(
        R"({"contractVersion":1,"claims":[{"text":"Dose mattered.","evidenceIDs":["e1"]}],"methods":[],
        "findings":[],"gaps":[],"uncertainties":[],"provider":"local","model":"llama3.1:8b","scopeHash":"scope-1"})");
}

// Puts content as the first choice's message text; the id, index and role keys around it show that
// the client ignores everything but that text.
std::string chatReply(const std::string& content)
{
    return encodeJSON(nlohmann::ordered_json{
        {"id", "chatcmpl-1"},
        {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}}}}});
}

// A transport that answers every exchange with one canned response, for what a real server cannot
// make the real transport report, such as a final URL on another origin.
class CannedTransport final : public SynthesisHTTPTransport {
public:
    explicit CannedTransport(SynthesisHTTPResponse response) : response_(std::move(response)) { }

    // Ignores the request, limit and stop token, so the client's own checks alone decide the
    // outcome.
    SynthesisHTTPResponse data(const HTTPRequest&, std::int64_t, std::stop_token) const override
    {
        // Counted so a test can show that a refused call never reached the transport.
        ++calls;
        return response_;
    }

    mutable int calls = 0;

private:
    SynthesisHTTPResponse response_;
};

// "ok", or the error that the call ended with, for the failure message.
std::string outcome(const std::function<void()>& call)
{
    // Turns every error type the client may throw into its what() text, with the evidence ID or
    // status code appended, so one expected string covers each case. Any other exception escapes
    // and fails the test.
    try {
        call();
        return "ok";
    } catch (const SynthesisTransportError& error) {
        return error.what();
    } catch (const SynthesisValidationError& error) {
        return error.evidenceID() ? std::string(error.what()) + " " + *error.evidenceID() : error.what();
    } catch (const AcademicClientError& error) {
        return std::string(error.what()) + " " + std::to_string(error.statusCode().value_or(0));
    } catch (const HTTPTransportError& error) {
        return error.what();
    } catch (const CancellationError& error) {
        return error.what();
    }
}

TEST(OpenAICompatibleSynthesisClient, DisclosesTheExactBodyAndItsConsentHash)
{
    // A loopback base URL passes the endpoint rule without hosted authorization, and nothing is
    // sent to it.
    const auto disclosure = OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "Local server", "llama3.1:8b",
                                                                        "http://127.0.0.1:11434/v1/", false);

    // The body is written by hand in the file (no trailing line feed); the hash can be checked with
    //   { printf 'Local server\nllama3.1:8b\nhttp://127.0.0.1:11434/v1/chat/completions\n'; cat
    //   chat-completions-body.json; } | sha256sum
    EXPECT_EQ(disclosure.body, readFile(QUILLBRAE_SYNTHESIS_TESTDATA "/chat-completions-body.json"));
    EXPECT_EQ(disclosure.consentHash, "022c64af1f8911a606d41818621399680c66a686858298b63bb9d3fb2e925684");
    // The base path's trailing slash is dropped before the chat path is appended, so no double
    // slash appears.
    EXPECT_EQ(disclosure.destination, "http://127.0.0.1:11434/v1/chat/completions");
    EXPECT_EQ(disclosure.provider, "Local server");
    EXPECT_EQ(disclosure.model, "llama3.1:8b");
    EXPECT_EQ(disclosure.systemInstruction, OpenAICompatibleSynthesisClient::systemInstruction);
    EXPECT_EQ(disclosure.request, studyRequest());
    // Pins the instruction's length so an edit to its text is caught here as well as by the body
    // file, which embeds it.
    EXPECT_EQ(OpenAICompatibleSynthesisClient::systemInstruction.size(), 543u);

    // The same inputs give the same disclosure; any change of label, model or path changes the hash.
    EXPECT_EQ(OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "Local server", "llama3.1:8b",
                                                          "http://127.0.0.1:11434/v1/", false),
              disclosure);
    // A trailing space in the label, another model and another base path each change exactly one
    // hashed input.
    const std::string changedHashes[] = {
        OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "Local server ", "llama3.1:8b",
                                                    "http://127.0.0.1:11434/v1/", false)
            .consentHash,
        OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "Local server", "llama3.1:70b",
                                                    "http://127.0.0.1:11434/v1/", false)
            .consentHash,
        OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "Local server", "llama3.1:8b",
                                                    "http://127.0.0.1:11434/v2/", false)
            .consentHash,
    };
    for (const auto& hash : changedHashes)
        EXPECT_NE(hash, disclosure.consentHash);
}

TEST(OpenAICompatibleSynthesisClient, AppendsTheChatPathToTheBasePath)
{
    struct Case {
        std::string baseURL;
        std::string destination;
    };
    // Slashes at both ends of the base path are trimmed while doubled inner ones stay; query and
    // fragment are kept after the new path.
    const Case cases[] = {
        {"http://localhost:1234", "http://localhost:1234/chat/completions"},
        {"http://localhost:1234/", "http://localhost:1234/chat/completions"},
        {"http://localhost:1234/api", "http://localhost:1234/api/chat/completions"},
        {"http://localhost:1234/api/", "http://localhost:1234/api/chat/completions"},
        {"http://localhost:1234//api//v1//", "http://localhost:1234/api//v1/chat/completions"},
        {"https://api.example.org/openai/v1?tenant=a#x",
         "https://api.example.org/openai/v1/chat/completions?tenant=a#x"},
    };
    // Hosted authorization is given so the https host passes the endpoint rule; disclosure only
    // builds the request and contacts no one.
    for (const auto& c : cases)
        EXPECT_EQ(OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "p", "m", c.baseURL, true).destination,
                  c.destination)
            << c.baseURL;
}

TEST(OpenAICompatibleSynthesisClient, RefusesEndpointsAndMissingKeysBeforeCallingTheTransport)
{
    struct Case {
        std::string name;
        std::string baseURL;
        std::string apiKey;
        bool hostedAuthorized;
        std::string outcome;
    };
    // The first three fail the endpoint rule: plain http to a hosted host, no authorization, and
    // no scheme. The last two pass it but need a key that is not blank after trimming.
    const Case cases[] = {
        {"hosted over http", "http://api.example.org/v1", "key", true, "SynthesisTransportError.invalidEndpoint"},
        {"hosted without authorisation", "https://api.example.org/v1", "key", false,
         "SynthesisTransportError.invalidEndpoint"},
        {"not a URL", "127.0.0.1:11434/v1", "", true, "SynthesisTransportError.invalidEndpoint"},
        {"hosted with a key of spaces", "https://api.example.org/v1", "  \n", true,
         "SynthesisTransportError.hostedKeyRequired"},
        {"hosted without a key", "https://api.example.org/v1", "", true, "SynthesisTransportError.hostedKeyRequired"},
    };
    for (const auto& c : cases) {
        const auto transport =
            std::make_shared<CannedTransport>(SynthesisHTTPResponse{chatReply(resultJSON().dump()), c.baseURL});
        const OpenAICompatibleSynthesisClient client(transport, c.baseURL, kLimit);
        EXPECT_EQ(outcome([&] { (void)client.synthesize(studyRequest(), "m", c.apiKey, c.hostedAuthorized, {}); }),
                  c.outcome)
            << c.name;
        EXPECT_EQ(transport->calls, 0) << c.name;
    }
}

class OpenAICompatibleSynthesisClientServerTest : public ::testing::Test {
protected:
    // The trailing slash checks that the client trims it before appending the chat path, giving
    // destination().
    std::string baseURL() const { return server.baseURL() + "/api/"; }
    std::string destination() const { return server.baseURL() + "/api/chat/completions"; }

    LoopbackHTTPServer server;
};

TEST_F(OpenAICompatibleSynthesisClientServerTest, PostsTheDisclosedBodyWithoutAuthorizationWhenTheKeyIsEmpty)
{
    server.serve("POST", "/api/chat/completions", CannedReply{.body = chatReply(resultJSON().dump())});
    // The client's own fetcher is used, so this exercises the real HTTP path against the loopback
    // server.
    const OpenAICompatibleSynthesisClient client(baseURL(), kLimit);

    // An empty key and no hosted authorization are accepted because the loopback host is local.
    const EvidenceSynthesisResult result = client.synthesize(studyRequest(), "llama3.1:8b", "", false, {});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/chat/completions");
    // With an empty key no Authorization header is set at all, not even an empty one.
    EXPECT_EQ(requests[0].headers.count("Authorization"), 0u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // The provider label goes only into the consent hash, so a disclosure labelled with the host
    // gives the same body that was posted.
    EXPECT_EQ(
        requests[0].body,
        OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "127.0.0.1", "llama3.1:8b", baseURL(), false).body);
    EXPECT_EQ(result.claims, (std::vector<EvidenceSynthesisClaim>{{"Dose mattered.", {"e1"}}}));
    // The reply said "local" and another model name; the result holds the base URL's host and the
    // requested model instead.
    EXPECT_EQ(result.provider, "127.0.0.1");
    EXPECT_EQ(result.model, "llama3.1:8b");
    EXPECT_EQ(result.scopeHash, "scope-1");
}

TEST_F(OpenAICompatibleSynthesisClientServerTest, SendsAKeyToALocalServerAsGiven)
{
    server.serve("POST", "/api/chat/completions", CannedReply{.body = chatReply(resultJSON().dump())});
    const OpenAICompatibleSynthesisClient client(baseURL(), kLimit);

    (void)client.synthesize(studyRequest(), "llama3.1:8b", " local-key", false, {});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The key is sent as given: trimming only decides whether a hosted key is blank, so the
    // leading space stays after "Bearer ".
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer  local-key");
}

// A local server on another machine may take plain http, but a key never crosses the network in the
// clear, and a key cannot smuggle in a header of its own.
TEST_F(OpenAICompatibleSynthesisClientServerTest, AKeyGoesOnlyOverHTTPSOrToThisComputer)
{
    server.serve("POST", "/api/chat/completions", CannedReply{.body = chatReply(resultJSON().dump())});
    EXPECT_EQ(outcome([&] {
                  (void)OpenAICompatibleSynthesisClient("http://192.168.1.20:8000/v1", kLimit)
                      .synthesize(studyRequest(), "m", "key", false, {});
              }),
              "HTTPTransportError.secretNotProtected");
    // A key holding CR LF would add a header line, so the HTTP layer refuses the whole request.
    EXPECT_EQ(outcome([&] {
                  (void)OpenAICompatibleSynthesisClient(baseURL(), kLimit)
                      .synthesize(studyRequest(), "m", "key\r\nX-Other: 1", false, {});
              }),
              "HTTPTransportError.invalidRequest");
    // The loopback server received nothing, so the refused key never reached it.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OpenAICompatibleSynthesisClientServerTest, ChecksTheReplyBeforeTrustingIt)
{
    struct Case {
        std::string name;
        CannedReply reply;
        std::string outcome;
    };
    // Changes one part of a valid result, then wraps it as the reply text.
    const auto withContent = [](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json content = resultJSON();
        change(content);
        return CannedReply{.body = chatReply(content.dump())};
    };
    // Content that does not decode exactly becomes malformedResponse: extra keys, wrong types,
    // version 2, plain text, fenced JSON or a null content. A result that decodes but fails
    // validation keeps its SynthesisValidationError. An empty provider is malformed, though any
    // other provider text is accepted and replaced.
    const Case cases[] = {
        {"a well-cited reply", withContent([](auto&) {}), "ok"},
        {"another model named: the name is not compared", withContent([](auto& j) { j["model"] = "gpt-4o"; }), "ok"},
        {"any provider text", withContent([](auto& j) { j["provider"] = "whatever"; }), "ok"},
        {"an empty provider", withContent([](auto& j) { j["provider"] = ""; }),
         "SynthesisTransportError.malformedResponse"},
        {"an extra key in the content", withContent([](auto& j) { j["notes"] = "x"; }),
         "SynthesisTransportError.malformedResponse"},
        {"an extra key in an entry", withContent([](auto& j) { j["claims"][0]["weight"] = 1; }),
         "SynthesisTransportError.malformedResponse"},
        {"a section that is no array", withContent([](auto& j) { j["gaps"] = "none"; }),
         "SynthesisTransportError.malformedResponse"},
        {"contract version 2", withContent([](auto& j) { j["contractVersion"] = 2; }),
         "SynthesisTransportError.malformedResponse"},
        {"another scope", withContent([](auto& j) { j["scopeHash"] = "scope-2"; }),
         "SynthesisValidationError.scopeMismatch"},
        {"an excerpt that was not sent", withContent([](auto& j) {
             // e1 is known, so the error names e9 as the first unknown ID.
             j["claims"][0]["evidenceIDs"] = {"e1", "e9"};
         }),
         "SynthesisValidationError.unknownEvidenceID e9"},
        {"an uncited claim", withContent([](auto& j) { j["claims"][0]["evidenceIDs"] = nlohmann::json::array(); }),
         "SynthesisValidationError.uncitedClaim"},
        {"content that is no JSON", CannedReply{.body = chatReply("Here is your synthesis.")},
         "SynthesisTransportError.malformedResponse"},
        {"content in a code fence", CannedReply{.body = chatReply("```json\n" + resultJSON().dump() + "\n```")},
         "SynthesisTransportError.malformedResponse"},
        {"a null content", CannedReply{.body = R"({"choices":[{"message":{"role":"assistant","content":null}}]})"},
         "SynthesisTransportError.malformedResponse"},
        {"no choices", CannedReply{.body = R"({"choices":[]})"}, "SynthesisTransportError.malformedResponse"},
        {"no chat response", CannedReply{.body = R"({"error":"busy"})"}, "SynthesisTransportError.malformedResponse"},
        {"a body that is no JSON", CannedReply{.body = "<html>", .contentType = "text/html"},
         "SynthesisTransportError.malformedResponse"},
        {"a status of 500", CannedReply{.status = 500, .body = R"({"error":"x"})"},
         "AcademicClientError.httpStatus 500"},
        {"a redirect", CannedReply{.status = 302, .headers = {{"Location", "http://127.0.0.1:9/elsewhere"}}},
         "SynthesisTransportError.redirected"},
    };
    // One client serves all cases, which works because the client keeps no state between calls.
    const OpenAICompatibleSynthesisClient client(baseURL(), kLimit);
    for (const auto& c : cases) {
        server.serve("POST", "/api/chat/completions", c.reply);
        EXPECT_EQ(outcome([&] { (void)client.synthesize(studyRequest(), "llama3.1:8b", "", false, {}); }), c.outcome)
            << c.name;
    }
}

TEST_F(OpenAICompatibleSynthesisClientServerTest, ABodyOverTheLimitIsTooLargeWhateverTheLoader)
{
    const std::string reply = chatReply(resultJSON().dump());
    server.serve("POST", "/api/chat/completions", CannedReply{.body = reply});
    // The limit equals the reply's exact size, so the first two calls sit on the boundary and
    // pass, while one byte less fails.
    const auto limit = static_cast<std::int64_t>(reply.size());
    // Used through the HTTPFetching constructor, which hands the fetch no limit, so only the
    // client's size check after the fetch can refuse.
    const auto fetcher = std::make_shared<URLSessionFetcher>();

    EXPECT_EQ(
        outcome([&] {
            (void)OpenAICompatibleSynthesisClient(baseURL(), limit).synthesize(studyRequest(), "m", "", false, {});
        }),
        "ok");
    EXPECT_EQ(outcome([&] {
                  (void)OpenAICompatibleSynthesisClient(fetcher, baseURL(), limit)
                      .synthesize(studyRequest(), "m", "", false, {});
              }),
              "ok");
    EXPECT_EQ(
        outcome([&] {
            (void)OpenAICompatibleSynthesisClient(baseURL(), limit - 1).synthesize(studyRequest(), "m", "", false, {});
        }),
        "SynthesisTransportError.responseTooLarge");
    // This loader sets no limit of its own; the client's check still holds.
    EXPECT_EQ(outcome([&] {
                  (void)OpenAICompatibleSynthesisClient(fetcher, baseURL(), limit - 1)
                      .synthesize(studyRequest(), "m", "", false, {});
              }),
              "SynthesisTransportError.responseTooLarge");
}

TEST_F(OpenAICompatibleSynthesisClientServerTest, ACancelWhileInFlightIsACancellation)
{
    // Holds the reply until released, so the request is still in flight when the stop is
    // requested.
    HeldReply held(CannedReply{.body = chatReply(resultJSON().dump())});
    server.serve("POST", "/api/chat/completions", held.handler());
    const OpenAICompatibleSynthesisClient client(baseURL(), kLimit);
    std::stop_source stop;
    // Requests the stop only once the server holds the request, so the failure of the torn-down
    // transfer must be reported as a cancellation.
    std::jthread canceller([&] {
        held.waitForArrival();
        stop.request_stop();
    });

    EXPECT_EQ(outcome([&] { (void)client.synthesize(studyRequest(), "m", "", false, stop.get_token()); }),
              CancellationError().what());
    // Released after the call has returned, so the server can finish its held exchange.
    held.release();

    std::stop_source stopped;
    // A token already stopped throws before anything is sent, so the server still counts only the
    // first request.
    stopped.request_stop();
    EXPECT_EQ(outcome([&] { (void)client.synthesize(studyRequest(), "m", "", false, stopped.get_token()); }),
              CancellationError().what());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(OpenAICompatibleSynthesisClient, AcceptsOnlyAResponseFromTheDestinationsOrigin)
{
    const std::string destination = "http://127.0.0.1:8080/v1/chat/completions";
    struct Case {
        std::string finalURL;
        std::string outcome;
    };
    const Case cases[] = {
        {destination, "ok"},
        {"HTTP://127.0.0.1:8080/elsewhere?x", "ok"},
        {"http://127.0.0.1:8081/v1/chat/completions", "SynthesisTransportError.responseOriginMismatch"},
        {"http://127.0.0.1/v1/chat/completions", "SynthesisTransportError.responseOriginMismatch"},
        {"https://127.0.0.1:8080/v1/chat/completions", "SynthesisTransportError.responseOriginMismatch"},
        {"http://localhost:8080/v1/chat/completions", "SynthesisTransportError.responseOriginMismatch"},
        {"", "SynthesisTransportError.responseOriginMismatch"},
    };
    for (const auto& c : cases) {
        const auto transport =
            std::make_shared<CannedTransport>(SynthesisHTTPResponse{chatReply(resultJSON().dump()), c.finalURL});
        // The base URL sets the destination the final URL is compared with; the request itself
        // goes nowhere.
        const OpenAICompatibleSynthesisClient client(transport, "http://127.0.0.1:8080/v1", kLimit);
        EXPECT_EQ(outcome([&] { (void)client.synthesize(studyRequest(), "m", "", false, {}); }), c.outcome)
            << c.finalURL;
    }

    // An explicit default port is not the same as none.
    const auto transport = std::make_shared<CannedTransport>(
        SynthesisHTTPResponse{chatReply(resultJSON().dump()), "http://localhost:80/v1/chat/completions"});
    // The final URL names port 80 while the destination has no port, so the ports differ as
    // parsed.
    const OpenAICompatibleSynthesisClient client(transport, "http://localhost/v1", kLimit);
    EXPECT_EQ(outcome([&] { (void)client.synthesize(studyRequest(), "m", "", false, {}); }),
              "SynthesisTransportError.responseOriginMismatch");
}

TEST(OpenAICompatibleSynthesisClient, LocalHostsAreThisComputerAndPrivateNetworks)
{
    struct Case {
        std::string_view host;
        bool local;
    };
    constexpr Case cases[] = {
        {"LOCALHOST", true},
        {"[::1]", true},
        {"fe80::1", true},
        {"FD12::5", true},
        {"::ffff:127.0.0.1", false},
        {"localhost.", false},
        {"172.32.0.1", false},
        {"192.169.0.1", false},
        {"10.0.0.256", false},
        {"10.0.0", false},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"192.168.1.20", true},
        {"10.x.0.0.1", false},
        {"10.0.0.1.example.net", false},
        {"+127.0.0.1", false},
        {"010.0.0.1", false},
        {"169.254.0.1", false},
        {"0.0.0.0", false},
        {"100.64.0.1", false},
        {"api.openai.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenAICompatibleSynthesisClient::isLocalHost(c.host), c.local) << c.host;
}

} // namespace
} // namespace quillbrae
