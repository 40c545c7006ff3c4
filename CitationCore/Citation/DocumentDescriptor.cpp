/*
 * Reads a descriptor from JSON with every key required, compares two descriptors field by field
 * with texts under Unicode canonical equivalence, and writes every field into an insertion-ordered
 * JSON object.
 */
#include "Citation/DocumentDescriptor.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {

DocumentDescriptor DocumentDescriptor::fromJSON(const JSONReader& reader)
{
    // Designated initialisers are evaluated in order, so when several keys are bad the error names
    // the first one in field order, id before relativePath and so on.
    return {.id = reader.required<UUID>("id"),
            .relativePath = reader.required<std::string>("relativePath"),
            .contentType = reader.required<std::string>("contentType"),
            .category = requiredRawValue<DocumentCategory>(reader, "category"),
            .byteCount = reader.required<std::int64_t>("byteCount"),
            .sha256 = reader.required<std::string>("sha256")};
}

bool operator==(const DocumentDescriptor& lhs, const DocumentDescriptor& rhs)
{
    // Canonical equivalence does not fold case, so a hash in upper-case hexadecimal differs from
    // the same hash in lower case.
    return lhs.id == rhs.id && canonicallyEquivalent(lhs.relativePath, rhs.relativePath)
        && canonicallyEquivalent(lhs.contentType, rhs.contentType) && lhs.category == rhs.category
        && lhs.byteCount == rhs.byteCount && canonicallyEquivalent(lhs.sha256, rhs.sha256);
}

void to_json(nlohmann::ordered_json& json, const DocumentDescriptor& descriptor)
{
    // Resetting to an empty object drops whatever the target held, so the output holds exactly
    // these keys in exactly this order.
    json = nlohmann::ordered_json::object();
    json["id"] = descriptor.id;
    json["relativePath"] = descriptor.relativePath;
    json["contentType"] = descriptor.contentType;
    json["category"] = rawValue(descriptor.category);
    json["byteCount"] = descriptor.byteCount;
    json["sha256"] = descriptor.sha256;
}

} // namespace quillbrae
