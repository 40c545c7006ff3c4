#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Platform/HTTPLineStreaming.h"
#include "Providers/PullProgress.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Drives a local Ollama server through its own interface: downloads a model with progress, checks
// that the server runs and whether a model is in memory, loads a model and waits for it within a
// budget, and unloads it. Keeps no state; calls may run at the same time from any thread.
class OllamaManager {
public:
    static constexpr std::string_view defaultBaseURL = "http://127.0.0.1:11434";
    static constexpr std::string_view warmUpKeepAlive = "30m";
    static constexpr std::chrono::milliseconds pullTimeout{600'000};
    static constexpr std::chrono::milliseconds warmUpTimeout{600'000};
    static constexpr std::chrono::milliseconds checkTimeout{5'000};

    // Called for every progress line of a pull, before the next line is read.
    using ProgressHandler = std::function<void(const PullProgress& progress)>;
    // Suspends for the given time, or throws CancellationError when the token stops first.
    using Sleep = std::function<void(std::chrono::milliseconds wait, std::stop_token stopToken)>;

    // Request paths are appended to baseURL, the server's root address.
    OllamaManager(std::shared_ptr<const HTTPFetching> fetcher, std::shared_ptr<const HTTPLineStreaming> lineStreamer,
                  std::string baseURL, CatalogContact contact = {});

    // Downloads the model. Returns when Ollama reports "success". A line with an "error" text fails
    // with OllamaManagerError::pullFailed carrying it, as does a stream that ends without success;
    // lines that are empty or not JSON objects are skipped. Failures of the exchange reach the
    // caller unchanged.
    void pull(std::string_view model, const ProgressHandler& onProgress, std::stop_token stopToken) const;

    // Asks Ollama to load the model and keep it for `keepAlive` (Ollama's duration text, "30m");
    // the answer is not read. Failures reach the caller unchanged.
    void warmUp(std::string_view model, std::string_view keepAlive, std::chrono::milliseconds timeout,
                std::stop_token stopToken) const;

    // Whether the server's list of running models names the model exactly (tag included). Any
    // failure answers false.
    bool isLoaded(std::string_view model, std::stop_token stopToken) const;

    // Returns once the model is loaded: at once when it already is, else when a warm-up succeeds.
    // A warm-up that timed out or lost its connection may still be loading the model, so the model
    // is then checked every `pollEvery` until `budget` is spent in sleeps (the checks themselves
    // do not count), failing with OllamaManagerError::modelLoadTimedOut. Any other warm-up failure
    // (an HTTP status, a refused connection, cancellation) is thrown at once.
    void ensureLoaded(std::string_view model, std::chrono::milliseconds budget, std::chrono::milliseconds pollEvery,
                      const Sleep& sleep, std::stop_token stopToken) const;

    // Asks Ollama to drop the model from memory now. Failures reach the caller unchanged.
    void unload(std::string_view model, std::stop_token stopToken) const;

    // Whether the server answers its model list with a 200-299 status.
    bool isRunning(std::stop_token stopToken) const;

private:
    // Throws HTTPTransportError::Kind::invalidRequest when the base address is no http(s) URL.
    std::string url(std::string_view path) const;
    // Model-provider requests (Content-Type JSON and the User-Agent) with the given time-out.
    HTTPRequest get(std::string_view path, std::chrono::milliseconds timeout) const;
    HTTPRequest post(std::string_view path, const nlohmann::ordered_json& body,
                     std::chrono::milliseconds timeout) const;

    std::shared_ptr<const HTTPFetching> fetcher_;
    std::shared_ptr<const HTTPLineStreaming> lineStreamer_;
    std::string baseURL_;
    CatalogContact contact_;
};

} // namespace quillbrae
