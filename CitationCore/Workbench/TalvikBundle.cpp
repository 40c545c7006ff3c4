/*
 * Checks, compares and converts to and from JSON a bundle and its producer, finding-reference and
 * signature parts. validate runs its checks in a fixed order and throws at the first broken rule,
 * so which error a caller sees depends on that order. The set of revision ids it builds once
 * serves both the revision check and the plan check. Reading from JSON builds a bundle without
 * checking it, so validate has to be called on what was read.
 */
#include "Workbench/TalvikBundle.h"

#include "Workbench/WorkbenchEquality.h"
#include "Workbench/WorkbenchJSON.h"
#include "Workbench/WorkbenchTextRules.h"
#include "Workbench/WorkbenchValidationError.h"

#include <unordered_map>
#include <unordered_set>

namespace quillbrae {
namespace {

// Counts distinct ids against the list length: ids A, B, A give a set of 2 against 3 records, so
// false; an empty list gives 0 against 0, so true.
template <typename Record>
bool hasDistinctIdentifiers(const std::vector<Record>& records)
{
    std::unordered_set<UUID> identifiers;
    for (const auto& record : records)
        identifiers.insert(record.id());
    return identifiers.size() == records.size();
}

} // namespace

void TalvikBundle::validate(bool requireSignature) const
{
    // Only an exact match with currentSchemaVersion, 1, passes; lower and higher versions both
    // throw.
    if (schemaVersion_ != currentSchemaVersion)
        throw WorkbenchValidationError::unsupportedSchemaVersion(schemaVersion_);
    // Both producer fields name the producer in the error, also when it is the version that is empty.
    if (producer_.name().empty() || producer_.version().empty())
        throw WorkbenchValidationError::invalidSourceReference(producer_.name());
    // The signature and the batch come before the cross-reference checks, and ids must be found
    // distinct before the journal check maps plans by id.
    checkSignaturePresence(requireSignature);
    captureBatch_.validate();
    checkIdentifiersAreDistinct();
    // All revision ids are gathered before any revision is checked, so a revision may derive from
    // one listed after it.
    std::unordered_set<UUID> revisionIDs;
    for (const auto& revision : artifactRevisions_)
        revisionIDs.insert(revision.id());
    checkRevisions(revisionIDs);
    checkFindingReferences();
    checkPlans(revisionIDs);
    checkJournals();
}

void TalvikBundle::checkSignaturePresence(bool requireSignature) const
{
    if (!signature_) {
        if (requireSignature)
            throw WorkbenchValidationError::missingBundleSignature();
        return;
    }
    // A signature that is there must be complete, whether or not one is required.
    if (signature_->algorithm().empty() || signature_->keyIdentifier().empty() || signature_->value().empty())
        throw WorkbenchValidationError::missingBundleSignature();
}

void TalvikBundle::checkIdentifiersAreDistinct() const
{
    // The same identifier may appear in two different lists.
    if (!hasDistinctIdentifiers(artifactRevisions_) || !hasDistinctIdentifiers(actionPlans_)
        || !hasDistinctIdentifiers(journals_) || !hasDistinctIdentifiers(findingReferences_))
        throw WorkbenchValidationError::duplicateIdentifier();
}

void TalvikBundle::checkRevisions(const std::unordered_set<UUID>& revisionIDs) const
{
    for (const auto& revision : artifactRevisions_) {
        revision.validate();
        // A revision without a parent batch passes; one with a parent must name this bundle's
        // batch.
        if (const auto& batchID = revision.parentCaptureBatchID(); batchID && *batchID != captureBatch_.id())
            throw WorkbenchValidationError::danglingReference(*batchID);
        // Every derived-from id must be a revision of this bundle; an id from elsewhere throws as
        // dangling.
        for (const auto& derivedFrom : revision.derivedFromRevisionIDs())
            if (!revisionIDs.contains(derivedFrom))
                throw WorkbenchValidationError::danglingReference(derivedFrom);
    }
}

void TalvikBundle::checkFindingReferences() const
{
    for (const auto& reference : findingReferences_) {
        // The first bad path or hash throws, carrying the offending text.
        if (!isRelativePath(reference.relativePath()))
            throw WorkbenchValidationError::invalidRelativePath(reference.relativePath());
        if (!isSHA256Text(reference.sha256()))
            throw WorkbenchValidationError::invalidSHA256(reference.sha256());
    }
}

void TalvikBundle::checkPlans(const std::unordered_set<UUID>& revisionIDs) const
{
    // Each plan is valid on its own, yet two plans of one bundle must not share an operation.
    std::unordered_set<UUID> operationIDs;
    // Comparing the distinct count with the total count catches a shared operation, whether within
    // one plan or across two: plans with operations {X, Y} and {Y} give 2 distinct against 3, so
    // it throws.
    std::size_t operationCount = 0;
    for (const auto& plan : actionPlans_) {
        for (const auto& operation : plan.operations())
            operationIDs.insert(operation.id());
        operationCount += plan.operations().size();
    }
    if (operationIDs.size() != operationCount)
        throw WorkbenchValidationError::duplicateIdentifier();

    for (const auto& plan : actionPlans_) {
        // The batch reference is checked before the plan's own rules, so a dangling batch id is
        // reported first.
        if (const auto& batchID = plan.captureBatchID(); batchID && *batchID != captureBatch_.id())
            throw WorkbenchValidationError::danglingReference(*batchID);
        plan.validate(revisionIDs);
    }
}

void TalvikBundle::checkJournals() const
{
    // The pointers into actionPlans_ stay valid for the loop because the method is const and the
    // vector is not touched. Plan ids were already found distinct, so no emplace is dropped.
    std::unordered_map<UUID, const ActionPlan*> plansByID;
    for (const auto& plan : actionPlans_)
        plansByID.emplace(plan.id(), &plan);
    for (const auto& journal : journals_) {
        auto plan = plansByID.find(journal.planID());
        if (plan == plansByID.end())
            throw WorkbenchValidationError::danglingReference(journal.planID());
        // A journal is checked against the operations of its own plan only, not against those of
        // other plans.
        std::unordered_set<UUID> operationIDs;
        for (const auto& operation : plan->second->operations())
            operationIDs.insert(operation.id());
        journal.validate(operationIDs);
    }
}

bool operator==(const TalvikBundle& a, const TalvikBundle& b)
{
    // Every field takes part, the signature included, so two bundles that differ only in their
    // signature are unequal.
    return a.schemaVersion_ == b.schemaVersion_ && a.id_ == b.id_ && a.producer_ == b.producer_
        && a.captureBatch_ == b.captureBatch_ && a.artifactRevisions_ == b.artifactRevisions_
        && a.findingReferences_ == b.findingReferences_ && a.actionPlans_ == b.actionPlans_
        && a.journals_ == b.journals_ && a.signature_ == b.signature_;
}

bool operator==(const TalvikProducer& a, const TalvikProducer& b)
{
    return sameText(a.name_, b.name_) && sameText(a.version_, b.version_) && sameText(a.capabilities_, b.capabilities_);
}

bool operator==(const TalvikBundleReference& a, const TalvikBundleReference& b)
{
    return a.id_ == b.id_ && sameText(a.relativePath_, b.relativePath_) && sameText(a.sha256_, b.sha256_);
}

bool operator==(const TalvikBundleSignature& a, const TalvikBundleSignature& b)
{
    return sameText(a.algorithm_, b.algorithm_) && sameText(a.keyIdentifier_, b.keyIdentifier_)
        && sameText(a.value_, b.value_);
}

nlohmann::ordered_json TalvikBundle::toJSON() const
{
    // ordered_json keeps insertion order, so the keys are written in this order.
    nlohmann::ordered_json json;
    json["schemaVersion"] = schemaVersion_;
    json["id"] = id_;
    json["producer"] = producer_;
    json["captureBatch"] = captureBatch_;
    json["artifactRevisions"] = artifactRevisions_;
    json["findingReferences"] = findingReferences_;
    json["actionPlans"] = actionPlans_;
    json["journals"] = journals_;
    // The signature goes through setIfPresent, matching the optional read in fromJSON; every other
    // key is always written.
    setIfPresent(json, "signature", signature_);
    return json;
}

TalvikBundle TalvikBundle::fromJSON(const JSONReader& reader)
{
    // Every key but signature is required, and nothing here checks the values against the bundle's
    // rules.
    return {reader.required<std::int64_t>("schemaVersion"),
            reader.required<UUID>("id"),
            reader.required<TalvikProducer>("producer"),
            reader.required<CaptureBatch>("captureBatch"),
            reader.required<std::vector<ArtifactRevision>>("artifactRevisions"),
            reader.required<std::vector<TalvikBundleReference>>("findingReferences"),
            reader.required<std::vector<ActionPlan>>("actionPlans"),
            reader.required<std::vector<ActionJournal>>("journals"),
            reader.optional<TalvikBundleSignature>("signature")};
}

nlohmann::ordered_json TalvikProducer::toJSON() const
{
    nlohmann::ordered_json json;
    json["name"] = name_;
    json["version"] = version_;
    json["capabilities"] = capabilities_;
    return json;
}

TalvikProducer TalvikProducer::fromJSON(const JSONReader& reader)
{
    // The capabilities array is required even when it would be empty.
    return {reader.required<std::string>("name"), reader.required<std::string>("version"),
            reader.required<std::vector<std::string>>("capabilities")};
}

nlohmann::ordered_json TalvikBundleReference::toJSON() const
{
    nlohmann::ordered_json json;
    json["id"] = id_;
    json["relativePath"] = relativePath_;
    json["sha256"] = sha256_;
    return json;
}

TalvikBundleReference TalvikBundleReference::fromJSON(const JSONReader& reader)
{
    // Path and hash are taken as read; checkFindingReferences is what checks them.
    return {reader.required<UUID>("id"), reader.required<std::string>("relativePath"),
            reader.required<std::string>("sha256")};
}

nlohmann::ordered_json TalvikBundleSignature::toJSON() const
{
    nlohmann::ordered_json json;
    json["algorithm"] = algorithm_;
    json["keyIdentifier"] = keyIdentifier_;
    json["value"] = value_;
    return json;
}

TalvikBundleSignature TalvikBundleSignature::fromJSON(const JSONReader& reader)
{
    // Empty fields are accepted here; checkSignaturePresence rejects them during validate.
    return {reader.required<std::string>("algorithm"), reader.required<std::string>("keyIdentifier"),
            reader.required<std::string>("value")};
}

} // namespace quillbrae
