/*
 * Runs the calls of one connection. The diagnostic and network calls answer at once; the lifecycle
 * self-test and analysis requests run on the shared WorkerPool. execute decodes and validates a
 * request, registers its id in requests_ under mutex_, and starts runRequest. runRequest calls
 * run, which starts the operation on a second worker and waits for its outcome, the time limit or
 * a stop of the request, whichever comes first. Every task is entered in runningTasks_, which
 * serve waits on after dropping the executor. Request tasks hold the executor only weakly, and
 * progress passes through a ProgressCollector to the connection, which is also held weakly.
 */
#include "LocalAnalysisExecutor.h"

#include "LocalAnalysisLifecycleTest.h"
#include "LocalAnalysisSandbox.h"
#include "NetworkProbe.h"
#include "ProgressCollector.h"

#include "Analysis/LocalDatasetAnalyzer.h"
#include "Platform/Cancellation.h"
#include "Platform/ContinuousClock.h"
#include "Platform/ErrorCaseName.h"
#include "Platform/JSONReadError.h"
#include "Platform/Text.h"
#include "Platform/UUID.h"
#include "Platform/WorkerPool.h"
#include "Service/LocalAnalysisLifecycleReport.h"
#include "Service/LocalAnalysisOperation.h"
#include "Service/LocalAnalysisXPCResponse.h"

#include <condition_variable>
#include <new>

namespace quillbrae {
namespace {

// The diagnostic operations run on fixed inputs: an empty list of records profiled under the name
// "dataset.json", with a two-second pause for the delay probe.
constexpr std::chrono::seconds kDiagnosticDelay{2};
constexpr std::string_view kDiagnosticRecords = "[]";
constexpr std::string_view kDiagnosticSource = "dataset.json";

// The first of the operation's outcome and the time limit. Guarded by its own mutex.
struct Race {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool decided = false;
    std::optional<TalvikContract> contract;
    std::exception_ptr failure;
};

// The value is dereferenced without a check, which holds because validateRequest refused any
// unknown operation.
LocalAnalysisOperation operationOf(const LocalAnalysisXPCRequest& request)
{
    // Only validated requests get here.
    return *fromRawValue<LocalAnalysisOperation>(request.operation);
}

} // namespace

// The message is the name of the error code, taken from errorCaseName under this type's name.
const char* LocalAnalysisExecutor::ServiceFailure::what() const noexcept
{
    return errorCaseName<"LocalAnalysisExecutor.ServiceFailure">(code_);
}

LocalAnalysisExecutor::LocalAnalysisExecutor(std::weak_ptr<LocalAnalysisProgressProtocol> connection)
    : connection_(std::move(connection)), runningTasks_(std::make_shared<RunningTasks>())
{
}

// The executor is always owned by a shared_ptr, which shared_from_this and weak_from_this below
// need.
std::shared_ptr<LocalAnalysisExecutor>
LocalAnalysisExecutor::make(std::weak_ptr<LocalAnalysisProgressProtocol> connection)
{
    return std::shared_ptr<LocalAnalysisExecutor>(new LocalAnalysisExecutor(std::move(connection)));
}

void LocalAnalysisExecutor::diagnostic(TextReply reply)
{
    std::string text = std::string(diagnosticPrefix) + std::string(LocalDatasetAnalyzer::engineVersion);
    // Named where a user asks after the service, not only in the acceptance check's report.
    if (LocalAnalysisSandbox::runsWithoutLandlock())
        text += " (" + std::string(LocalAnalysisLifecycleReport::missingFileSandbox) + ")";
    reply(std::move(text));
}

void LocalAnalysisExecutor::verifyNoNetwork(BooleanReply reply)
{
    reply(NetworkProbe::probeNoNetwork());
}

void LocalAnalysisExecutor::verifyLifecycle(BlobReply reply)
{
    // The task holds the executor strongly, so the self-test can use it even after serve has
    // dropped its own reference.
    WorkerPool::shared().run([self = shared_from_this(), reply = std::move(reply), entry = runningTasks_->enter()] {
        std::string report;
        try {
            report = LocalAnalysisLifecycleTest::run(*self);
        } catch (const std::bad_alloc&) {
            // Without memory for the sequence the report cannot be made: the empty answer says so.
        }
        reply(std::move(report));
    });
}

bool LocalAnalysisExecutor::validateRequest(const LocalAnalysisXPCRequest& request)
{
    // The count of inputs depends on the operation: 2 for compare and 1 for every other operation.
    // Each input, and also their sum, is capped at maximumInputBytes. For example, two inputs of
    // just over half the cap each pass on their own, but their sum fails.
    if (request.contractVersion != LocalAnalysisXPCRequest::currentContractVersion)
        return false;
    if (!UUID::parse(request.id))
        return false;
    const auto operation = fromRawValue<LocalAnalysisOperation>(request.operation);
    if (!operation)
        return false;
    if (request.inputs.size() != (*operation == LocalAnalysisOperation::compare ? 2u : 1u))
        return false;
    std::size_t total = 0;
    for (const auto& input : request.inputs) {
        if (input.data.size() > LocalAnalysisXPCRequest::maximumInputBytes)
            return false;
        // Label length is counted in graphemes, not bytes.
        if (graphemeCount(input.label) > LocalAnalysisXPCRequest::maximumLabelCharacters)
            return false;
        total += input.data.size();
    }
    return total <= LocalAnalysisXPCRequest::maximumInputBytes;
}

std::string LocalAnalysisExecutor::successReply(std::string contractJSON)
{
    // The error thrown here reaches runRequest as a ServiceFailure and becomes the resultTooLarge
    // reply.
    if (contractJSON.size() > maximumResultBytes)
        throw ServiceFailure(LocalAnalysisErrorCode::resultTooLarge);
    return LocalAnalysisXPCResponse::success(std::move(contractJSON)).encoded();
}

std::string LocalAnalysisExecutor::failureReply(LocalAnalysisErrorCode code)
{
    return LocalAnalysisXPCResponse::failure(code).encoded();
}

void LocalAnalysisExecutor::execute(std::string blob, BlobReply reply)
{
    // This repeats the frame reader's size check for callers that reach execute without a frame.
    if (blob.size() > LocalAnalysisXPCRequest::maximumBlobBytes) {
        reply(failureReply(LocalAnalysisErrorCode::invalidRequest));
        return;
    }
    std::shared_ptr<const LocalAnalysisXPCRequest> request;
    try {
        request = std::make_shared<const LocalAnalysisXPCRequest>(LocalAnalysisXPCRequest::decode(blob));
    } catch (const JSONReadError&) {
        reply(failureReply(LocalAnalysisErrorCode::invalidRequest));
        return;
    } catch (const std::bad_alloc&) {
        // Too little memory to read a request says nothing about the request itself.
        blob = std::string();
        reply(failureReply(LocalAnalysisErrorCode::analysisFailed));
        return;
    }
    // Only the decoded request is kept from here on, so the raw blob's memory is given back.
    blob.clear();
    blob.shrink_to_fit();
    if (!validateRequest(*request)) {
        reply(failureReply(LocalAnalysisErrorCode::invalidRequest));
        return;
    }

    const auto state = std::make_shared<RequestState>();
    bool duplicate = false;
    {
        std::lock_guard lock(mutex_);
        // try_emplace leaves an existing entry in place, so a second request with an id still
        // registered is refused.
        duplicate = !requests_.try_emplace(request->id, state).second;
    }
    if (duplicate) {
        reply(failureReply(LocalAnalysisErrorCode::duplicateRequest));
        return;
    }

    const std::weak_ptr<LocalAnalysisExecutor> weakSelf = weak_from_this();
    // The collector holds the executor weakly, so progress that comes after the executor has gone
    // is dropped.
    auto collector = std::make_shared<ProgressCollector>([weakSelf](double fraction) {
        if (const auto self = weakSelf.lock())
            self->sendProgress(fraction);
    });
    std::stop_source task;
    // The task starts before its stop source is stored in the table, so a cancel that arrives in
    // between only sets cancelled.
    WorkerPool::shared().run([weakSelf, state, request, collector, reply = std::move(reply), tasks = runningTasks_,
                              stopToken = task.get_token(), entry = runningTasks_->enter()] {
        runRequest(weakSelf, state, request, collector, tasks, reply, stopToken);
    });

    // A cancel may have come between registration and now; the task is stopped in that case, and
    // also when the table was emptied or the entry has gone with an answer already.
    bool stop = true;
    {
        std::lock_guard lock(mutex_);
        const auto entry = requests_.find(request->id);
        // Cases: a cancel came in between, so cancelled is true and the task stops;
        // cancelAllRequests emptied the table, so the entry is missing and the task stops; or
        // runRequest already removed the entry, so stopping is harmless.
        if (entry != requests_.end() && entry->second == state) {
            state->task = task;
            stop = state->cancelled;
        }
    }
    if (stop)
        task.request_stop();
}

void LocalAnalysisExecutor::cancel(const std::string& requestID)
{
    std::optional<std::stop_source> task;
    {
        std::lock_guard lock(mutex_);
        const auto entry = requests_.find(requestID);
        if (entry == requests_.end())
            return;
        // The flag is for a request whose stop source is not stored yet; execute reads it when it
        // stores the source.
        entry->second->cancelled = true;
        task = entry->second->task;
    }
    if (task)
        task->request_stop();
}

void LocalAnalysisExecutor::cancelAllRequests()
{
    // The stop sources are copied out under the lock and stopped after it is released. The emptied
    // table frees every id at once, and later erases in runRequest find nothing.
    std::vector<std::stop_source> tasks;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, state] : requests_) {
            if (state->task)
                tasks.push_back(*state->task);
        }
        requests_.clear();
    }
    for (auto& task : tasks)
        task.request_stop();
}

void LocalAnalysisExecutor::runRequest(const std::weak_ptr<LocalAnalysisExecutor>& weakSelf,
                                       const std::shared_ptr<RequestState>& state,
                                       const std::shared_ptr<const LocalAnalysisXPCRequest>& request,
                                       const std::shared_ptr<ProgressCollector>& collector,
                                       const std::shared_ptr<RunningTasks>& tasks, const BlobReply& reply,
                                       const std::stop_token& stopToken)
{
    std::string answer;
    std::optional<LocalAnalysisErrorCode> failure;
    try {
        // Success means the contract was encoded to JSON and passed the size check in
        // successReply.
        answer = successReply(run(request, collector, tasks, stopToken).canonicalJSON());
    } catch (const CancellationError&) {
        failure = LocalAnalysisErrorCode::cancelled;
    } catch (const ServiceFailure& serviceFailure) {
        failure = serviceFailure.code();
    } catch (const std::exception&) {
        // The analyzer's refusals, a contract without a JSON form, and running out of memory
        // under the service's address-space limit all reach the app as this one code.
        failure = LocalAnalysisErrorCode::analysisFailed;
    }
    // The failure reply is built only after the catch has ended, once the failed work's memory is
    // free.
    if (failure) {
        // Made once the failed work has let its memory go; should even this small reply not fit,
        // the empty answer still tells the app that no result comes.
        try {
            answer = failureReply(*failure);
        } catch (const std::bad_alloc&) {
            answer.clear();
        }
    }

    // The id is freed before the answer goes out, so a caller that reuses it right after the
    // answer finds it free.
    const auto self = weakSelf.lock();
    // When the executor has gone, no table is left to update and the answer is empty.
    if (self) {
        std::lock_guard lock(self->mutex_);
        const auto entry = self->requests_.find(request->id);
        if (entry != self->requests_.end() && entry->second == state)
            self->requests_.erase(entry);
    }
    reply(self ? std::move(answer) : std::string{});
}

TalvikContract LocalAnalysisExecutor::run(const std::shared_ptr<const LocalAnalysisXPCRequest>& request,
                                          const std::shared_ptr<ProgressCollector>& collector,
                                          const std::shared_ptr<RunningTasks>& tasks, const std::stop_token& stopToken)
{
    // The Race is shared, so whichever side finishes last can still touch it safely.
    auto race = std::make_shared<Race>();
    std::stop_source work;
    // The operation runs on another worker, so this thread can give up at the time limit even when
    // the analysis is slow to notice its stop.
    WorkerPool::shared().run([race, request, collector, workToken = work.get_token(), entry = tasks->enter()] {
        std::optional<TalvikContract> contract;
        std::exception_ptr failure;
        try {
            contract.emplace(runOperation(*request, *collector, workToken));
        } catch (...) {
            // Handed over whole to the request task, which picks the reply by its type.
            failure = std::current_exception();
        }
        std::lock_guard lock(race->mutex);
        // A worker that finishes after the waiter has given up leaves its outcome unused.
        if (race->decided)
            return;
        race->decided = true;
        race->contract = std::move(contract);
        race->failure = failure;
        race->changed.notify_all();
    });

    // The delay probe has a limit of its own, diagnosticDelayTimeLimit; every other operation uses
    // requestTimeLimit.
    const auto limit = operationOf(*request) == LocalAnalysisOperation::diagnosticDelay
        ? ContinuousClock::duration{diagnosticDelayTimeLimit}
        : ContinuousClock::duration{requestTimeLimit};
    std::unique_lock lock(race->mutex);
    const bool delivered = ContinuousClock::waitUntil(race->changed, lock, stopToken, ContinuousClock::now() + limit,
                                                      [&race] { return race->decided; });
    race->decided = true; // whatever the losing side delivers later is dropped
    lock.unlock();
    // The worker is stopped in every case; after it has delivered, the stop has no effect.
    work.request_stop();
    if (!delivered) {
        // A stop of the request, from a cancel or the connection's end, is told apart from
        // reaching the time limit.
        if (stopToken.stop_requested())
            throw CancellationError{};
        throw ServiceFailure(LocalAnalysisErrorCode::timeout);
    }
    // The worker's exception is rethrown unchanged, so runRequest chooses the reply by its type.
    if (race->failure)
        std::rethrow_exception(race->failure);
    return std::move(*race->contract);
}

TalvikContract LocalAnalysisExecutor::runOperation(const LocalAnalysisXPCRequest& request, ProgressCollector& collector,
                                                   const std::stop_token& stopToken)
{
    const auto forward = [&collector](double fraction) { collector.report(fraction); };
    switch (operationOf(request)) {
    case LocalAnalysisOperation::diagnosticDelay:
        // The 0.1 report comes before the sleep, so a caller can tell that the probe has started.
        // The sleep ends early on a stop.
        collector.report(0.1);
        ContinuousClock::sleepFor(kDiagnosticDelay, stopToken);
        return LocalDatasetAnalyzer::profile(kDiagnosticRecords, kDiagnosticSource, forward, stopToken);
    case LocalAnalysisOperation::diagnosticProgress:
        // The fractions go back once, from 0.5 to 0.4, and the analysis's own progress is ignored
        // here.
        for (const double fraction : {0.1, 0.5, 0.4, 1.0})
            collector.report(fraction);
        return LocalDatasetAnalyzer::profile(
            kDiagnosticRecords, kDiagnosticSource, [](double) {}, stopToken);
    case LocalAnalysisOperation::profile:
        return LocalDatasetAnalyzer::profile(request.inputs[0].data, request.inputs[0].label, forward, stopToken);
    // compare leaves the switch and is run below, using both inputs that validation guaranteed.
    case LocalAnalysisOperation::compare:
        break;
    }
    return LocalDatasetAnalyzer::compare(request.inputs[0].data, request.inputs[1].data, request.inputs[0].label,
                                         request.inputs[1].label, forward, stopToken);
}

void LocalAnalysisExecutor::sendProgress(double fraction) const
{
    // Once the connection has gone, the report is dropped.
    if (const auto connection = connection_.lock())
        connection->report(fraction);
}

} // namespace quillbrae
