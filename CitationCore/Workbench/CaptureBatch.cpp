/*
 * Validates capture batches and their items, selects items by proposed route, compares them and
 * converts them to and from JSON. CaptureBatch::validate first applies the batch-wide rules, then
 * runs validateItem on each item in order. validateItem checks name, reference and byte count,
 * then the routing proposal, then the hash, then the source, and throws at the first broken rule.
 * Equality compares texts through sameText, and toJSON and fromJSON share their keys, with
 * optional fields written through setIfPresent and read through reader.optional.
 */
#include "Workbench/CaptureBatch.h"

#include "Platform/HTTPURL.h"
#include "Platform/Text.h"
#include "Workbench/WorkbenchEquality.h"
#include "Workbench/WorkbenchJSON.h"
#include "Workbench/WorkbenchTextRules.h"
#include "Workbench/WorkbenchValidationError.h"

#include <unordered_set>

namespace quillbrae {
namespace {

// Parses the address only: it is never fetched and its host is never resolved.
bool isHTTPAddressWithHost(const std::string& address)
{
    // libcurl forgives a missing or extra slash ("https:/host", "https:///path" naming host
    // "path"); an address must spell out its authority after exactly two slashes.
    const auto authority = address.find(':') + 1;
    if (address.compare(authority, 2, "//") != 0 || address.size() <= authority + 2 || address[authority + 2] == '/')
        return false;
    // Only after the slash checks does HTTPURL judge the rest, and the parsed host must also hold
    // non-blank text.
    const auto url = HTTPURL::parse(address);
    return url && isNonBlankText(url->host);
}

bool hasValidSource(const CaptureSource& source)
{
    // A remote reference needs an address that passes isHTTPAddressWithHost, while a local access
    // reference must carry no address at all, not even an empty one.
    switch (source.kind()) {
    case CaptureSource::Kind::remoteReference:
        return source.remoteURI() && isHTTPAddressWithHost(*source.remoteURI());
    case CaptureSource::Kind::localAccessReference:
        return !source.remoteURI();
    }
    // Reached only for a kind value outside the enumeration, which counts as invalid.
    return false;
}

void validateItem(const CaptureItem& item)
{
    // Names and reference IDs that are empty or only whitespace fail, as does a negative byte
    // count; zero bytes passes.
    if (!isNonBlankText(item.originalName()) || !isNonBlankText(item.source().referenceID()) || item.byteCount() < 0)
        throw WorkbenchValidationError::invalidCaptureItem(item.id());

    const auto& routing = item.routing();
    // A confidence that is not a number fails both comparisons.
    if (!(routing.confidence() >= 0.0 && routing.confidence() <= 1.0) || !isNonBlankText(routing.ruleIdentifier())
        || !isNonBlankText(routing.explanation()))
        throw WorkbenchValidationError::invalidRoutingProposal(item.id());

    // An absent hash passes; a present one, even an empty string, must satisfy isSHA256Text.
    if (item.sha256() && !isSHA256Text(*item.sha256()))
        throw WorkbenchValidationError::invalidSHA256(*item.sha256());

    // The source is checked last, so an item with both a bad hash and a bad source reports the
    // hash.
    if (!hasValidSource(item.source()))
        throw WorkbenchValidationError::invalidSourceReference(item.source().referenceID());
}

} // namespace

void CaptureBatch::validate() const
{
    // Schema version, then emptiness, then identifiers, all before any item is inspected, so a
    // duplicate id is reported even when an item is itself invalid.
    if (schemaVersion_ != currentSchemaVersion)
        throw WorkbenchValidationError::unsupportedSchemaVersion(schemaVersion_);
    if (items_.empty())
        throw WorkbenchValidationError::emptyCaptureBatch();

    // Duplicates show up as a size difference: two items sharing one id give 2 items but 1
    // identifier.
    std::unordered_set<UUID> identifiers;
    for (const auto& item : items_)
        identifiers.insert(item.id());
    if (identifiers.size() != items_.size())
        throw WorkbenchValidationError::duplicateIdentifier();

    for (const auto& item : items_)
        validateItem(item);
}

// Copies the matching items in batch order; the result is empty when none match.
std::vector<CaptureItem> CaptureBatch::items(WorkbenchRoute routedTo) const
{
    std::vector<CaptureItem> routed;
    for (const auto& item : items_)
        if (item.routing().route() == routedTo)
            routed.push_back(item);
    return routed;
}

bool operator==(const CaptureBatch& a, const CaptureBatch& b)
{
    // The optional source application goes through sameText, and the remaining fields use their
    // own equality.
    return a.schemaVersion_ == b.schemaVersion_ && a.id_ == b.id_ && a.capturedAt_ == b.capturedAt_
        && a.intake_ == b.intake_ && a.state_ == b.state_ && a.intent_ == b.intent_
        && sameText(a.sourceApplication_, b.sourceApplication_) && a.items_ == b.items_;
}

bool operator==(const CaptureItem& a, const CaptureItem& b)
{
    // Byte count and routing must match exactly, while name, content type and hash go through
    // sameText, so canonically equivalent spellings of a name count as equal.
    return a.id() == b.id() && a.source() == b.source() && sameText(a.originalName(), b.originalName())
        && a.byteCount() == b.byteCount() && sameText(a.contentType(), b.contentType())
        && sameText(a.sha256(), b.sha256()) && a.routing() == b.routing();
}

bool operator==(const CaptureSource& a, const CaptureSource& b)
{
    return a.kind() == b.kind() && sameText(a.referenceID(), b.referenceID()) && sameText(a.remoteURI(), b.remoteURI());
}

bool operator==(const RoutingProposal& a, const RoutingProposal& b)
{
    // Confidence is compared exactly with ==, with no tolerance.
    return a.route() == b.route() && a.confidence() == b.confidence()
        && sameText(a.ruleIdentifier(), b.ruleIdentifier()) && sameText(a.explanation(), b.explanation());
}

nlohmann::ordered_json CaptureBatch::toJSON() const
{
    nlohmann::ordered_json json;
    // Enumerations are written as their RawValues texts, so an intake of bundleImport becomes
    // "bundleImport".
    json["schemaVersion"] = schemaVersion_;
    json["id"] = id_;
    json["capturedAt"] = capturedAt_;
    json["intake"] = std::string(rawValue(intake_));
    json["state"] = std::string(rawValue(state_));
    json["intent"] = std::string(rawValue(intent_));
    setIfPresent(json, "sourceApplication", sourceApplication_);
    json["items"] = items_;
    return json;
}

CaptureBatch CaptureBatch::fromJSON(const JSONReader& reader)
{
    // Braced initialization evaluates its elements left to right, so the reads run in field order
    // from schemaVersion to items. The result is not validated here; callers must run validate
    // themselves.
    return {reader.required<std::int64_t>("schemaVersion"),
            reader.required<UUID>("id"),
            reader.required<std::chrono::system_clock::time_point>("capturedAt"),
            requiredRawValue<CaptureIntake>(reader, "intake"),
            requiredRawValue<CaptureState>(reader, "state"),
            requiredRawValue<CaptureIntent>(reader, "intent"),
            reader.optional<std::string>("sourceApplication"),
            reader.required<std::vector<CaptureItem>>("items")};
}

nlohmann::ordered_json CaptureItem::toJSON() const
{
    nlohmann::ordered_json json;
    json["id"] = id_;
    json["source"] = source_;
    json["originalName"] = originalName_;
    json["byteCount"] = byteCount_;
    setIfPresent(json, "contentType", contentType_);
    setIfPresent(json, "sha256", sha256_);
    json["routing"] = routing_;
    return json;
}

CaptureItem CaptureItem::fromJSON(const JSONReader& reader)
{
    // Reads follow the constructor's parameter order; contentType and sha256 may be missing from
    // the JSON.
    return {reader.required<UUID>("id"),
            reader.required<CaptureSource>("source"),
            reader.required<std::string>("originalName"),
            reader.required<std::int64_t>("byteCount"),
            reader.optional<std::string>("contentType"),
            reader.optional<std::string>("sha256"),
            reader.required<RoutingProposal>("routing")};
}

nlohmann::ordered_json CaptureSource::toJSON() const
{
    nlohmann::ordered_json json;
    json["kind"] = std::string(rawValue(kind_));
    json["referenceID"] = referenceID_;
    setIfPresent(json, "remoteURI", remoteURI_);
    return json;
}

CaptureSource CaptureSource::fromJSON(const JSONReader& reader)
{
    // The kind must be one of the Kind texts, and remoteURI may be missing.
    return {requiredRawValue<Kind>(reader, "kind"), reader.required<std::string>("referenceID"),
            reader.optional<std::string>("remoteURI")};
}

nlohmann::ordered_json RoutingProposal::toJSON() const
{
    nlohmann::ordered_json json;
    json["route"] = std::string(rawValue(route_));
    json["confidence"] = confidence_;
    json["ruleIdentifier"] = ruleIdentifier_;
    json["explanation"] = explanation_;
    return json;
}

RoutingProposal RoutingProposal::fromJSON(const JSONReader& reader)
{
    // Values are taken as read; the confidence range is enforced only by validate.
    return {requiredRawValue<WorkbenchRoute>(reader, "route"), reader.required<double>("confidence"),
            reader.required<std::string>("ruleIdentifier"), reader.required<std::string>("explanation")};
}

} // namespace quillbrae
