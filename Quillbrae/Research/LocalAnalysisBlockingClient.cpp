/*
 * Makes blocking calls to the local-analysis service. execute checks the stop token and the input
 * sizes, encodes a request under a fresh random id, opens a link through the stored opener and
 * runs one LocalAnalysisCall on it. The link is closed before the reply is decoded into a
 * contract. The self-test and diagnostic calls go through ask, which sends a bare frame and can
 * record progress fractions. Service codes and decoding failures become LocalAnalysisError.
 */
#include "Research/LocalAnalysisBlockingClient.h"

#include "Research/LocalAnalysisCall.h"
#include "Research/LocalAnalysisError.h"
#include "Research/LocalAnalysisServiceProcess.h"

#include "Analysis/TalvikContractDecoder.h"
#include "Platform/JSONReadError.h"
#include "Platform/UUID.h"
#include "Service/LocalAnalysisXPCRequest.h"
#include "Service/LocalAnalysisXPCResponse.h"

namespace quillbrae {
namespace {

using Kind = LocalAnalysisError::Kind;

// Over these the service would refuse the request; checked first so that an oversized input is
// never copied into Base64.
void checkInputSizes(const std::vector<LocalAnalysisXPCInput>& inputs)
{
    // Each input alone, and then all inputs together, must stay within the same maximumInputBytes.
    std::size_t total = 0;
    for (const auto& input : inputs) {
        if (input.data.size() > LocalAnalysisXPCRequest::maximumInputBytes)
            throw LocalAnalysisError(Kind::invalidRequest);
        total += input.data.size();
    }
    if (total > LocalAnalysisXPCRequest::maximumInputBytes)
        throw LocalAnalysisError(Kind::invalidRequest);
}

// An empty optional never equals a literal, so a missing code falls through to invalidResult.
Kind errorForCode(const std::optional<std::string>& code)
{
    if (code == "invalidRequest")
        return Kind::invalidRequest;
    if (code == "duplicateRequest")
        return Kind::duplicateRequest;
    if (code == "timeout")
        return Kind::timeout;
    if (code == "cancelled")
        return Kind::cancelled;
    // No code, "resultTooLarge", "analysisFailed" or a code this side does not know.
    return Kind::invalidResult;
}

TalvikContract contractFromReply(std::string_view reply)
{
    LocalAnalysisXPCResponse response;
    try {
        // Only a JSON failure is caught here; the response's own codes are handled next.
        response = LocalAnalysisXPCResponse::decode(reply);
    } catch (const JSONReadError&) {
        throw LocalAnalysisError(Kind::invalidResult);
    }
    if (!response.result)
        throw LocalAnalysisError(errorForCode(response.errorCode));
    try {
        // Decoding waits until a result is known to be present.
        return TalvikContractDecoder::decode(*response.result);
    } catch (const std::exception&) {
        // Whatever the decoder found wrong, the caller can only be told the result is unreadable.
        throw LocalAnalysisError(Kind::invalidResult);
    }
}

} // namespace

LocalAnalysisBlockingClient::LinkOpener LocalAnalysisBlockingClient::installedService()
{
    // Each call of the returned opener starts a new service process.
    return []() -> std::unique_ptr<LocalAnalysisServiceLink> {
        return LocalAnalysisServiceProcess::start(LocalAnalysisServiceProcess::installedExecutable());
    };
}

LocalAnalysisBlockingClient::LocalAnalysisBlockingClient(LinkOpener opener, TimeLimits limits)
    : opener_(std::move(opener)), limits_(limits)
{
}

TalvikContract LocalAnalysisBlockingClient::execute(const std::string& operation,
                                                    const std::vector<LocalAnalysisXPCInput>& inputs,
                                                    const ProgressHandler& onProgress, std::stop_token stopToken) const
{
    // Checked first, so a stopped request is never built, checked or sent.
    if (stopToken.stop_requested())
        throw LocalAnalysisError(Kind::cancelled);
    checkInputSizes(inputs);
    // The same id goes into the request and to call.execute.
    const LocalAnalysisXPCRequest request{.id = UUID::random().uuidString(), .operation = operation, .inputs = inputs};
    std::string blob = request.encoded();
    // Labels are the only part left unchecked; a request the service would drop unread is not sent.
    if (blob.size() > LocalAnalysisXPCRequest::maximumBlobBytes)
        throw LocalAnalysisError(Kind::invalidRequest);

    std::string reply;
    {
        const auto link = opener_();
        LocalAnalysisCall call(link->descriptor(), limits_.execute, std::move(stopToken));
        reply = call.execute(request.id, std::move(blob),
                             [&](double fraction) { onProgress(TalvikProgressEvent::progress(operation, fraction)); });
    }
    return contractFromReply(reply);
}

std::string LocalAnalysisBlockingClient::ask(LocalAnalysisFrameKind kind, std::chrono::milliseconds timeLimit,
                                             std::vector<double>* fractions) const
{
    const auto link = opener_();
    // These calls take no stop token, so they end only with a reply, the time limit or a failure.
    LocalAnalysisCall call(link->descriptor(), timeLimit);
    // With no vector given, progress is dropped.
    return call.ask(kind, [fractions](double fraction) {
        if (fractions)
            fractions->push_back(fraction);
    });
}

bool LocalAnalysisBlockingClient::verifyNoNetwork() const
{
    const std::string reply = ask(LocalAnalysisFrameKind::verifyNoNetwork, limits_.quickCall, nullptr);
    // The reply must be exactly one byte; only '\1' counts as true.
    if (reply.size() != 1)
        throw LocalAnalysisError(Kind::invalidResult);
    return reply.front() == '\1';
}

LocalAnalysisLifecycleReport LocalAnalysisBlockingClient::verifyLifecycle() const
{
    std::vector<double> fractions;
    const std::string reply = ask(LocalAnalysisFrameKind::verifyLifecycle, limits_.verifyLifecycle, &fractions);
    LocalAnalysisLifecycleReport report;
    try {
        // A reply that is not JSON is reported as an unreadable result.
        report = LocalAnalysisLifecycleReport::decode(reply);
    } catch (const JSONReadError&) {
        throw LocalAnalysisError(Kind::invalidResult);
    }
    // Overwrites whatever value the decoded report carried.
    report.progressOrdered = progressOrdered(fractions);
    return report;
}

std::string LocalAnalysisBlockingClient::diagnostic() const
{
    return ask(LocalAnalysisFrameKind::diagnostic, limits_.quickCall, nullptr);
}

bool LocalAnalysisBlockingClient::progressOrdered(const std::vector<double>& fractions)
{
    // For example, {0, 0.5, 1} passes, {0.5, 1} has too few values, and {0, 0.5, 0.9} does not end
    // at 1.
    if (fractions.size() < 3 || fractions.back() != 1.0)
        return false;
    for (std::size_t index = 1; index < fractions.size(); ++index) {
        // Written so that a NaN on either side breaks the order.
        if (!(fractions[index - 1] <= fractions[index]))
            return false;
    }
    return true;
}

} // namespace quillbrae
