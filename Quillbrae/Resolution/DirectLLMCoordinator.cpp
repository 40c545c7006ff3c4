/*
 * Runs one model pass over a batch. It reads the key off the main thread, then collects candidate
 * documents into inputs with an id map back to their documents. If a local server was configured,
 * it prepares that server next. Then it sends the inputs two at a time on a pool thread, and
 * finally finds the batch again to write each answer and save once. Between awaits it holds only
 * the batch id, because the entities may be gone after any wait. The static helpers turn settings
 * and URLs into the constructor's arguments, and they decide which documents are candidates and
 * which answers are taken.
 */
#include "Resolution/DirectLLMCoordinator.h"

#include "Foundation/APIKeyStore.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DirectModelSetting.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/OffMainThread.h"
#include "Resolution/CurrentBatch.h"
#include "Resolution/IncompleteResolutionError.h"
#include "Resolution/OptionalText.h"
#include "Store/StoreContext.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/ContinuousClock.h"
#include "Platform/HTTPURL.h"
#include "Platform/LoopbackHost.h"
#include "Platform/URLSessionLineStreamer.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

// What the requests for one document came to: the provider's answer, or why there is none.
struct DocumentAnswer {
    // Set when the document's request succeeded. answerFor sets exactly one of the two fields.
    std::optional<LLMExtractionResult> result;
    // Set only when `result` is empty; resolve keeps the first of these to report.
    std::exception_ptr failure;
};

// Takes the first result only; any extra results in the reply are dropped.
LLMExtractionResult firstResult(std::vector<LLMExtractionResult> results)
{
    // One input was sent, so an empty answer is a reply that does not say what it should.
    if (results.empty())
        throw AcademicClientError::parseFailed();
    return std::move(results.front());
}

// Only an HTTP-status error carrying 429 counts; a 500 or a parse failure is not retried.
bool isRateLimit(const AcademicClientError& error)
{
    return error.kind() == AcademicClientError::Kind::httpStatus && error.statusCode() == 429;
}

// One document's request, asked once more after `retryDelay` when the provider rate-limits it.
LLMExtractionResult extractDocument(const CitationLLMProviding& provider, const LLMExtractionInput& input,
                                    const std::string& model, const std::string& key,
                                    std::chrono::milliseconds retryDelay, std::stop_token stopToken)
{
    // Only a rate limit is caught here; every other error leaves at once and becomes the
    // document's failure.
    try {
        return firstResult(provider.extract({input}, model, key, stopToken));
    } catch (const AcademicClientError& error) {
        if (!isRateLimit(error))
            throw;
    }
    ContinuousClock::sleepFor(retryDelay, stopToken);
    // The second attempt is not guarded, so a second 429 fails the document with httpStatus(429).
    return firstResult(provider.extract({input}, model, key, stopToken));
}

DocumentAnswer answerFor(const CitationLLMProviding& provider, const LLMExtractionInput& input,
                         const std::string& model, const std::string& key, std::chrono::milliseconds retryDelay,
                         std::stop_token stopToken)
{
    // The CancellationError clause comes first so a stop is rethrown out of the map rather than
    // kept as this document's failure.
    try {
        return {extractDocument(provider, input, model, key, retryDelay, std::move(stopToken)), nullptr};
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // Kept and reported with the run: this document's failure must not cost the others.
        return {std::nullopt, std::current_exception()};
    }
}

} // namespace

DirectLLMCoordinator::DirectLLMCoordinator(StoreContext& context, LLMProviderID providerID,
                                           std::shared_ptr<const CitationLLMProviding> provider, QString model,
                                           KeyProvider keyProvider, bool allowsKeylessRequests,
                                           std::chrono::milliseconds retryDelay,
                                           std::optional<OllamaManager> localModelPreparer)
    : context_(context), providerID_(providerID), provider_(std::move(provider)), model_(std::move(model)),
      keyProvider_(std::move(keyProvider)), allowsKeylessRequests_(allowsKeylessRequests), retryDelay_(retryDelay),
      localModelPreparer_(std::move(localModelPreparer))
{
}

// Each co_await may let other code change the store, so the batch is fetched again after the key
// read and again after the requests.
QCoro::Task<int> DirectLLMCoordinator::resolve(std::shared_ptr<BatchEntity> batch, bool onlineLookupsAllowed,
                                               std::stop_token stopToken)
{
    if (!onlineLookupsAllowed)
        co_return 0;
    // The id is taken before the pointer is dropped, because every later lookup goes through it.
    const QUuid batchID = batch->id();
    // From here on the batch is found again by id after each wait: it may be gone.
    batch.reset();

    auto reading = offMainThread(keyProvider_);
    const std::optional<QString> storedKey = co_await reading;
    // A missing key and a key of only whitespace both end up empty, so " \n\t" counts as no key.
    const QString key = storedKey ? storedKey->trimmed() : QString();
    if (key.isEmpty() && !allowsKeylessRequests_)
        co_return 0;

    batch = currentBatch(context_, batchID);
    if (!batch)
        co_return 0;
    // `candidates` is keyed by the id text each input carries, so an answer's documentId leads
    // back to its document's QUuid.
    std::vector<LLMExtractionInput> inputs;
    QHash<QString, QUuid> candidates;
    for (const auto& document : batch->documents()) {
        if (!isCandidate(*document))
            continue;
        inputs.push_back(extractionInput(*document));
        candidates.insert(QString::fromStdString(inputs.back().documentId), document->id());
    }
    // Released before the remaining waits; the writes at the end use a freshly found batch.
    batch.reset();
    if (inputs.empty())
        co_return 0;

    // Preparation happens before any request, and its failure leaves resolve with nothing sent or
    // written.
    if (localModelPreparer_) {
        auto preparing = prepareLocalModel(stopToken);
        co_await preparing;
    }

    // The lambda owns copies of everything the requests need: the inputs, a shared provider, and
    // the model and key as std::string. The pool thread therefore reads no coordinator member, and
    // the inner `[&]` refers to these copies for as long as the map runs.
    auto requests = [inputs = std::move(inputs), provider = provider_, model = model_.toStdString(),
                     key = key.toStdString(), retryDelay = retryDelay_, stopToken] {
        // Sends at most maximumRequestsInFlight (two) requests at once. Each request gets its own
        // stop token from the map.
        return throwingConcurrentMap(
            inputs, maximumRequestsInFlight,
            [&](const LLMExtractionInput& input, std::stop_token requestToken) {
                return answerFor(*provider, input, model, key, retryDelay, std::move(requestToken));
            },
            stopToken);
    };
    auto asking = offMainThread(std::move(requests));
    const std::vector<DocumentAnswer> answers = co_await asking;
    // A stop that arrived while the answers came in still ends the run here, before anything is
    // written.
    throwIfCancelled(stopToken);

    std::exception_ptr firstFailure;
    std::vector<const LLMExtractionResult*> results;
    // Successes are kept by pointer into `answers`, which outlives the loop below. Only the
    // earliest failure in the answers' order is remembered.
    for (const DocumentAnswer& answer : answers) {
        if (answer.result)
            results.push_back(&*answer.result);
        else if (!firstFailure)
            firstFailure = answer.failure;
    }
    // The inputs were not empty, so an empty `results` means every answer failed and
    // `firstFailure` is set. For example, two documents that both get a 500 rethrow the first
    // one's AcademicClientError.
    if (results.empty())
        std::rethrow_exception(firstFailure);

    batch = currentBatch(context_, batchID);
    if (!batch)
        co_return 0;
    int accepted = 0;
    // An id the run never sent, or one answered twice, is skipped, so each document is written at
    // most once.
    QSet<QString> handled;
    for (const LLMExtractionResult* result : results) {
        const QString documentID = QString::fromStdString(result->documentId);
        const auto candidate = candidates.constFind(documentID);
        if (candidate == candidates.constEnd() || handled.contains(documentID))
            continue;
        handled.insert(documentID);
        // The document may have left the batch during the requests; it is then skipped without
        // counting.
        const auto document = currentDocument(*batch, *candidate);
        if (!document)
            continue;
        // A taken answer stores the citation with source "llm-<raw>" and clears needsReview. A
        // refused one stays under review but is marked "-attempted", so isCandidate keeps this
        // provider from asking again.
        if (acceptsAnswer(result->error, result->confidence, result->needsReview, result->citation.has_value())) {
            document->apply(*result->citation, source(providerID_));
            document->setNeedsReview(false);
            ++accepted;
        } else {
            document->setEnrichmentSource(attemptedSource(providerID_));
            document->setNeedsReview(true);
        }
    }
    // One save covers every write. If it throws, that error replaces the IncompleteResolutionError
    // below.
    context_.save();
    // Thrown only after the save, so the accepted answers stay stored even though another document
    // failed.
    if (firstFailure)
        throw IncompleteResolutionError(accepted, firstFailure);
    co_return accepted;
}

QCoro::Task<> DirectLLMCoordinator::prepareLocalModel(std::stop_token stopToken) const
{
    // Called only when resolve found a preparer, so dereferencing it here has a value. The manager
    // and model are copied into the pool-thread work.
    auto preparing = [manager = *localModelPreparer_, model = model_.toStdString(), stopToken] {
        // A server that does not answer is not prepared: its requests then say what is wrong.
        if (!manager.isRunning(stopToken))
            return;
        // The manager waits through this adapter between polls, so each wait uses ContinuousClock
        // and the run's stop token.
        const auto sleep = [](std::chrono::milliseconds wait, std::stop_token token) {
            ContinuousClock::sleepFor(wait, token);
        };
        // Polls every three seconds for at most six hundred. A load error, such as a 500 from the
        // server, propagates out of the await.
        manager.ensureLoaded(model, localModelLoadBudget, localModelPollInterval, sleep, stopToken);
    };
    auto waiting = offMainThread(std::move(preparing));
    co_await waiting;
    throwIfCancelled(stopToken);
}

bool DirectLLMCoordinator::isCandidate(const DocumentEntity& document) const
{
    // A document already accepted by any source is never a candidate.
    if (!document.needsReview())
        return false;
    const std::optional<QString>& tried = document.enrichmentSource();
    // For provider ID gemini, sources "llm-gemini" and "llm-gemini-attempted" exclude the
    // document. "llm-openAI-attempted", "crossref" or no source at all keep it.
    return !tried || (*tried != source(providerID_) && *tried != attemptedSource(providerID_));
}

QString DirectLLMCoordinator::source(LLMProviderID provider)
{
    // For example, openAICompatible gives "llm-openAICompatible".
    return QStringLiteral("llm-") + QString::fromUtf8(rawValue(provider));
}

QString DirectLLMCoordinator::attemptedSource(LLMProviderID provider)
{
    // For example, "llm-openAICompatible-attempted"; isCandidate compares against this exact text.
    return source(provider) + QStringLiteral("-attempted");
}

QString DirectLLMCoordinator::model(LLMProviderID provider, const AppSettings& settings)
{
    const QString chosen = directModelSetting(settings, provider).trimmed();
    // A setting of only whitespace counts as unset and gives the provider's default.
    return chosen.isEmpty() ? QString::fromUtf8(defaultModel(provider)) : chosen;
}

std::optional<QString> DirectLLMCoordinator::baseURL(LLMProviderID provider, const AppSettings& settings)
{
    if (provider != LLMProviderID::openAICompatible)
        return std::nullopt;
    const QString typed = settings.directCompatibleBaseURL().trimmed();
    // Only the parse is a check: the trimmed text is returned as typed, so a query and a fragment
    // stay in it.
    if (!HTTPURL::parse(typed.toStdString()))
        return std::nullopt;
    return typed;
}

std::optional<QString> DirectLLMCoordinator::storedKey(LLMProviderID provider)
{
    // The store is chosen by the provider's raw value; a provider without one has no key.
    const std::optional<APIKeyStore> store = APIKeyStore::forProvider(QString::fromUtf8(rawValue(provider)));
    if (!store)
        return std::nullopt;
    return store->read();
}

bool DirectLLMCoordinator::isLocalHost(const std::optional<QString>& host)
{
    // A missing or empty host is refused before the loopback parser sees it.
    return host && !host->isEmpty() && isLoopbackHost(host->toStdString());
}

std::optional<QString> DirectLLMCoordinator::host(const QString& url)
{
    const std::optional<HTTPURL> parsed = HTTPURL::parse(url.toStdString());
    if (!parsed)
        return std::nullopt;
    return QString::fromStdString(parsed->host);
}

bool DirectLLMCoordinator::allowsKeylessRequests(LLMProviderID provider, const std::optional<QString>& baseURL)
{
    // A local host alone is not enough: only the openAICompatible provider may send without a key.
    return provider == LLMProviderID::openAICompatible && baseURL && isLocalHost(host(*baseURL));
}

std::optional<QString> DirectLLMCoordinator::localModelBaseURL(LLMProviderID provider,
                                                               const std::optional<QString>& baseURL)
{
    // Past this test, baseURL is known to parse, because host() parsed the same text, so the
    // dereference below has a value.
    if (!allowsKeylessRequests(provider, baseURL))
        return std::nullopt;
    const HTTPURL parsed = *HTTPURL::parse(baseURL->toStdString());
    std::string root = parsed.scheme + "://" + parsed.host;
    if (parsed.port)
        root += ":" + std::to_string(*parsed.port);
    return QString::fromStdString(root);
}

std::optional<OllamaManager> DirectLLMCoordinator::localModelPreparer(LLMProviderID provider,
                                                                      const std::optional<QString>& baseURL,
                                                                      std::shared_ptr<const HTTPFetching> fetcher)
{
    const std::optional<QString> root = localModelBaseURL(provider, baseURL);
    if (!root)
        return std::nullopt;
    // Each manager gets its own line streamer but shares the caller's fetcher.
    return OllamaManager(std::move(fetcher), std::make_shared<URLSessionLineStreamer>(), root->toStdString());
}

std::string DirectLLMCoordinator::identifierText(const QUuid& id)
{
    // The same text goes into the input and into resolve's id map, so the two always match.
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

LLMExtractionInput DirectLLMCoordinator::extractionInput(const DocumentEntity& document)
{
    // The file name is the last '/' section of the relative path, so "2024/field notes/quills.pdf"
    // gives "quills.pdf".
    return LLMExtractionInput::fromText(
        identifierText(document.id()), document.relativePath().section(QLatin1Char('/'), -1).toStdString(),
        document.contentType().toStdString(), utf8(document.extractedTitle()), utf8(document.extractedAuthor()),
        CorvaneIdentifiers{.doi = utf8(document.extractedDOI()),
                           .arxivId = utf8(document.extractedArxiv()),
                           .isbn = utf8(document.extractedISBN()),
                           .pmid = utf8(document.extractedPMID())},
        utf8(document.sampleText()));
}

// `needsReview == false` holds only for a present false, so a missing flag refuses even a
// confidence of 1.0. At the threshold, 0.75 is taken and 0.7499 is not.
bool DirectLLMCoordinator::acceptsAnswer(const std::optional<std::string>& error, std::optional<double> confidence,
                                         std::optional<bool> needsReview, bool hasCitation)
{
    // A confidence that is not a number compares false and is refused with the low ones.
    return !error && confidence && *confidence >= minimumConfidence && needsReview == false && hasCitation;
}

} // namespace quillbrae
