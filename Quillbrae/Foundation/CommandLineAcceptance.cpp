#include "Foundation/CommandLineAcceptance.h"

#include "Foundation/FailureDescription.h"
#include "Foundation/LocalAnalysisCalls.h"

namespace quillbrae {

CommandLineAcceptance::CommandLineAcceptance(Outcome outcome, QString message)
    : outcome_(outcome), message_(std::move(message))
{
}

CommandLineAcceptance CommandLineAcceptance::run(LocalAnalysisCalls& calls)
{
    return check(calls, Scope::withServiceSelfTests);
}

CommandLineAcceptance CommandLineAcceptance::runProfileAndComparison(LocalAnalysisCalls& calls)
{
    return check(calls, Scope::profileAndComparison);
}

CommandLineAcceptance CommandLineAcceptance::check(LocalAnalysisCalls& calls, Scope scope)
{
    const QByteArray a(datasetA, sizeof(datasetA) - 1);
    const QByteArray b(datasetB, sizeof(datasetB) - 1);
    bool holds = false;
    try {
        const TalvikContract profile = calls.execute(QStringLiteral("profile"), {{a, QStringLiteral("dataset.json")}});
        const TalvikContract comparison =
            calls.execute(QStringLiteral("compare"), {{a, QStringLiteral("Before")}, {b, QStringLiteral("After")}});
        holds = profile.kind() == TalvikContractKind::datasetProfile
            && comparison.kind() == TalvikContractKind::datasetComparison;
        if (scope == Scope::withServiceSelfTests) {
            const bool networkRefused = calls.verifyNoNetwork();
            const bool lifecycleHeld = calls.verifyLifecycle();
            holds = holds && networkRefused && lifecycleHeld;
        }
    } catch (const LocalAnalysisCallFailure& failure) {
        return failed(failure.description());
    } catch (const std::exception& failure) {
        // The check reports every failure through its line; none may end it silently.
        return failed(localizedDescription(failure));
    }
    if (holds)
        return {Outcome::passed, QStringLiteral("Local analysis profile and comparison passed")};
    return {Outcome::contractMismatch, QStringLiteral("Local analysis contract mismatch")};
}

CommandLineAcceptance CommandLineAcceptance::failed(const QString& description)
{
    return {Outcome::callFailed, QStringLiteral("Local analysis failed: ") + description};
}

QString CommandLineAcceptance::line() const
{
    return QStringLiteral("QUILLBRAE_ACCEPTANCE: ") + message_ + QLatin1Char('\n');
}

} // namespace quillbrae
