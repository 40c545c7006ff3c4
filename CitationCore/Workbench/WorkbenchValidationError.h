/*
 * Describes each way a workbench check can fail as a value that can be thrown as a std::exception
 * and compared with ==. The constructor is private, so an error is made only through the static
 * factories, one per Kind, each taking the detail that kind carries while the other optional
 * fields stay empty. A reader switches on kind() and then reads whichever accessor the field
 * comments mark as present. A RawValues specialization maps each Kind to its spelled-out name by
 * position.
 */
#pragma once

#include "Platform/UUID.h"
#include "Workbench/ConsentRequirement.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace quillbrae {

// The one failure of every workbench validator: the first rule that failed, with the identifier
// or text it concerns. It carries no message; whoever shows it to the user words it.
class WorkbenchValidationError final : public std::exception {
public:
    // Each enumerator's position is its index into RawValues<Kind>::names below. Adding, removing
    // or reordering a kind here needs the same change there, and the array size must stay equal to
    // the count, now 14.
    enum class Kind {
        unsupportedSchemaVersion,
        invalidCaptureItem,
        invalidRoutingProposal,
        invalidSourceReference,
        invalidSHA256,
        invalidRelativePath,
        danglingReference,
        missingPrecondition,
        missingCollisionDisposition,
        missingConsentRequirement,
        invalidJournalEntry,
        emptyCaptureBatch,
        duplicateIdentifier,
        missingBundleSignature,
    };

    // The last three factories take no argument, so those errors carry only their kind.
    static WorkbenchValidationError unsupportedSchemaVersion(std::int64_t schemaVersion);
    static WorkbenchValidationError invalidCaptureItem(const UUID& itemID);
    static WorkbenchValidationError invalidRoutingProposal(const UUID& itemID);
    static WorkbenchValidationError invalidSourceReference(std::string reference);
    static WorkbenchValidationError invalidSHA256(std::string text);
    static WorkbenchValidationError invalidRelativePath(std::string path);
    static WorkbenchValidationError danglingReference(const UUID& identifier);
    static WorkbenchValidationError missingPrecondition(const UUID& operationID);
    static WorkbenchValidationError missingCollisionDisposition(const UUID& operationID);
    // Carries both an operation identifier and a consent requirement, which the field comments
    // mark as present for this kind.
    static WorkbenchValidationError missingConsentRequirement(const UUID& operationID, ConsentRequirement consent);
    static WorkbenchValidationError invalidJournalEntry(const UUID& entryID);
    static WorkbenchValidationError emptyCaptureBatch();
    static WorkbenchValidationError duplicateIdentifier();
    static WorkbenchValidationError missingBundleSignature();

    Kind kind() const { return kind_; }
    // Present for unsupportedSchemaVersion.
    const std::optional<std::int64_t>& schemaVersion() const { return schemaVersion_; }
    // Present for the cases that carry an item, operation, entry or referenced identifier.
    const std::optional<UUID>& identifier() const { return identifier_; }
    // Present for invalidSourceReference, invalidSHA256 and invalidRelativePath.
    const std::optional<std::string>& text() const { return text_; }
    // Present for missingConsentRequirement.
    const std::optional<ConsentRequirement>& consent() const { return consent_; }

    const char* what() const noexcept override;

    friend bool operator==(const WorkbenchValidationError&, const WorkbenchValidationError&);

private:
    // Only the kind is set; all four optional details start empty.
    explicit WorkbenchValidationError(Kind kind) : kind_(kind) { }
    static WorkbenchValidationError withIdentifier(Kind kind, const UUID& identifier);
    static WorkbenchValidationError withText(Kind kind, std::string text);

    Kind kind_;
    std::optional<std::int64_t> schemaVersion_;
    std::optional<UUID> identifier_;
    std::optional<std::string> text_;
    std::optional<ConsentRequirement> consent_;
};

template <>
struct RawValues<WorkbenchValidationError::Kind> {
    // Indexed by the underlying value of Kind. names[0] is unsupportedSchemaVersion and names[13]
    // is missingBundleSignature, and each string is spelled exactly as its enumerator.
    static constexpr std::array<std::string_view, 14> names{
        "unsupportedSchemaVersion",  "invalidCaptureItem",    "invalidRoutingProposal",
        "invalidSourceReference",    "invalidSHA256",         "invalidRelativePath",
        "danglingReference",         "missingPrecondition",   "missingCollisionDisposition",
        "missingConsentRequirement", "invalidJournalEntry",   "emptyCaptureBatch",
        "duplicateIdentifier",       "missingBundleSignature"};
};

} // namespace quillbrae
