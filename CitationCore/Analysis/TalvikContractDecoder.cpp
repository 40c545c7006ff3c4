/*
 * Turns contract bytes into a TalvikContract in four stages, each failure reported as a
 * TalvikContractError: parsing, the strict structural check of the raw JSON tree, the typed
 * reading by TalvikContract::fromJSON, and the semantic validate(). The structural check runs
 * first, so fromJSON only ever sees a tree whose keys, types and ranges are already right, and any
 * JSONReadError it still raises is folded into malformed. Within checkStructure the version is
 * tested before the kind, and both before any nested rule, which fixes the error a document with
 * several faults reports. The small predicates below are shared by the per-section check
 * functions.
 */
#include "Analysis/TalvikContractDecoder.h"

#include "Analysis/TalvikContractError.h"
#include "Platform/JSONReader.h"
#include "Platform/TextPattern.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace quillbrae {
namespace {

using Kind = TalvikContractError::Kind;

// Every refusal leaves through here, so no caller needs a return path after a failed rule.
[[noreturn]] void fail(Kind kind)
{
    throw TalvikContractError(kind);
}

// Any broken shape or range rule is reported as malformed; only the version, the kind and
// out-of-range literals get kinds of their own.
void require(bool condition)
{
    if (!condition)
        fail(Kind::malformed);
}

bool isFiniteNumber(const nlohmann::json& value)
{
    // nlohmann keeps booleans apart from numbers, so true never counts as 1.
    return value.is_number() && std::isfinite(value.get<double>());
}

bool isIntegralNumber(const nlohmann::json& value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return true;
    if (!isFiniteNumber(value))
        return false;
    const double number = value.get<double>();
    return std::trunc(number) == number;
}

// Finite, integral and not negative.
bool isInteger(const nlohmann::json& value)
{
    // Written as !(x < 0), so -0.0, which is integral, counts as zero and passes.
    return isIntegralNumber(value) && !(value.get<double>() < 0);
}

// Null passes without consulting the rule, so the rule only ever sees non-null values.
bool isNullOr(const nlohmann::json& value, bool (*rule)(const nlohmann::json&))
{
    return value.is_null() || rule(value);
}

bool isString(const nlohmann::json& value)
{
    return value.is_string();
}

bool isColumnKind(const nlohmann::json& value)
{
    // The raw value must match a TalvikColumnKind exactly; fromRawValue is case-sensitive, so
    // "Numeric" is refused.
    return value.is_string() && fromRawValue<TalvikColumnKind>(value.get_ref<const std::string&>()).has_value();
}

// Equal size plus every listed key present means the object holds exactly these keys, since JSON
// object keys are unique; a non-object is refused. Passing this first lets callers index the
// listed keys with const operator[], which must not be used on a missing key.
bool hasExactKeys(const nlohmann::json& object, std::initializer_list<std::string_view> keys)
{
    if (!object.is_object() || object.size() != keys.size())
        return false;
    for (std::string_view key : keys)
        if (!object.contains(key))
            return false;
    return true;
}

// Does not check the type itself: callers test is_object first, since items() on an array would
// yield index keys. An absent key passes, so this only rules out unknown keys.
bool hasOnlyKeys(const nlohmann::json& object, std::initializer_list<std::string_view> allowed)
{
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (std::string_view candidate : allowed)
            known = known || key == candidate;
        if (!known)
            return false;
    }
    return true;
}

bool isAlertCode(const std::string& code)
{
    // Dot-separated identifiers, each starting with a letter: "schema.drift" matches, while
    // "schema..drift", ".schema" and "2schema" do not. Being a function-local static, the pattern
    // is built once on first use.
    static const TextPattern pattern("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*$");
    // The whole code must match: "$" alone would also accept a code that ends in a line break.
    const auto match = pattern.firstMatch(code);
    // A match that starts later or stops early means part of the code lies outside the pattern.
    return match && match->whole().begin == 0 && match->whole().end == code.size();
}

void checkAlert(const nlohmann::json& alert)
{
    // Exact keys come first, so the lookups below are all on present keys.
    require(hasExactKeys(alert, {"level", "code", "message"}));
    const nlohmann::json& level = alert["level"];
    const nlohmann::json& code = alert["code"];
    require(level.is_string() && code.is_string() && alert["message"].is_string());
    // Only these three levels are accepted; any other string, such as "notice", is malformed.
    require(level == "info" || level == "warn" || level == "error");
    require(isAlertCode(code.get_ref<const std::string&>()));
}

void checkAlerts(const nlohmann::json& alerts)
{
    // An empty alert list is allowed.
    require(alerts.is_array());
    for (const nlohmann::json& alert : alerts)
        checkAlert(alert);
}

void checkSchema(const nlohmann::json& schema)
{
    // Only the values are checked: any column name is allowed, and so is an empty schema.
    require(schema.is_object());
    for (const auto& [name, kind] : schema.items())
        require(isColumnKind(kind));
}

void checkProvenance(const nlohmann::json& provenance)
{
    // generatedAt is the only key allowed and is optional; when present it must be a string or
    // null.
    require(provenance.is_object() && hasOnlyKeys(provenance, {"generatedAt"}));
    if (provenance.contains("generatedAt"))
        require(isNullOr(provenance["generatedAt"], isString));
}

void checkOptions(const nlohmann::json& options)
{
    // Every member is optional, so {} passes. When present, mode is any string, and sampledRows
    // and seed are non-negative integers.
    require(options.is_object() && hasOnlyKeys(options, {"mode", "sampledRows", "seed"}));
    if (options.contains("mode"))
        require(options["mode"].is_string());
    for (const char* key : {"sampledRows", "seed"})
        if (options.contains(key))
            require(isInteger(options[key]));
}

void checkEngine(const nlohmann::json& engine)
{
    // Both members are required and neither may be empty, unlike most strings in the contract.
    require(hasExactKeys(engine, {"name", "version"}));
    for (const char* key : {"name", "version"})
        require(engine[key].is_string() && !engine[key].get_ref<const std::string&>().empty());
}

void checkDescriptor(const nlohmann::json& descriptor)
{
    require(hasExactKeys(descriptor, {"source", "rowCount", "schema"}));
    // rowCount must be present but may be null.
    require(descriptor["source"].is_string() && isNullOr(descriptor["rowCount"], isInteger));
    checkSchema(descriptor["schema"]);
}

void checkSide(const nlohmann::json& side)
{
    require(hasExactKeys(side, {"label", "source", "rowCount", "schema"}));
    require(side["label"].is_string() && side["source"].is_string() && isNullOr(side["rowCount"], isInteger));
    checkSchema(side["schema"]);
}

void checkColumnProfile(const nlohmann::json& profile)
{
    // All nine members are required; a member without a value is written as null rather than left
    // out.
    require(hasExactKeys(
        profile, {"name", "kind", "count", "nullCount", "uniqueCount", "nullRate", "stats", "details", "alerts"}));
    require(profile["name"].is_string() && isColumnKind(profile["kind"]));
    // Each count is checked on its own; nothing here relates nullCount to count.
    require(isInteger(profile["count"]) && isInteger(profile["nullCount"])
            && isNullOr(profile["uniqueCount"], isInteger));
    const nlohmann::json& nullRate = profile["nullRate"];
    // Inclusive range: 0 and 1 pass, while 1.0000001 and -0.5 do not.
    require(isFiniteNumber(nullRate) && nullRate.get<double>() >= 0 && nullRate.get<double>() <= 1);
    // stats and details must be objects, but their contents are open and not checked here.
    require(profile["stats"].is_object() && profile["details"].is_object());
    checkAlerts(profile["alerts"]);
}

void checkComparisonColumn(const nlohmann::json& column)
{
    require(hasExactKeys(column, {"name", "sideKinds", "compatible", "profiles", "delta", "notes"}));
    require(column["name"].is_string());
    const nlohmann::json& sideKinds = column["sideKinds"];
    require(hasExactKeys(sideKinds, {"a", "b"}));
    // Either side kind may be null. Nothing here ties the kinds to the profiles or to compatible.
    require(isNullOr(sideKinds["a"], isColumnKind) && isNullOr(sideKinds["b"], isColumnKind));
    require(column["compatible"].is_boolean());
    const nlohmann::json& profiles = column["profiles"];
    require(hasExactKeys(profiles, {"a", "b"}));
    // A non-null side profile gets the full column-profile rules, so a broken count inside it
    // refuses the whole document.
    for (const char* side : {"a", "b"})
        if (!profiles[side].is_null())
            checkColumnProfile(profiles[side]);
    require(column["delta"].is_object());
    const nlohmann::json& notes = column["notes"];
    require(notes.is_array());
    for (const nlohmann::json& note : notes)
        require(note.is_string());
}

void checkCorrelations(const nlohmann::json& correlations)
{
    require(hasExactKeys(correlations, {"labels", "values", "pairCounts"}));
    const nlohmann::json& labels = correlations["labels"];
    require(labels.is_array());
    for (const nlohmann::json& label : labels)
        require(label.is_string());
    // labels fixes the size n, and both matrices must be n rows of n entries. Two labels need 2×2
    // values and 2×2 pairCounts, so a row of three is refused.
    const std::size_t size = labels.size();
    const nlohmann::json& values = correlations["values"];
    const nlohmann::json& pairCounts = correlations["pairCounts"];
    require(values.is_array() && values.size() == size && pairCounts.is_array() && pairCounts.size() == size);
    for (const nlohmann::json& row : values) {
        require(row.is_array() && row.size() == size);
        for (const nlohmann::json& value : row)
            require(isNullOr(value, isFiniteNumber));
    }
    for (const nlohmann::json& row : pairCounts) {
        require(row.is_array() && row.size() == size);
        for (const nlohmann::json& count : row)
            require(isInteger(count));
    }
}

// The strict check of the parsed document, in the documented order: the version, the kind, then
// the key set of that kind and every nested rule.
TalvikContractKind checkStructure(const nlohmann::json& root)
{
    const auto version = root.find("contractVersion");
    // The value is tested before its type rule. Any integral value other than 1, including -1 and
    // 2, is unsupportedVersion, while 1.0 passes as 1. A non-integral or non-numeric version falls
    // to the require below and is malformed.
    if (version != root.end() && isIntegralNumber(*version) && version->get<double>() != 1)
        fail(Kind::unsupportedVersion);
    require(version != root.end() && isInteger(*version));

    // Tested only after the version, so a document with version 2 and an unknown kind reports
    // unsupportedVersion.
    const auto kindValue = root.find("kind");
    if (kindValue == root.end() || !kindValue->is_string())
        fail(Kind::invalidKind);
    const auto kind = fromRawValue<TalvikContractKind>(kindValue->get_ref<const std::string&>());
    if (!kind)
        fail(Kind::invalidKind);

    const bool profile = *kind == TalvikContractKind::datasetProfile;
    // Presence is tested before the nested checks, so the const operator[] lookups below never
    // touch a missing key.
    for (const char* key : {"contractVersion", "kind", "provenance", "options", "engine", "columns", "alerts"})
        require(root.contains(key));
    // The kind picks the discriminating member. A profile needs descriptor and may have
    // correlations, while a comparison needs sides. Carrying the other kind's member counts as an
    // unknown key.
    require(profile ? root.contains("descriptor") : root.contains("sides"));
    require(profile ? hasOnlyKeys(root,
                                  {"contractVersion", "kind", "provenance", "options", "engine", "columns", "alerts",
                                   "extensions", "descriptor", "correlations"})
                    : hasOnlyKeys(root,
                                  {"contractVersion", "kind", "provenance", "options", "engine", "columns", "alerts",
                                   "extensions", "sides"}));

    checkProvenance(root["provenance"]);
    checkOptions(root["options"]);
    checkEngine(root["engine"]);
    // extensions is optional, but when present it must be an object; null is refused.
    if (root.contains("extensions"))
        require(root["extensions"].is_object());
    checkAlerts(root["alerts"]);
    const nlohmann::json& columns = root["columns"];
    require(columns.is_array());
    if (profile) {
        checkDescriptor(root["descriptor"]);
        for (const nlohmann::json& column : columns)
            checkColumnProfile(column);
        if (root.contains("correlations"))
            checkCorrelations(root["correlations"]);
    } else {
        const nlohmann::json& sides = root["sides"];
        require(hasExactKeys(sides, {"a", "b"}));
        checkSide(sides["a"]);
        checkSide(sides["b"]);
        for (const nlohmann::json& column : columns)
            checkComparisonColumn(column);
    }
    return *kind;
}

nlohmann::json parseDocument(std::string_view bytes)
{
    try {
        return parseJSON(bytes);
    } catch (const JSONReadError& error) {
        // An out-of-range literal such as 1e400 is the only parse failure with its own kind; every
        // other parse error becomes malformed.
        fail(error.kind() == JSONReadError::Kind::numberOutOfRange ? Kind::nonFiniteNumber : Kind::malformed);
    }
}

} // namespace

TalvikContract TalvikContractDecoder::decode(std::string_view bytes)
{
    const nlohmann::json root = parseDocument(bytes);
    // checkStructure uses find and contains on the root, so an array or string root is refused
    // here as malformed.
    require(root.is_object());
    checkStructure(root);
    TalvikContract contract;
    try {
        // fromJSON reads types and presence that checkStructure has already assured. A
        // JSONReadError it still raises becomes malformed, so decode throws nothing but
        // TalvikContractError.
        contract = TalvikContract::fromJSON(JSONReader(root));
    } catch (const JSONReadError&) {
        fail(Kind::malformed);
    }
    // The semantic check runs last, on the typed contract; only a contract that passes it is
    // returned.
    contract.validate();
    return contract;
}

} // namespace quillbrae
