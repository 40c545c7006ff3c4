/*
 * Adapts LocalAnalysisBlockingClient for callers that work with Qt strings. Inputs are converted
 * to standard strings, and each call runs synchronously on the caller's thread. Every
 * LocalAnalysisError is rethrown as a LocalAnalysisCallFailure that carries the user-facing
 * sentence.
 */
#include "Research/LocalAnalysisServiceCalls.h"

#include "Research/LocalAnalysisError.h"

namespace quillbrae {
namespace {

// Only LocalAnalysisError is translated, and only its description is kept, so callers cannot tell
// the kinds apart. Other exceptions pass through unchanged.
template <typename Call>
auto translatingFailures(Call call)
{
    try {
        return call();
    } catch (const LocalAnalysisError& error) {
        const std::string_view description = error.description();
        throw LocalAnalysisCallFailure(
            QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())));
    }
}

} // namespace

LocalAnalysisServiceCalls::LocalAnalysisServiceCalls(LocalAnalysisBlockingClient client) : client_(std::move(client))
{
}

TalvikContract LocalAnalysisServiceCalls::execute(const QString& operation, const std::vector<Input>& inputs)
{
    std::vector<LocalAnalysisXPCInput> serviceInputs;
    serviceInputs.reserve(inputs.size());
    for (const Input& input : inputs)
        serviceInputs.push_back({input.data.toStdString(), input.label.toStdString()});
    return translatingFailures(
        [&] { return client_.execute(operation.toStdString(), serviceInputs, [](const TalvikProgressEvent&) {}); });
}

bool LocalAnalysisServiceCalls::verifyNoNetwork()
{
    return translatingFailures([&] { return client_.verifyNoNetwork(); });
}

LocalAnalysisLifecycleReport LocalAnalysisServiceCalls::verifyLifecycle()
{
    return translatingFailures([&] { return client_.verifyLifecycle(); });
}

} // namespace quillbrae
