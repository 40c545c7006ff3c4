/*
 * Runs the acceptance check against a LocalAnalysisCalls client and folds every result into one
 * CommandLineAcceptance value. Both public entry points go through check, which always profiles
 * first and then compares. Only in the full scope does it also ask for the no-network and
 * lifecycle self-tests. Any exception thrown along the way becomes a callFailed result, so callers
 * always receive an outcome and a message.
 */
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
    // sizeof counts the terminating NUL, so subtracting one sends exactly the 25 JSON bytes.
    const QByteArray a(datasetA, sizeof(datasetA) - 1);
    const QByteArray b(datasetB, sizeof(datasetB) - 1);
    bool holds = false;
    bool fileSandboxMissing = false;
    try {
        const TalvikContract profile = calls.execute(QStringLiteral("profile"), {{a, QStringLiteral("dataset.json")}});
        const TalvikContract comparison =
            calls.execute(QStringLiteral("compare"), {{a, QStringLiteral("Before")}, {b, QStringLiteral("After")}});
        // Each answer must have the kind its call asked for, so a profile answered as a comparison
        // is a mismatch.
        holds = profile.kind() == TalvikContractKind::datasetProfile
            && comparison.kind() == TalvikContractKind::datasetComparison;
        if (scope == Scope::withServiceSelfTests) {
            const bool networkRefused = calls.verifyNoNetwork();
            const LocalAnalysisLifecycleReport lifecycle = calls.verifyLifecycle();
            // Kept apart from the other lifecycle checks so the mismatch message can name what is
            // missing.
            fileSandboxMissing = !lifecycle.fileAccessRemoved;
            // This step is skipped in the profileAndComparison scope, where the result rests on
            // the two kinds alone.
            holds = holds && networkRefused && lifecycle.requestChecksHeld() && !fileSandboxMissing;
        }
    } catch (const LocalAnalysisCallFailure& failure) {
        // Caught before std::exception so that the client's own description is used.
        return failed(failure.description());
    } catch (const std::exception& failure) {
        // The check reports every failure through its line; none may end it silently.
        return failed(localizedDescription(failure));
    }
    if (holds)
        return {Outcome::passed, QStringLiteral("Local analysis profile and comparison passed")};
    QString message = QStringLiteral("Local analysis contract mismatch");
    // A service that runs with a weaker sandbox is told apart from one that answers wrongly.
    if (fileSandboxMissing)
        message += QStringLiteral(": ")
            + QString::fromUtf8(LocalAnalysisLifecycleReport::missingFileSandbox.data(),
                                LocalAnalysisLifecycleReport::missingFileSandbox.size());
    return {Outcome::contractMismatch, message};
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
