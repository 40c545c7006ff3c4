/*
 * Turns an analysis failure into a stored run ending, and a stored ending back into a sentence for
 * the user. markRunEnded picks an error code by the exception's type and marks the run cancelled
 * or failed; failureSentence reads that code and maps it to translated text, checking comparison
 * kinds before service kinds. saveRunContext saves the run's context and returns an
 * ObjectStoreError as a message instead of throwing it.
 */
#include "Research/AnalysisRunEnding.h"

#include "Foundation/FailureDescription.h"
#include "Research/DatasetComparisonError.h"
#include "Research/LocalAnalysisError.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "Platform/Cancellation.h"

#include <QCoreApplication>

#include <string_view>

namespace quillbrae {
namespace {

QString codeText(std::string_view code)
{
    // Builds the string from the view's pointer and length, so the view need not end in a null
    // character.
    return QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
}

} // namespace

bool markRunEnded(AnalysisRunEntity& run, const std::exception& failure, bool stopRequested)
{
    // A stop request makes the run cancelled whatever the error is; the error code still comes
    // from the exception.
    bool cancelled = stopRequested;
    QString errorCode;
    // The checks run in this order and the first match sets the code. A DatasetComparisonError
    // alone never counts as a cancellation.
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

const QString& interruptedRunCode()
{
    // The function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const QString code = QStringLiteral("interrupted");
    return code;
}

QString failureSentence(const AnalysisRunEntity& run)
{
    const std::optional<QString>& code = run.errorCode();
    if (!code)
        return QCoreApplication::translate("AnalysisRunEnding", "No result was produced.");
    if (*code == interruptedRunCode())
        return QCoreApplication::translate("AnalysisRunEnding",
                                           "The previous analysis was interrupted before completion.");
    const std::string text = code->toStdString();
    // fromRawValue returns an optional, so the comparison is false when the text names no
    // comparison kind.
    if (fromRawValue<DatasetComparisonError::Kind>(text) == DatasetComparisonError::Kind::incompatibleSelection)
        return QCoreApplication::translate("AnalysisRunEnding",
                                           "Choose datasets with matching column names and compatible types.");
    // A comparison's "invalidResult" (a result that is no comparison) reads as the service's own.
    if (const auto serviceFailure = fromRawValue<LocalAnalysisError::Kind>(text))
        return codeText(LocalAnalysisError(*serviceFailure).description());
    // Reached by comparison kinds other than incompatibleSelection that are not also service
    // kinds, and by what() texts.
    return QCoreApplication::translate("AnalysisRunEnding", "The analysis could not be completed. Try it again.");
}

std::optional<QString> saveRunContext(const AnalysisRunEntity& run)
{
    StoreContext* context = run.context();
    if (!context)
        return std::nullopt;
    // Only ObjectStoreError is caught; any other exception from save() reaches the caller.
    try {
        context->save();
    } catch (const ObjectStoreError& failure) {
        return localizedDescription(failure);
    }
    return std::nullopt;
}

} // namespace quillbrae
