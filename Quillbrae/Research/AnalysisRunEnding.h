#pragma once

#include "ResearchEntities/AnalysisRunEntity.h"

#include <QString>

#include <exception>
#include <optional>

namespace quillbrae {

// Ends a "running" run that got no contract, for the error that ended it: "cancelled" when the
// error is a cancellation (the service's LocalAnalysisError(cancelled) or this process's
// CancellationError) or a stop was asked of the run, else "failed". The run keeps as its error code
// the raw value of the app's own analysis errors ("timeout", "invalidResult"), "cancelled" for a
// CancellationError, and what() of any other error, which names its type and case. Says whether
// the run was running.
bool markRunEnded(AnalysisRunEntity& run, const std::exception& failure, bool stopRequested);

// The error code of a run that an earlier launch left "pending" or "running".
const QString& interruptedRunCode();

// The sentence that tells the user why a run ended without a result, for its stored error code:
// the service's own sentences for its failures ("Local analysis timed out."), one for a run an
// earlier launch left unfinished ("interrupted"), and a plain one for any other code. Never the
// code itself. "No result was produced." for a run without a code.
QString failureSentence(const AnalysisRunEntity& run);

// Saves the context the run lives in, if that still exists, for work that goes on after its
// starter has returned. A failed save has rolled that context back; the sentence for the user is
// returned then, for the caller to announce.
std::optional<QString> saveRunContext(const AnalysisRunEntity& run);

} // namespace quillbrae
