#pragma once

#include "ResearchEntities/StudyArtifactCandidateEntity.h"

#include <functional>

namespace quillbrae {

// Whether a table candidate's payload passes the study review's validation without a single issue
// (StudyArtifactReviewService::validationIssues(candidate) is empty). The review service builds on
// this folder, so the caller that has both hands the check in.
using StudyTableValidation = std::function<bool(const StudyArtifactCandidateEntity&)>;

// Whether the data workbench offers to accept the candidate. Tested in this order, the first that
// decides gives the answer: a candidate that is not "pending" cannot be accepted (again); nor can
// one while an operation on it is under way (`isBusy`); a "figure" can; a "table" can exactly when
// its payload validates; any other kind cannot (letter case counts). Reads only, and validates only
// a pending, idle table.
bool canAcceptCandidate(const StudyArtifactCandidateEntity& candidate, bool isBusy,
                        const StudyTableValidation& tableValidates);

} // namespace quillbrae
