/*
 * Reads a contract from JSON into typed fields, keeping the columns as raw JSON values because
 * their shape depends on the contract kind. `fromJSON` only checks that keys are present and
 * typed. `validate` then applies the version, engine and kind-specific rules, decoding columns on
 * demand by writing them back to JSON and reading them as profiles or comparison columns. `toJSON`
 * writes the fields back, leaving out absent optional sections, and `canonicalJSON` encodes that
 * result.
 */
#include "Analysis/TalvikContract.h"

#include "Analysis/TalvikContractError.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/RawValues.h"

namespace quillbrae {
namespace {

[[noreturn]] void throwMalformed()
{
    throw TalvikContractError(TalvikContractError::Kind::malformed);
}

// Writes the entries back to JSON and reads them as the typed view.
template <typename Record>
std::vector<Record> decodeEntries(const std::vector<JSONValue>& entries)
{
    // The entries are wrapped under a "columns" key so that JSONReader can decode them as one
    // vector. A read failure becomes a malformed-contract error, so callers of `validate` and the
    // column accessors see that error type.
    try {
        const nlohmann::json document = {{"columns", JSONValue::array(entries).toJSON()}};
        return JSONReader(document).required<std::vector<Record>>("columns");
    } catch (const JSONReadError&) {
        throwMalformed();
    }
}

} // namespace

TalvikContract TalvikContract::fromJSON(const JSONReader& reader)
{
    TalvikContract contract;
    contract.contractVersion_ = reader.required<std::int64_t>("contractVersion");
    contract.kind_ = requiredRawValue<TalvikContractKind>(reader, "kind");
    contract.provenance_ = reader.required<JSONValue::Object>("provenance");
    contract.options_ = reader.required<JSONValue::Object>("options");
    contract.engine_ = reader.required<TalvikEngine>("engine");
    contract.columns_ = reader.required<std::vector<JSONValue>>("columns");
    contract.alerts_ = reader.required<std::vector<TalvikAlert>>("alerts");
    // Absent optional keys leave these members empty; `validate` decides which ones each kind
    // needs.
    contract.extensions_ = reader.optional<JSONValue::Object>("extensions");
    contract.descriptor_ = reader.optional<TalvikDescriptor>("descriptor");
    contract.correlations_ = reader.optional<TalvikCorrelations>("correlations");
    contract.sides_ = reader.optional<TalvikSides>("sides");
    return contract;
}

void TalvikContract::validate() const
{
    // Checked first, so a contract of another version reports unsupportedVersion rather than a
    // malformed error from the later checks.
    if (contractVersion_ != 1)
        throw TalvikContractError(TalvikContractError::Kind::unsupportedVersion);
    if (engine_.name.empty() || engine_.version.empty())
        throwMalformed();
    switch (kind_) {
    // A comparison needs sides and forbids a descriptor and correlations. The decoded columns are
    // discarded; decoding runs only so that undecodable columns throw.
    case TalvikContractKind::datasetComparison:
        if (!sides_ || descriptor_ || correlations_)
            throwMalformed();
        comparisonColumns();
        return;
    // A profile needs a descriptor and forbids sides; correlations may be present or absent.
    case TalvikContractKind::datasetProfile:
        if (!descriptor_ || sides_)
            throwMalformed();
        for (const TalvikColumnProfile& profile : columnProfiles()) {
            // nullCount is deliberately not compared with count.
            const bool rateInRange = profile.nullRate >= 0 && profile.nullRate <= 1; // false for NaN
            // For example, a nullRate of 1.5 or a count of -1 throws, while rates of exactly 0 or
            // 1 pass.
            if (profile.count < 0 || profile.nullCount < 0 || (profile.uniqueCount && *profile.uniqueCount < 0)
                || !rateInRange)
                throwMalformed();
        }
        return;
    }
}

// Decodes again on each call; nothing is cached.
std::vector<TalvikColumnProfile> TalvikContract::columnProfiles() const
{
    return decodeEntries<TalvikColumnProfile>(columns_);
}

std::vector<TalvikComparisonColumn> TalvikContract::comparisonColumns() const
{
    return decodeEntries<TalvikComparisonColumn>(columns_);
}

nlohmann::json TalvikContract::toJSON() const
{
    nlohmann::json alerts = nlohmann::json::array();
    for (const TalvikAlert& alert : alerts_)
        alerts.push_back(alert.toJSON());
    nlohmann::json object = {
        {"contractVersion", contractVersion_},
        {"kind", rawValue(kind_)},
        {"provenance", JSONValue::object(provenance_).toJSON()},
        {"options", JSONValue::object(options_).toJSON()},
        {"engine", engine_.toJSON()},
        {"columns", JSONValue::array(columns_).toJSON()},
        {"alerts", std::move(alerts)},
    };
    // Written only when present, so a contract read and written back keeps absent keys absent.
    if (extensions_)
        object["extensions"] = JSONValue::object(*extensions_).toJSON();
    if (descriptor_)
        object["descriptor"] = descriptor_->toJSON();
    if (correlations_)
        object["correlations"] = correlations_->toJSON();
    if (sides_)
        object["sides"] = sides_->toJSON();
    return object;
}

std::string TalvikContract::canonicalJSON() const
{
    return encodeCanonicalJSON(toJSON());
}

} // namespace quillbrae
