#pragma once

#include "Platform/HTTPFetching.h"
#include "Providers/CitationLLMProviding.h"
#include "Providers/LLMProviderID.h"
#include "Providers/OllamaManager.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

class AppSettings;
class BatchEntity;
class DocumentEntity;
class StoreContext;

// The model stage when the user chose one of the direct providers (Anthropic, OpenAI, Gemini or
// an OpenAI-compatible server, hosted or on this computer). Over one batch it describes every
// document that still needs review and that this provider has not tried to the provider, two
// requests at a time, and writes each confident answer into its document; a document whose answer
// is not confident enough is marked as tried by this provider and left for the user. Before a
// local server is asked anything, it makes sure the server has loaded the model.
//
// Also holds the small rules the pipeline builds this stage from: the model per provider, the
// compatible server's base URL, the local-host test, the stored key and the local model preparer.
// Built for one run; runs on the main thread.
class DirectLLMCoordinator {
public:
    // The stored API key; called once at the start of a run, on a pool thread.
    using KeyProvider = std::function<std::optional<QString>()>;

    static constexpr std::chrono::seconds standardRetryDelay{2};
    static constexpr std::chrono::seconds localModelLoadBudget{600};
    static constexpr std::chrono::seconds localModelPollInterval{3};
    static constexpr int maximumRequestsInFlight = 2;
    // The least confidence of an answer that is taken without the user.
    static constexpr double minimumConfidence = 0.75;

    // `localModelPreparer` only for a local OpenAI-compatible server. The context must outlive the
    // run.
    DirectLLMCoordinator(StoreContext& context, LLMProviderID providerID,
                         std::shared_ptr<const CitationLLMProviding> provider, QString model, KeyProvider keyProvider,
                         bool allowsKeylessRequests, std::chrono::milliseconds retryDelay,
                         std::optional<OllamaManager> localModelPreparer);

    // The number of documents accepted in this run. Gives 0 and touches nothing while online
    // lookups are off, without a usable key (unless keyless requests are allowed) or without
    // candidates. A rate-limited document is asked once more after the retry delay.
    //
    // A document whose request fails fails alone: every other answer is applied and saved, and
    // the run then throws IncompleteResolutionError with the number accepted and the first
    // failure in document order; when every document failed, that failure itself, with nothing
    // written. Throws the local model preparation's failure before anything is sent,
    // CancellationError (nothing written), or ObjectStoreError when the save fails (the changes
    // then stay in the context). A batch deleted meanwhile ends the run quietly with 0.
    QCoro::Task<int> resolve(std::shared_ptr<BatchEntity> batch, bool onlineLookupsAllowed,
                             std::stop_token stopToken = {});

    // "llm-" and the provider's raw value: the source of an accepted answer.
    static QString source(LLMProviderID provider);
    // The source of a document this provider tried without an accepted answer.
    static QString attemptedSource(LLMProviderID provider);

    // The provider's model setting trimmed, or the provider's default when that is empty.
    static QString model(LLMProviderID provider, const AppSettings& settings);
    // For the OpenAI-compatible server, its base URL setting trimmed, when it reads as an http or
    // https URL with a host; none for the other providers.
    static std::optional<QString> baseURL(LLMProviderID provider, const AppSettings& settings);
    // The provider's key in the Secret Service, or none. A blocking call: not for the main thread.
    static std::optional<QString> storedKey(LLMProviderID provider);
    // Whether the host is this computer's loopback interface: "localhost" in any letter case, an
    // IPv4 address in 127.0.0.0/8 or ::1, brackets allowed, as the address parser reads it.
    static bool isLocalHost(const std::optional<QString>& host);
    // The URL's host as the HTTP layer connects to it; none when the text is no http(s) URL.
    static std::optional<QString> host(const QString& url);
    // True exactly for the OpenAI-compatible server at a base URL on a local host.
    static bool allowsKeylessRequests(LLMProviderID provider, const std::optional<QString>& baseURL);
    // The root address (scheme, host and port) of a local OpenAI-compatible server; none otherwise.
    static std::optional<QString> localModelBaseURL(LLMProviderID provider, const std::optional<QString>& baseURL);
    // The Ollama manager of a local OpenAI-compatible server, sending through `fetcher`; none
    // otherwise.
    static std::optional<OllamaManager> localModelPreparer(LLMProviderID provider,
                                                           const std::optional<QString>& baseURL,
                                                           std::shared_ptr<const HTTPFetching> fetcher);

    // The canonical text of a document's or batch's id, upper-case, as a model is given it.
    static std::string identifierText(const QUuid& id);
    // What a model is told about a document: its identifier as canonical UUID text, its file name,
    // content type, extracted title, author and identifiers, and the head and tail of its text.
    // Reads the document's text from the store (ObjectStoreError).
    static LLMExtractionInput extractionInput(const DocumentEntity& document);
    // Whether a model's answer is taken: no error, a confidence of at least the minimum, a
    // needs-review flag that is present and false, and a citation.
    static bool acceptsAnswer(const std::optional<std::string>& error, std::optional<double> confidence,
                              std::optional<bool> needsReview, bool hasCitation);

private:
    bool isCandidate(const DocumentEntity& document) const;
    // Makes sure a local server that is running has the model loaded; off the main thread.
    QCoro::Task<> prepareLocalModel(std::stop_token stopToken) const;

    StoreContext& context_;
    LLMProviderID providerID_;
    std::shared_ptr<const CitationLLMProviding> provider_;
    QString model_;
    KeyProvider keyProvider_;
    bool allowsKeylessRequests_;
    std::chrono::milliseconds retryDelay_;
    std::optional<OllamaManager> localModelPreparer_;
};

} // namespace quillbrae
