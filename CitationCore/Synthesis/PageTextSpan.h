#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {

class JSONReader;

// A stretch of one page's text: the half-open range of user-perceived characters (grapheme
// clusters) from `startOffset` to `endOffset`. Nothing is checked on construction; spans read from
// storage may point anywhere, and their readers must cope.
struct PageTextSpan {
    std::int64_t pageNumber = 0;
    std::int64_t startOffset = 0;
    std::int64_t endOffset = 0;

    // {"pageNumber", "startOffset", "endOffset"}, all required; other keys are ignored.
    static PageTextSpan fromJSON(const JSONReader& reader);

    friend bool operator==(const PageTextSpan&, const PageTextSpan&) = default;
};

void to_json(nlohmann::ordered_json& json, const PageTextSpan& span);

// A titled part of a document.
struct DocumentSectionSpan {
    std::string title;
    PageTextSpan span;

    // {"title", "span"}, both required; other keys are ignored.
    static DocumentSectionSpan fromJSON(const JSONReader& reader);

    // The titles compare by canonical equivalence.
    friend bool operator==(const DocumentSectionSpan& lhs, const DocumentSectionSpan& rhs);
};

void to_json(nlohmann::ordered_json& json, const DocumentSectionSpan& section);

// A stretch that may be cited as evidence.
struct DocumentEvidenceSpan {
    std::optional<std::string> label;
    PageTextSpan span;

    // {"label", "span"}: "label" may be missing or null (no label), "span" is required; other keys
    // are ignored.
    static DocumentEvidenceSpan fromJSON(const JSONReader& reader);

    // The labels compare by canonical equivalence; no label equals only no label.
    friend bool operator==(const DocumentEvidenceSpan& lhs, const DocumentEvidenceSpan& rhs);
};

// No label is written as no "label" key.
void to_json(nlohmann::ordered_json& json, const DocumentEvidenceSpan& evidence);

} // namespace quillbrae
