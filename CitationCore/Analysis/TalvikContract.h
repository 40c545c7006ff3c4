#pragma once

#include "Analysis/JSONValue.h"
#include "Analysis/TalvikColumnKind.h"
#include "Analysis/TalvikRecords.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// The versioned report of the local dataset analyzer: the profile of one dataset or the comparison
// of two. A contract exists only as the result of TalvikContractDecoder::decode, so every contract
// in the system has passed the strict checks; it is immutable afterwards.
//
// The per-column entries stay raw JSON values, so that a comparison side written as null stays an
// explicit null whenever the contract is written again; columnProfiles() and comparisonColumns()
// give the typed views.
class TalvikContract {
public:
    std::int64_t contractVersion() const { return contractVersion_; }
    TalvikContractKind kind() const { return kind_; }
    const JSONValue::Object& provenance() const { return provenance_; }
    const JSONValue::Object& options() const { return options_; }
    const TalvikEngine& engine() const { return engine_; }
    const std::vector<JSONValue>& columns() const { return columns_; }
    const std::vector<TalvikAlert>& alerts() const { return alerts_; }
    const std::optional<JSONValue::Object>& extensions() const { return extensions_; }
    const std::optional<TalvikDescriptor>& descriptor() const { return descriptor_; }
    const std::optional<TalvikCorrelations>& correlations() const { return correlations_; }
    const std::optional<TalvikSides>& sides() const { return sides_; }

    // The semantic check, the last step of decoding. Throws TalvikContractError.
    void validate() const;

    // The typed views of "columns". Throw TalvikContractError(malformed) when the entries do not
    // have that shape (a comparison's columns read as profiles, for instance).
    std::vector<TalvikColumnProfile> columnProfiles() const;
    std::vector<TalvikComparisonColumn> comparisonColumns() const;

    // Every field under its own name, absent optional fields left out.
    nlohmann::json toJSON() const;

    // The bytes stored and sent: sorted keys, "/" unescaped, compact, integral numbers without a
    // fraction. Decoding them gives an equal contract.
    std::string canonicalJSON() const;

    friend bool operator==(const TalvikContract&, const TalvikContract&) = default;

private:
    friend class TalvikContractDecoder;

    TalvikContract() = default;
    // The typed reading of an already checked document (types and presence only).
    static TalvikContract fromJSON(const JSONReader& reader);

    std::int64_t contractVersion_ = 0;
    TalvikContractKind kind_ = TalvikContractKind::datasetProfile;
    JSONValue::Object provenance_;
    JSONValue::Object options_;
    TalvikEngine engine_;
    std::vector<JSONValue> columns_;
    std::vector<TalvikAlert> alerts_;
    std::optional<JSONValue::Object> extensions_;
    std::optional<TalvikDescriptor> descriptor_;
    std::optional<TalvikCorrelations> correlations_;
    std::optional<TalvikSides> sides_;
};

} // namespace quillbrae
