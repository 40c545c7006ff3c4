#include "Research/AnalysisRunEnding.h"

#include "Foundation/FailureDescription.h"
#include "Research/DatasetComparisonError.h"
#include "Research/LocalAnalysisError.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "Platform/Cancellation.h"

#include <string_view>

namespace quillbrae {
namespace {

QString codeText(std::string_view code)
{
    return QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
}

} // namespace

bool markRunEnded(AnalysisRunEntity& run, const std::exception& failure, bool stopRequested)
{
    bool cancelled = stopRequested;
    QString errorCode;
    if (const auto* serviceFailure = dynamic_cast<const LocalAnalysisError*>(&failure)) {
        errorCode = codeText(rawValue(serviceFailure->kind()));
        cancelled = cancelled || serviceFailure->kind() == LocalAnalysisError::Kind::cancelled;
    } else if (const auto* comparisonFailure = dynamic_cast<const DatasetComparisonError*>(&failure)) {
        errorCode = codeText(rawValue(comparisonFailure->kind()));
    } else if (dynamic_cast<const CancellationError*>(&failure)) {
        errorCode = codeText(rawValue(LocalAnalysisError::Kind::cancelled));
        cancelled = true;
    } else {
        errorCode = QString::fromUtf8(failure.what());
    }
    return cancelled ? run.markCancelled(errorCode) : run.markFailed(errorCode);
}

std::optional<QString> saveRunContext(const AnalysisRunEntity& run)
{
    StoreContext* context = run.context();
    if (!context)
        return std::nullopt;
    try {
        context->save();
    } catch (const ObjectStoreError& failure) {
        return localizedDescription(failure);
    }
    return std::nullopt;
}

} // namespace quillbrae
