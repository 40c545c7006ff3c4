#pragma once

#include <QString>

namespace quillbrae {

class LocalAnalysisCalls;

// The end-to-end check of the local-analysis service that the app runs from the command line:
// profile one tiny dataset, compare it with another, and ask the service for its no-network and
// lifecycle self-tests. The outcome is one line on standard output and the exit status.
class CommandLineAcceptance {
public:
    enum class Outcome { passed, contractMismatch, callFailed };

    // The two datasets, 25 bytes each.
    static constexpr char datasetA[] = R"([{"value":1},{"value":3}])";
    static constexpr char datasetB[] = R"([{"value":2},{"value":6}])";

    // Makes the calls one after another, each awaited, stopping at the first that fails. Blocks;
    // run it off the main thread.
    static CommandLineAcceptance run(LocalAnalysisCalls& calls);
    // The same profile and comparison without the service's own self-tests: the check a window
    // runs and shows in its banner. Blocks; run it off the main thread.
    static CommandLineAcceptance runProfileAndComparison(LocalAnalysisCalls& calls);
    // The check failed for the reason described, worded for the user; also when the app could not
    // start far enough to make the calls.
    static CommandLineAcceptance failed(const QString& description);

    Outcome outcome() const { return outcome_; }
    // "Local analysis profile and comparison passed", "Local analysis contract mismatch" (followed
    // by ": " and what is missing when the service runs without its file sandbox) or "Local
    // analysis failed: " with the failure's description.
    const QString& message() const { return message_; }
    // "QUILLBRAE_ACCEPTANCE: " + the message + a line break.
    QString line() const;
    // 0 when the check passed, else 1: taken from the outcome, never from the message's wording.
    int exitStatus() const { return outcome_ == Outcome::passed ? 0 : 1; }

private:
    enum class Scope { profileAndComparison, withServiceSelfTests };

    CommandLineAcceptance(Outcome outcome, QString message);
    static CommandLineAcceptance check(LocalAnalysisCalls& calls, Scope scope);

    Outcome outcome_;
    QString message_;
};

} // namespace quillbrae
