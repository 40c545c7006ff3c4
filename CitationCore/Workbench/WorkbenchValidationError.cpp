/*
 * Builds validation errors through named factories. Each sets the kind and the payload that kind
 * carries: a UUID, a text, a schema version, or a UUID with a consent requirement. Fields a
 * factory does not set keep their defaults. what() gives the name of the kind only. Equality
 * compares the kind and every payload field.
 */
#include "Workbench/WorkbenchValidationError.h"

#include "Platform/ErrorCaseName.h"
#include "Workbench/WorkbenchEquality.h"

namespace quillbrae {

// Shared by the factories whose payload is one record id.
WorkbenchValidationError WorkbenchValidationError::withIdentifier(Kind kind, const UUID& identifier)
{
    WorkbenchValidationError error(kind);
    error.identifier_ = identifier;
    return error;
}

// Shared by the factories whose payload is the offending text.
WorkbenchValidationError WorkbenchValidationError::withText(Kind kind, std::string text)
{
    WorkbenchValidationError error(kind);
    error.text_ = std::move(text);
    return error;
}

WorkbenchValidationError WorkbenchValidationError::unsupportedSchemaVersion(std::int64_t schemaVersion)
{
    WorkbenchValidationError error(Kind::unsupportedSchemaVersion);
    error.schemaVersion_ = schemaVersion;
    return error;
}

WorkbenchValidationError WorkbenchValidationError::invalidCaptureItem(const UUID& itemID)
{
    return withIdentifier(Kind::invalidCaptureItem, itemID);
}

WorkbenchValidationError WorkbenchValidationError::invalidRoutingProposal(const UUID& itemID)
{
    return withIdentifier(Kind::invalidRoutingProposal, itemID);
}

WorkbenchValidationError WorkbenchValidationError::invalidSourceReference(std::string reference)
{
    return withText(Kind::invalidSourceReference, std::move(reference));
}

WorkbenchValidationError WorkbenchValidationError::invalidSHA256(std::string text)
{
    return withText(Kind::invalidSHA256, std::move(text));
}

WorkbenchValidationError WorkbenchValidationError::invalidRelativePath(std::string path)
{
    return withText(Kind::invalidRelativePath, std::move(path));
}

WorkbenchValidationError WorkbenchValidationError::danglingReference(const UUID& identifier)
{
    return withIdentifier(Kind::danglingReference, identifier);
}

WorkbenchValidationError WorkbenchValidationError::missingPrecondition(const UUID& operationID)
{
    return withIdentifier(Kind::missingPrecondition, operationID);
}

WorkbenchValidationError WorkbenchValidationError::missingCollisionDisposition(const UUID& operationID)
{
    return withIdentifier(Kind::missingCollisionDisposition, operationID);
}

// The only kind with two payloads: the operation and the consent it lacks.
WorkbenchValidationError WorkbenchValidationError::missingConsentRequirement(const UUID& operationID,
                                                                             ConsentRequirement consent)
{
    auto error = withIdentifier(Kind::missingConsentRequirement, operationID);
    error.consent_ = consent;
    return error;
}

WorkbenchValidationError WorkbenchValidationError::invalidJournalEntry(const UUID& entryID)
{
    return withIdentifier(Kind::invalidJournalEntry, entryID);
}

// These three kinds carry no payload, so two errors of one of these kinds are always equal.
WorkbenchValidationError WorkbenchValidationError::emptyCaptureBatch()
{
    return WorkbenchValidationError(Kind::emptyCaptureBatch);
}

WorkbenchValidationError WorkbenchValidationError::duplicateIdentifier()
{
    return WorkbenchValidationError(Kind::duplicateIdentifier);
}

WorkbenchValidationError WorkbenchValidationError::missingBundleSignature()
{
    return WorkbenchValidationError(Kind::missingBundleSignature);
}

// Built from the kind alone, so the ids and texts of the payload never show in the message.
const char* WorkbenchValidationError::what() const noexcept
{
    return errorCaseName<"WorkbenchValidationError">(kind_);
}

bool operator==(const WorkbenchValidationError& a, const WorkbenchValidationError& b)
{
    // Texts compare by canonical equivalence, so a path written in composed and decomposed form is
    // one error. Errors of one kind with different payloads differ, which lets the test tables
    // tell cases apart.
    return a.kind_ == b.kind_ && a.schemaVersion_ == b.schemaVersion_ && a.identifier_ == b.identifier_
        && sameText(a.text_, b.text_) && a.consent_ == b.consent_;
}

} // namespace quillbrae
