/*
 * Gives UnavailableLocalAnalysis, whose every call throws LocalAnalysisCallFailure with one fixed
 * sentence for the user, so callers always take their failure path.
 */
#include "Foundation/LocalAnalysisCalls.h"

namespace quillbrae {
namespace {

[[noreturn]] void throwUnavailable()
{
    throw LocalAnalysisCallFailure(QStringLiteral("Local analysis is unavailable."));
}

} // namespace

TalvikContract UnavailableLocalAnalysis::execute(const QString&, const std::vector<Input>&)
{
    throwUnavailable();
}

bool UnavailableLocalAnalysis::verifyNoNetwork()
{
    throwUnavailable();
}

bool UnavailableLocalAnalysis::verifyLifecycle()
{
    throwUnavailable();
}

} // namespace quillbrae
