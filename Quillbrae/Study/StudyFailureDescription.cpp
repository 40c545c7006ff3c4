/*
 * Turns an exception from the study side into one translated sentence for the user.
 * studyFailureDescription tries each known error type in turn with dynamic_cast, then hands the
 * match to a helper that switches on the error's kind. Types that carry their own message return
 * that message, and anything unmatched falls to localizedDescription. Every string is translated
 * under the single context "StudyFailureDescription", so translators see the study wording
 * together.
 */
#include "Study/StudyFailureDescription.h"

#include "Foundation/FailureDescription.h"
#include "Study/ModelSynthesisDispatchError.h"
#include "Study/StudyArtifactServiceError.h"
#include "Study/StudySynthesisAuthorizationError.h"
#include "Study/StudySynthesisExecutionError.h"
#include "Study/StudyWorkflowError.h"

#include "Citation/ExtractionError.h"
#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONReadError.h"
#include "Platform/RegularFileError.h"
#include "Platform/SHA256Error.h"
#include "Synthesis/SynthesisTransportError.h"
#include "Synthesis/SynthesisValidationError.h"

#include <QCoreApplication>

namespace quillbrae {
namespace {

// Picks wording by status: 401 or 403 points at the API key, 404 at the address and model, 429 at
// rate limiting, and 500 through 599 inclusive at a server fault. Any other code, say 400, gets
// the generic sentence with its number; 503, for example, gives "failed while answering (HTTP
// 503)".
QString httpStatusDescription(std::int64_t status)
{
    if (status == 401 || status == 403)
        return QCoreApplication::translate(
                   "StudyFailureDescription",
                   "The model server refused the request (HTTP %1). Check the API key in Settings.")
            .arg(status);
    if (status == 404)
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The model server has no chat endpoint at this address (HTTP 404). Check the address "
            "and the model in Settings.");
    if (status == 429)
        return QCoreApplication::translate(
            "StudyFailureDescription", "The model server is limiting requests (HTTP 429). Try again in a few minutes.");
    if (status >= 500 && status <= 599)
        return QCoreApplication::translate("StudyFailureDescription",
                                           "The model server failed while answering (HTTP %1). Try again later.")
            .arg(status);
    return QCoreApplication::translate("StudyFailureDescription", "The model server answered with an error (HTTP %1).")
        .arg(status);
}

// Words a failure of the HTTP exchange itself, where no status code arrived: connection, timeout,
// TLS, address, key protection, size and redirect problems each get their own sentence.
QString transportDescription(const HTTPTransportError& failure)
{
    // The switch lists the kinds with no default, so a compiler can warn about an unhandled new
    // kind. The kind other breaks out to the shared fallback after the switch, and that fallback
    // also catches any value outside the listed kinds.
    switch (failure.kind()) {
    case HTTPTransportError::Kind::cannotConnect:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "Couldn't reach the model server. Check that it's running and its address in Settings.");
    case HTTPTransportError::Kind::timedOut:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "The model server took too long to answer. Try again.");
    case HTTPTransportError::Kind::tls:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "Couldn't make a secure connection to the model server.");
    case HTTPTransportError::Kind::invalidRequest:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "The model server's address in Settings isn't a valid web address.");
    case HTTPTransportError::Kind::secretNotProtected:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "The key would have travelled unencrypted, so nothing was sent.");
    case HTTPTransportError::Kind::tooLarge:
        return QCoreApplication::translate("StudyFailureDescription", "The model's answer was too large to read.");
    case HTTPTransportError::Kind::redirectRefused:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The model server passed the request on to another address, which is never followed.");
    case HTTPTransportError::Kind::other:
        break;
    }
    return QCoreApplication::translate("StudyFailureDescription",
                                       "The connection to the model server broke off before its answer arrived.");
}

// Words the synthesis exchange's own refusals of a key, an endpoint or an answer.
QString synthesisTransportDescription(const SynthesisTransportError& failure)
{
    // Every listed kind returns, so the empty string after the switch is reached only for a value
    // outside the enumeration.
    switch (failure.kind()) {
    case SynthesisTransportError::Kind::hostedKeyRequired:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "This hosted provider needs an API key, so nothing was sent.");
    case SynthesisTransportError::Kind::invalidEndpoint:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "This address may not receive evidence: a hosted server must use https, and a server "
            "without a key must be on this computer or the local network.");
    case SynthesisTransportError::Kind::responseTooLarge:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "The model's answer was too large to read, so it was not kept.");
    case SynthesisTransportError::Kind::malformedResponse:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The model's answer wasn't a synthesis in the expected form, so it was not kept.");
    case SynthesisTransportError::Kind::redirected:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The model server passed the request on to another address, which is never followed.");
    case SynthesisTransportError::Kind::responseOriginMismatch:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The answer came from another address than the request went to, so it was not kept.");
    }
    return {};
}

// Words a failure of the synthesis contract. Some sentences concern the request before it goes out
// (question, excerpts, their names) and others the model's answer (citations, scope, statement
// count, format).
QString validationDescription(const SynthesisValidationError& failure)
{
    switch (failure.kind()) {
    case SynthesisValidationError::Kind::unknownEvidenceID:
        // The evidence ID is optional; when it is absent, value_or supplies an empty string and
        // the sentence shows empty quotes.
        return QCoreApplication::translate(
                   "StudyFailureDescription",
                   "The model cited evidence that was never sent (\u201C%1\u201D), so its answer was not "
                   "kept.")
            .arg(QString::fromStdString(failure.evidenceID().value_or(std::string())));
    case SynthesisValidationError::Kind::uncitedClaim:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The model made a statement without citing its evidence, so its answer was not kept.");
    case SynthesisValidationError::Kind::scopeMismatch:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The model answered about other evidence than the pages sent, so its answer was not "
            "kept.");
    case SynthesisValidationError::Kind::invalidResult:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The model's answer had more than 100 statements in one section, so it was not kept.");
    case SynthesisValidationError::Kind::invalidContract:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "The model's answer is in a synthesis format this version doesn't read.");
    case SynthesisValidationError::Kind::emptyQuestion:
        return QCoreApplication::translate("StudyFailureDescription", "Type a research question first.");
    case SynthesisValidationError::Kind::noEvidence:
        return QCoreApplication::translate("StudyFailureDescription", "The ticked pages have no text to send.");
    case SynthesisValidationError::Kind::duplicateEvidenceID:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "Two excerpts had the same name, so nothing was sent.");
    case SynthesisValidationError::Kind::invalidEvidence:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "An excerpt lacks its document or page, so nothing was sent.");
    }
    return {};
}

// Words the refusals met while finding a document's file from its scanned batch and source folder.
QString studyServiceDescription(const StudyArtifactServiceError& failure)
{
    switch (failure.kind()) {
    case StudyArtifactServiceError::Kind::missingBatch:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "This document belongs to no scanned batch, so its file can't be found.");
    case StudyArtifactServiceError::Kind::invalidSourceRoot:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The folder this document was scanned from is no longer recorded. Scan the folder "
            "again.");
    case StudyArtifactServiceError::Kind::sourceOutsideRoot:
        return QCoreApplication::translate(
            "StudyFailureDescription",
            "The document's file lies outside the folder it was scanned from, so it wasn't read.");
    }
    return {};
}

// A password-locked, unsupported or empty document each gets its own sentence; unreadable breaks
// out to share the generic PDF sentence after the switch with any unlisted value.
QString extractionDescription(const ExtractionError& failure)
{
    switch (failure.kind()) {
    case ExtractionError::Kind::locked:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "The document is protected by a password, so its text can't be read.");
    case ExtractionError::Kind::unsupported:
        return QCoreApplication::translate("StudyFailureDescription",
                                           "Study text can only be read from PDF documents.");
    case ExtractionError::Kind::empty:
        return QCoreApplication::translate("StudyFailureDescription", "The document holds no text to read.");
    case ExtractionError::Kind::unreadable:
        break;
    }
    return QCoreApplication::translate("StudyFailureDescription", "The document couldn't be opened as a PDF.");
}

} // namespace

QString studyFailureDescription(const std::exception& failure)
{
    // Order matters: the first cast that matches decides, so a later test is reached only by an
    // exception that matched none of the earlier types. Workflow and dispatch errors carry ready
    // wording and are passed through as they are.
    if (const auto* workflow = dynamic_cast<const StudyWorkflowError*>(&failure))
        return workflow->message();
    if (const auto* refusal = dynamic_cast<const ModelSynthesisDispatchError*>(&failure))
        return refusal->message();
    // Cancellation gets one fixed sentence, whatever operation it stopped.
    if (dynamic_cast<const CancellationError*>(&failure))
        return QCoreApplication::translate("StudyFailureDescription", "Cancelled before it finished.");
    // Only the httpStatus kind has a status to describe; every other kind of this client error is
    // reported as an answer that could not be read.
    if (const auto* status = dynamic_cast<const AcademicClientError*>(&failure)) {
        if (status->kind() == AcademicClientError::Kind::httpStatus)
            return httpStatusDescription(status->statusCode().value_or(0));
        return QCoreApplication::translate("StudyFailureDescription", "The model server's answer couldn't be read.");
    }
    if (const auto* transport = dynamic_cast<const HTTPTransportError*>(&failure))
        return transportDescription(*transport);
    if (const auto* transport = dynamic_cast<const SynthesisTransportError*>(&failure))
        return synthesisTransportDescription(*transport);
    if (const auto* validation = dynamic_cast<const SynthesisValidationError*>(&failure))
        return validationDescription(*validation);
    if (const auto* execution = dynamic_cast<const StudySynthesisExecutionError*>(&failure)) {
        // artifactNotFound asks the user to tick the pages again because the stored text is gone.
        // Every other execution kind, such as no resolvable evidence, gets the one sentence about
        // pages that could not be read.
        if (execution->kind() == StudySynthesisExecutionError::Kind::artifactNotFound)
            return QCoreApplication::translate(
                "StudyFailureDescription",
                "The study text these pages were ticked in is no longer stored. Tick the pages "
                "again.");
        return QCoreApplication::translate("StudyFailureDescription",
                                           "None of the ticked pages could be read from the stored study text.");
    }
    if (const auto* authorization = dynamic_cast<const StudySynthesisAuthorizationError*>(&failure)) {
        // noEvidence borrows the workflow error's noEvidenceSelected message, so a missing
        // selection reads the same whichever layer noticed it. hostedConsentRequired gets the
        // sentence about lookups and confirmation.
        if (authorization->kind() == StudySynthesisAuthorizationError::Kind::noEvidence)
            return StudyWorkflowError(StudyWorkflowError::Kind::noEvidenceSelected).message();
        return QCoreApplication::translate("StudyFailureDescription",
                                           "Online lookups are off or this run wasn't confirmed, so nothing was sent.");
    }
    if (const auto* service = dynamic_cast<const StudyArtifactServiceError*>(&failure))
        return studyServiceDescription(*service);
    if (const auto* extraction = dynamic_cast<const ExtractionError*>(&failure))
        return extractionDescription(*extraction);
    if (const auto* file = dynamic_cast<const RegularFileError*>(&failure)) {
        // A path that is not a regular file gets its own sentence; every other file failure is
        // reported through withReason together with its error number.
        if (file->kind() == RegularFileError::Kind::notRegularFile)
            return QCoreApplication::translate("StudyFailureDescription",
                                               "The document's path isn't a regular file, so it wasn't read.");
        return withReason(
            QCoreApplication::translate("StudyFailureDescription", "The document's file couldn't be read"),
            file->errorNumber());
    }
    // Hashing failures use the same sentence as file reads, together with the hash error's number.
    if (const auto* hashing = dynamic_cast<const SHA256Error*>(&failure))
        return withReason(
            QCoreApplication::translate("StudyFailureDescription", "The document's file couldn't be read"),
            hashing->errorNumber());
    // A JSONReadError of any kind is reported as stored study data that could not be read.
    if (dynamic_cast<const JSONReadError*>(&failure))
        return QCoreApplication::translate("StudyFailureDescription", "The stored study data couldn't be read.");
    // Every other exception gets the app's general wording from localizedDescription.
    return localizedDescription(failure);
}

} // namespace quillbrae
