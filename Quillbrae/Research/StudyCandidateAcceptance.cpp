/*
 * Implements the workbench's acceptance check as three early-exit tests, calling the injected
 * table validator last so that no other candidate pays for validation.
 */
#include "Research/StudyCandidateAcceptance.h"

namespace quillbrae {

bool canAcceptCandidate(const StudyArtifactCandidateEntity& candidate, bool isBusy,
                        const StudyTableValidation& tableValidates)
{
    if (candidate.state() != StudyArtifactCandidateState::pending || isBusy)
        return false;
    if (candidate.kind() == StudyArtifactCandidateKind::figure)
        return true;
    return candidate.kind() == StudyArtifactCandidateKind::table && tableValidates(candidate);
}

} // namespace quillbrae
