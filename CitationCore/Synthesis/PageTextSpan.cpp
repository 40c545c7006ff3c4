/*
 * Reads, writes and compares the three records that locate text on a page: a bare page span, a
 * section span with a title, and an evidence span with an optional label. Each record is read by
 * key through JSONReader and written as an ordered object with the keys in the same order. The
 * outer records nest their span under "span". Texts compare by canonical equivalence, not byte by
 * byte.
 */
#include "Synthesis/PageTextSpan.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {

PageTextSpan PageTextSpan::fromJSON(const JSONReader& reader)
{
    return {.pageNumber = reader.required<std::int64_t>("pageNumber"),
            .startOffset = reader.required<std::int64_t>("startOffset"),
            .endOffset = reader.required<std::int64_t>("endOffset")};
}

void to_json(nlohmann::ordered_json& json, const PageTextSpan& span)
{
    // Resetting to an empty object first drops whatever the target held, so only these three keys
    // appear, in this order.
    json = nlohmann::ordered_json::object();
    json["pageNumber"] = span.pageNumber;
    json["startOffset"] = span.startOffset;
    json["endOffset"] = span.endOffset;
}

DocumentSectionSpan DocumentSectionSpan::fromJSON(const JSONReader& reader)
{
    return {.title = reader.required<std::string>("title"), .span = reader.required<PageTextSpan>("span")};
}

bool operator==(const DocumentSectionSpan& lhs, const DocumentSectionSpan& rhs)
{
    // Titles equal under canonical equivalence match even when their bytes differ; the span
    // compares field by field through its defaulted operator.
    return canonicallyEquivalent(lhs.title, rhs.title) && lhs.span == rhs.span;
}

void to_json(nlohmann::ordered_json& json, const DocumentSectionSpan& section)
{
    json = nlohmann::ordered_json::object();
    json["title"] = section.title;
    json["span"] = section.span;
}

DocumentEvidenceSpan DocumentEvidenceSpan::fromJSON(const JSONReader& reader)
{
    return {.label = reader.optional<std::string>("label"), .span = reader.required<PageTextSpan>("span")};
}

bool operator==(const DocumentEvidenceSpan& lhs, const DocumentEvidenceSpan& rhs)
{
    return bothAbsentOrCanonicallyEquivalent(lhs.label, rhs.label) && lhs.span == rhs.span;
}

void to_json(nlohmann::ordered_json& json, const DocumentEvidenceSpan& evidence)
{
    json = nlohmann::ordered_json::object();
    // A label that is not present leaves the key out instead of writing null, so the optional read
    // in fromJSON gives no label again.
    setIfPresent(json, "label", evidence.label);
    json["span"] = evidence.span;
}

} // namespace quillbrae
