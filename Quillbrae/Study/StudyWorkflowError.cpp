/*
 * Builds the study workflow's refusals and turns each into the text shown to the user. Only
 * extractionRequired keeps a sentence from its caller; the other kinds translate a fixed sentence,
 * and what() returns the kind's case name.
 */
#include "Study/StudyWorkflowError.h"

#include "Platform/ErrorCaseName.h"

#include <QCoreApplication>

#include <utility>

namespace quillbrae {

StudyWorkflowError StudyWorkflowError::extractionRequired(QString message)
{
    return StudyWorkflowError(Kind::extractionRequired, std::move(message));
}

// Delegates with an empty message, which message() ignores for every kind except
// extractionRequired.
StudyWorkflowError::StudyWorkflowError(Kind kind) : StudyWorkflowError(kind, {})
{
}

StudyWorkflowError::StudyWorkflowError(Kind kind, QString message) : kind_(kind), message_(std::move(message))
{
}

QString StudyWorkflowError::message() const
{
    switch (kind_) {
    case Kind::extractionRequired:
        return message_;
    case Kind::noEvidenceSelected:
        return QCoreApplication::translate("StudyWorkflowError",
                                           "Select at least one page of evidence before synthesizing.");
    case Kind::hostedProviderUnavailable:
        return QCoreApplication::translate(
            "StudyWorkflowError",
            "Evidence Digest stays offline. Model Synthesis is a separate, evidence-cited workflow "
            "configured below.");
    }
    // Reached only when kind_ holds a value that is none of the enumerators, and then it gives an
    // empty string.
    return {};
}

const char* StudyWorkflowError::what() const noexcept
{
    return errorCaseName<"StudyWorkflowError">(kind_);
}

} // namespace quillbrae
