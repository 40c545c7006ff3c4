/*
 * Drives a local Ollama server with JSON requests built against the configured root address, sent
 * through the shared fetcher for single replies and through the line streamer for the streamed
 * pull. pull turns each streamed line into a PullProgress, stops at a "success" status and fails
 * on an error line or on a stream that ends early. isLoaded reads /api/ps and turns every failure
 * into false. ensureLoaded combines isLoaded, warmUp and an injected sleep into a bounded wait.
 * Helper functions read JSON fields loosely, so a field of the wrong type counts as absent.
 */
#include "Providers/OllamaManager.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Platform/URLBuilder.h"
#include "Providers/OllamaManagerError.h"
#include "Providers/ProviderRequest.h"

#include <cmath>
#include <utility>

namespace quillbrae {
namespace {

// Compared exactly, so a status of "Success" does not end a pull.
constexpr std::string_view kPullSuccess = "success";

// Absent both when the key is missing and when its value is not a string, so {"name":7} matches no
// model name.
std::optional<std::string> text(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// A JSON number as a signed 64-bit count, any fraction cut off; absent for anything else and for
// numbers beyond that range.
std::optional<std::int64_t> count(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    // nlohmann::json counts unsigned values as integers too, so they are excluded here and
    // range-checked below.
    if (found->is_number_integer() && !found->is_number_unsigned())
        return found->get<std::int64_t>();
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        // Values above the largest int64 (2^63 - 1) are absent rather than wrapped to negative
        // numbers.
        if (!std::in_range<std::int64_t>(value))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (found->is_number_float()) {
        // 2^63 is exactly representable as a double while the largest int64 is not, so the upper
        // test is a strict "<" against 2^63. The negated form also rejects NaN. Example: 7.9
        // truncates to 7 and 4.9e2 gives 490.
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        const double whole = std::trunc(found->get<double>());
        if (!(whole >= -kLimit && whole < kLimit))
            return std::nullopt;
        return static_cast<std::int64_t>(whole);
    }
    // Strings ("12"), booleans, null, arrays and objects all count as absent.
    return std::nullopt;
}

// The object a progress line holds; absent for an empty line or one that is no JSON object.
std::optional<nlohmann::json> progressObject(const std::string& line)
{
    // Trimming first lets lines end in "\r\n" or carry spaces and tabs around the object.
    const std::string trimmed = trimmedWhitespaceAndNewlines(line);
    if (trimmed.empty())
        return std::nullopt;
    try {
        nlohmann::json object = parseJSON(trimmed);
        // A valid JSON value that is not an object, such as [1,2], is skipped like noise.
        if (!object.is_object())
            return std::nullopt;
        return object;
    } catch (const JSONReadError&) {
        return std::nullopt; // Ollama's stream holds only JSON; anything else is noise to skip
    }
}

// A warm-up that ran out of time or lost its connection may have reached Ollama, which then goes on
// loading the model; waiting for it can still succeed. Every other failure is final.
bool mayStillBeLoading(const HTTPTransportError& error)
{
    // A refused connection (cannotConnect) or an invalid request never reached Ollama, so nothing
    // can be loading.
    return error.kind() == HTTPTransportError::Kind::timedOut || error.kind() == HTTPTransportError::Kind::other;
}

} // namespace

OllamaManager::OllamaManager(std::shared_ptr<const HTTPFetching> fetcher,
                             std::shared_ptr<const HTTPLineStreaming> lineStreamer, std::string baseURL,
                             CatalogContact contact)
    : fetcher_(std::move(fetcher)), lineStreamer_(std::move(lineStreamer)), baseURL_(std::move(baseURL)),
      contact_(std::move(contact))
{
}

// Both "/ollama" and "/ollama/" as the base address lead to "/ollama/api/tags".
std::string OllamaManager::url(std::string_view path) const
{
    auto url = URLBuilder::url(baseURL_, path);
    if (!url)
        throw HTTPTransportError(HTTPTransportError::Kind::invalidRequest);
    return std::move(*url);
}

// The time-out is set after the request is built, so it overrides whatever ProviderRequest chose.
HTTPRequest OllamaManager::get(std::string_view path, std::chrono::milliseconds timeout) const
{
    HTTPRequest request = ProviderRequest::get(url(path), contact_);
    request.timeout = timeout;
    return request;
}

HTTPRequest OllamaManager::post(std::string_view path, const nlohmann::ordered_json& body,
                                std::chrono::milliseconds timeout) const
{
    HTTPRequest request = ProviderRequest::post(url(path), body, contact_);
    request.timeout = timeout;
    return request;
}

// Streams the download as one JSON object per line. The handler returns enough after "success" so
// that reading stops even if the server keeps the connection open. The token is given to the
// streamer, which must notice a stop while the server is silent; the check at the start of each
// line catches a stop requested between lines, for instance from inside onProgress.
void OllamaManager::pull(std::string_view model, const ProgressHandler& onProgress, std::stop_token stopToken) const
{
    nlohmann::ordered_json body;
    body["model"] = model;
    body["stream"] = true;
    bool succeeded = false;
    lineStreamer_->lines(post("/api/pull", body, pullTimeout), stopToken, [&](std::string line) {
        throwIfCancelled(stopToken);
        const auto object = progressObject(line);
        if (!object)
            return StreamReception::more;
        // Only a string "error" fails the pull. A non-string error value, such as an object, is
        // ignored and the line is reported as progress.
        if (auto error = text(*object, "error"))
            throw OllamaManagerError::pullFailed(std::move(*error));
        // A missing status becomes "", and the counts go through count, so a text "completed" is
        // absent.
        const PullProgress progress{text(*object, "status").value_or(""), count(*object, "completed"),
                                    count(*object, "total")};
        onProgress(progress);
        succeeded = progress.status == kPullSuccess;
        return succeeded ? StreamReception::enough : StreamReception::more;
    });
    // Reached when the stream closes normally without an exact "success", for example after a last
    // line of "Success".
    if (!succeeded)
        throw OllamaManagerError::pullFailed("The download ended before Ollama reported success.");
}

// Sends an empty prompt together with a keep-alive duration. The reply body is discarded, and a
// non-2xx status reaches the caller as the fetcher's error (AcademicClientError in the tests).
void OllamaManager::warmUp(std::string_view model, std::string_view keepAlive, std::chrono::milliseconds timeout,
                           std::stop_token stopToken) const
{
    nlohmann::ordered_json body;
    body["model"] = model;
    body["prompt"] = "";
    body["keep_alive"] = keepAlive;
    (void)fetcher_->data(post("/api/generate", body, timeout), std::move(stopToken));
}

// Every failure becomes false: transport, status, cancellation, unreadable JSON or an unexpected
// shape. The whole "models" array is checked before any match is looked for.
bool OllamaManager::isLoaded(std::string_view model, std::stop_token stopToken) const
{
    std::string body;
    try {
        body = fetcher_->data(get("/api/ps", checkTimeout), std::move(stopToken));
    } catch (const HTTPTransportError&) {
        return false;
    } catch (const AcademicClientError&) {
        return false;
    } catch (const CancellationError&) {
        return false; // the caller checks for cancellation itself
    }
    nlohmann::json reply;
    try {
        reply = parseJSON(body);
    } catch (const JSONReadError&) {
        return false;
    }
    if (!reply.is_object())
        return false;
    const auto models = reply.find("models");
    if (models == reply.end() || !models->is_array())
        return false;
    // One entry that is not an object makes the answer false, even if another entry names the
    // model.
    for (const auto& entry : *models) {
        if (!entry.is_object())
            return false;
    }
    for (const auto& entry : *models) {
        // Exact comparison of either field. {"name":7,"model":"llama3.1:8b"} matches through
        // "model", while "llama3.1" does not match "llama3.1:latest".
        if (text(entry, "name") == model || text(entry, "model") == model)
            return true;
    }
    return false;
}

// Checks, then warms up, and polls only after a time-out or a lost connection. Example with a
// budget of 10s and a poll of 3s and a model that never appears: sleeps 3s, 3s, 3s and 1s, then
// fails after the sixth check (one check before the warm-up and five in the loop).
void OllamaManager::ensureLoaded(std::string_view model, std::chrono::milliseconds budget,
                                 std::chrono::milliseconds pollEvery, const Sleep& sleep,
                                 std::stop_token stopToken) const
{
    if (isLoaded(model, stopToken))
        return;
    // isLoaded swallows cancellation, so this check is what turns a stop requested before the call
    // into CancellationError before any warm-up is sent.
    throwIfCancelled(stopToken);
    try {
        warmUp(model, warmUpKeepAlive, warmUpTimeout, stopToken);
        // A warm-up that returns at all is taken as loaded, with no further check.
        return;
    } catch (const HTTPTransportError& error) {
        // Status errors and cancellation are no HTTPTransportError, so they pass straight through
        // this catch to the caller.
        if (!mayStillBeLoading(error))
            throw;
    }

    std::chrono::milliseconds remaining = budget;
    while (!isLoaded(model, stopToken)) {
        // Needed for the same reason as the check before the warm-up: a cancelled check only
        // answers false.
        throwIfCancelled(stopToken);
        // A budget or interval of zero or less still allows the one check just made, then fails
        // without sleeping. A non-positive interval would otherwise never use up the budget.
        if (remaining.count() <= 0 || pollEvery.count() <= 0)
            throw OllamaManagerError::modelLoadTimedOut(std::string(model));
        // The last wait is cut to what is left, e.g. 1s of a 10s budget polled every 3s.
        const auto wait = std::min(remaining, pollEvery);
        // An exception thrown by sleep ends the wait and propagates unchanged.
        sleep(wait, stopToken);
        remaining -= wait;
    }
}

// A keep_alive of the number 0 asks Ollama to unload now. A non-2xx answer reaches the caller as
// the fetcher's error.
void OllamaManager::unload(std::string_view model, std::stop_token stopToken) const
{
    nlohmann::ordered_json body;
    body["model"] = model;
    body["keep_alive"] = 0;
    (void)fetcher_->data(post("/api/generate", body, checkTimeout), std::move(stopToken));
}

// The body is never parsed, so any 2xx answer counts as running, even one that is not JSON.
bool OllamaManager::isRunning(std::stop_token stopToken) const
{
    try {
        (void)fetcher_->data(get("/api/tags", checkTimeout), std::move(stopToken));
        return true;
    } catch (const HTTPTransportError&) {
        return false;
    } catch (const AcademicClientError&) {
        return false;
    } catch (const CancellationError&) {
        return false;
    }
}

} // namespace quillbrae
