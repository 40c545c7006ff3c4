#pragma once

// The typed records of a Talvik contract. Each reads itself from its JSON object (types and
// required keys only: the strict rules are the decoder's) and writes itself under its field names,
// leaving absent optional fields out.

#include "Analysis/JSONValue.h"
#include "Analysis/TalvikColumnKind.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// Column name to kind.
using TalvikSchema = std::map<std::string, TalvikColumnKind>;

struct TalvikEngine {
    std::string name;
    std::string version;

    static TalvikEngine fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikEngine&, const TalvikEngine&) = default;
};

struct TalvikAlert {
    std::string level;
    std::string code;
    std::string message;

    static TalvikAlert fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikAlert&, const TalvikAlert&) = default;
};

// The dataset a profile describes.
struct TalvikDescriptor {
    std::string source;
    std::optional<std::int64_t> rowCount;
    TalvikSchema schema;

    static TalvikDescriptor fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikDescriptor&, const TalvikDescriptor&) = default;
};

// One of the two datasets of a comparison.
struct TalvikSide {
    std::string label;
    std::string source;
    std::optional<std::int64_t> rowCount;
    TalvikSchema schema;

    static TalvikSide fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikSide&, const TalvikSide&) = default;
};

struct TalvikSides {
    TalvikSide a; // the first, left dataset
    TalvikSide b; // the second, right dataset

    static TalvikSides fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikSides&, const TalvikSides&) = default;
};

// Square matrices over the numeric columns, rows in label order.
struct TalvikCorrelations {
    std::vector<std::string> labels;
    std::vector<std::vector<std::optional<double>>> values; // absent where there is no coefficient
    std::vector<std::vector<std::int64_t>> pairCounts;

    static TalvikCorrelations fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikCorrelations&, const TalvikCorrelations&) = default;
};

// Typed view of one entry of a profile's "columns".
struct TalvikColumnProfile {
    std::string name;
    TalvikColumnKind kind = TalvikColumnKind::unknown;
    std::int64_t count = 0;
    std::int64_t nullCount = 0;
    std::optional<std::int64_t> uniqueCount;
    double nullRate = 0;
    JSONValue::Object stats;
    JSONValue::Object details;
    std::vector<TalvikAlert> alerts;

    static TalvikColumnProfile fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikColumnProfile&, const TalvikColumnProfile&) = default;
};

struct TalvikSideKinds {
    std::optional<TalvikColumnKind> a;
    std::optional<TalvikColumnKind> b;

    static TalvikSideKinds fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikSideKinds&, const TalvikSideKinds&) = default;
};

struct TalvikProfiles {
    std::optional<TalvikColumnProfile> a;
    std::optional<TalvikColumnProfile> b;

    static TalvikProfiles fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikProfiles&, const TalvikProfiles&) = default;
};

// Typed view of one entry of a comparison's "columns".
struct TalvikComparisonColumn {
    std::string name;
    TalvikSideKinds sideKinds;
    bool compatible = false;
    TalvikProfiles profiles;
    JSONValue::Object delta;
    std::vector<std::string> notes;

    static TalvikComparisonColumn fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;
    friend bool operator==(const TalvikComparisonColumn&, const TalvikComparisonColumn&) = default;
};

} // namespace quillbrae
