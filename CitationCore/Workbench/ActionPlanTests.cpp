/*
 * Table-driven tests of ActionPlan::validate. Each case starts from a default PlanDraft, applies
 * one change, builds the plan and compares the error it raises, or none, with the expected one.
 * Many cases break two rules at once to pin down which rule is checked first. The expected errors
 * show that the drafted first operation has id testID(40) and a collision disposition. A second
 * test checks the texts the enumerations are coded as.
 */
#include "Workbench/ActionPlan.h"

#include "WorkbenchTestDrafts.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Error = WorkbenchValidationError;
using Kind = ActionOperation::Kind;
using Consent = ConsentRequirement;

// The revisions the drafted plans may read; testID(29) lies outside this set and is used to
// provoke danglingReference.
const std::unordered_set<UUID> kKnownRevisions{testID(20), testID(21)};

// An expected value of nullopt means validation must pass.
struct PlanCase {
    std::string_view name;
    std::function<void(PlanDraft&)> change;
    std::optional<Error> expected;
};

// Indexes without a check, so it is only used on drafts that still hold their drafted operation.
OperationDraft& first(PlanDraft& plan)
{
    return plan.operations[0];
}

// Each case is applied to a fresh draft, so no change carries over into the next case.
const PlanCase kPlanCases[] = {
    {"valid as drafted", [](PlanDraft&) {}, std::nullopt},
    {"no operations", [](PlanDraft& p) { p.operations.clear(); }, std::nullopt},
    {"schema version 0 with a broken operation",
     [](PlanDraft& p) {
         // Schema version and precondition are both broken; the schema check runs first, so its
         // error is expected.
         p.schemaVersion = 0;
         first(p).precondition.reset();
     },
     Error::unsupportedSchemaVersion(0)},
    {"schema version 2", [](PlanDraft& p) { p.schemaVersion = 2; }, Error::unsupportedSchemaVersion(2)},
    {"shared operation id although the first is broken",
     [](PlanDraft& p) {
         // The copied operation keeps the same id, and the duplicate check runs before any single
         // operation is examined.
         first(p).precondition.reset();
         p.operations.push_back(p.operations[0]);
     },
     Error::duplicateIdentifier()},
    {"unknown revision without precondition",
     [](PlanDraft& p) {
         // The source reference is checked before the precondition.
         first(p).sourceRevisionID = testID(29);
         first(p).precondition.reset();
     },
     Error::danglingReference(testID(29))},
    {"no precondition", [](PlanDraft& p) { first(p).precondition.reset(); }, Error::missingPrecondition(testID(40))},
    {"upper-case precondition hash",
     [](PlanDraft& p) {
         // An upper-case hash is accepted, so isSHA256Text does not demand lower-case digits.
         first(p).precondition =
             ArtifactPrecondition("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
     },
     std::nullopt},
    {"precondition hash of 63", [](PlanDraft& p) { first(p).precondition = ArtifactPrecondition(kHashA.substr(1)); },
     Error::invalidSHA256(kHashA.substr(1))},
    {"precondition hash of 65", [](PlanDraft& p) { first(p).precondition = ArtifactPrecondition(kHashA + "f"); },
     Error::invalidSHA256(kHashA + "f")},
    {"precondition hash with a letter beyond f",
     [](PlanDraft& p) { first(p).precondition = ArtifactPrecondition(kHashA.substr(1) + "G"); },
     Error::invalidSHA256(kHashA.substr(1) + "G")},
    {"only destructive consent", [](PlanDraft& p) { first(p).consentRequirements = {Consent::destructiveChange}; },
     Error::missingConsentRequirement(testID(40), Consent::reviewedPlan)},
    {"no consents", [](PlanDraft& p) { first(p).consentRequirements.clear(); },
     Error::missingConsentRequirement(testID(40), Consent::reviewedPlan)},
    {"reviewed plan listed twice",
     [](PlanDraft& p) {
         // Listing a consent twice is allowed.
         first(p).consentRequirements = {Consent::reviewedPlan, Consent::reviewedPlan};
     },
     std::nullopt},
    // Delete and replacement need the destructive consent.
    {"delete without destination",
     [](PlanDraft& p) {
         // A delete with no destination and no disposition passes once both consents are listed; a
         // disposition is only demanded alongside a destination.
         first(p).kind = Kind::deleteArtifact;
         first(p).destination.reset();
         first(p).collisionDisposition.reset();
         first(p).consentRequirements = {Consent::reviewedPlan, Consent::destructiveChange};
     },
     std::nullopt},
    {"delete without destructive consent",
     [](PlanDraft& p) {
         // The drafted consents lack destructiveChange, so the delete fails on that consent.
         first(p).kind = Kind::deleteArtifact;
         first(p).destination.reset();
     },
     Error::missingConsentRequirement(testID(40), Consent::destructiveChange)},
    {"copy that fails on collision", [](PlanDraft& p) { first(p).collisionDisposition = CollisionDisposition::fail; },
     std::nullopt},
    {"copy that replaces after consent",
     [](PlanDraft& p) { first(p).collisionDisposition = CollisionDisposition::replaceAfterConsent; },
     Error::missingConsentRequirement(testID(40), Consent::destructiveChange)},
    {"copy that replaces with consent",
     [](PlanDraft& p) {
         // The order in which consents are listed does not matter.
         first(p).collisionDisposition = CollisionDisposition::replaceAfterConsent;
         first(p).consentRequirements = {Consent::destructiveChange, Consent::reviewedPlan};
     },
     std::nullopt},
    {"replacement without destination still needs consent",
     [](PlanDraft& p) {
         // A replacement disposition is destructive even with nothing to replace into.
         first(p).destination.reset();
         first(p).collisionDisposition = CollisionDisposition::replaceAfterConsent;
     },
     Error::missingConsentRequirement(testID(40), Consent::destructiveChange)},
    {"disposition without destination", [](PlanDraft& p) { first(p).destination.reset(); }, std::nullopt},
    // The destination.
    {"empty root", [](PlanDraft& p) { first(p).destination = ActionDestination("", "papers/paper.pdf"); },
     Error::invalidRelativePath("papers/paper.pdf")},
    {"empty path", [](PlanDraft& p) { first(p).destination = ActionDestination("library", ""); },
     Error::invalidRelativePath("")},
    {"absolute path", [](PlanDraft& p) { first(p).destination = ActionDestination("library", "/etc/passwd"); },
     Error::invalidRelativePath("/etc/passwd")},
    {"doubled slash", [](PlanDraft& p) { first(p).destination = ActionDestination("library", "a//b"); },
     Error::invalidRelativePath("a//b")},
    {"trailing slash", [](PlanDraft& p) { first(p).destination = ActionDestination("library", "a/"); },
     Error::invalidRelativePath("a/")},
    {"dot piece", [](PlanDraft& p) { first(p).destination = ActionDestination("library", "./a"); },
     Error::invalidRelativePath("./a")},
    {"parent piece", [](PlanDraft& p) { first(p).destination = ActionDestination("library", "a/../../b"); },
     Error::invalidRelativePath("a/../../b")},
    {"no disposition for a destination", [](PlanDraft& p) { first(p).collisionDisposition.reset(); },
     Error::missingCollisionDisposition(testID(40))},
    {"bad path before missing disposition",
     [](PlanDraft& p) {
         // Both the path and the disposition are wrong; the path error is expected because the
         // path is checked first.
         first(p).destination = ActionDestination("library", "..");
         first(p).collisionDisposition.reset();
     },
     Error::invalidRelativePath("..")},
    // The expected output.
    {"output with a media type only", [](PlanDraft& p) { first(p).expectedOutput = ExpectedOutput("x", std::nullopt); },
     std::nullopt},
    {"output with a short hash", [](PlanDraft& p) { first(p).expectedOutput = ExpectedOutput(std::nullopt, "abc"); },
     Error::invalidSHA256("abc")},
    {"no expected output", [](PlanDraft& p) { first(p).expectedOutput.reset(); }, std::nullopt},
    // Unexamined: a copy without destination, and the other consents.
    {"copy without destination or disposition",
     [](PlanDraft& p) {
         // With no destination, a copy needs no disposition. The paidService and networkAccess
         // consents are not examined, and a plan without a capture batch passes.
         first(p).destination.reset();
         first(p).collisionDisposition.reset();
         first(p).consentRequirements = {Consent::reviewedPlan, Consent::paidService, Consent::networkAccess};
         p.captureBatchID.reset();
     },
     std::nullopt},
    {"second operation broken",
     [](PlanDraft& p) {
         // Built from a default OperationDraft, then given its own id and a known revision so that
         // only the missing precondition fails; this shows the loop reaches operations after a
         // valid first one.
         OperationDraft second;
         second.id = testID(41);
         second.sourceRevisionID = testID(21);
         second.precondition.reset();
         p.operations.push_back(second);
     },
     Error::missingPrecondition(testID(41))},
};

// Each case's name is streamed into the failure message, so a failing row can be identified in the
// loop.
TEST(ActionPlan, ValidationReportsTheFirstFailingRule)
{
    for (const auto& c : kPlanCases) {
        PlanDraft draft;
        c.change(draft);
        auto plan = draft.build();
        EXPECT_EQ(validationError([&] { plan.validate(kKnownRevisions); }), c.expected) << c.name;
    }
}

// Only the coded text decodes: "deleteArtifact" is the case name, not its text, so it yields
// nullopt.
TEST(ActionPlan, EnumerationsCodeAsTheirTexts)
{
    EXPECT_EQ(rawValue(Kind::exportArtifact), "export");
    EXPECT_EQ(rawValue(Kind::deleteArtifact), "delete");
    EXPECT_EQ(fromRawValue<Kind>("embedMetadata"), Kind::embedMetadata);
    EXPECT_EQ(fromRawValue<Kind>("deleteArtifact"), std::nullopt);
    EXPECT_EQ(fromRawValue<CollisionDisposition>("replaceAfterConsent"), CollisionDisposition::replaceAfterConsent);
    EXPECT_EQ(fromRawValue<Consent>("licenseAcknowledgement"), Consent::licenseAcknowledgement);
    EXPECT_EQ(ActionPlan::currentSchemaVersion, 1);
}

} // namespace
} // namespace quillbrae
