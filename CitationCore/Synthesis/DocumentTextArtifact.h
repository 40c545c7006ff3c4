#pragma once

#include "Platform/RawValues.h"
#include "Synthesis/PageTextSpan.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

class JSONReader;

// How the page texts of a document were obtained.
enum class DocumentTextExtractionMethod {
    // All from the document's own text layer.
    embeddedText,
    // Only from character recognition of rendered pages.
    opticalCharacterRecognition,
    // Some pages from the text layer, some from recognition.
    mixed,
};

template <>
struct RawValues<DocumentTextExtractionMethod> {
    static constexpr std::array<std::string_view, 3> names{"embeddedText", "opticalCharacterRecognition", "mixed"};
};

// The text of one page, possibly empty; pages are numbered from 1.
struct DocumentPageText {
    std::int64_t pageNumber = 0;
    std::string text;

    // {"pageNumber", "text"}, both required; other keys are ignored.
    static DocumentPageText fromJSON(const JSONReader& reader);

    // The texts compare by canonical equivalence.
    friend bool operator==(const DocumentPageText& lhs, const DocumentPageText& rhs);
};

void to_json(nlohmann::ordered_json& json, const DocumentPageText& page);

// An excerpt of one page, for display and as synthesis input. It is never stored.
struct EvidencePreview {
    std::int64_t pageNumber = 0;
    std::string text;

    // The texts compare by canonical equivalence.
    friend bool operator==(const EvidencePreview& lhs, const EvidencePreview& rhs);
};

// The text of one source document, page by page, with the fingerprints of the file and of the
// extractor that produced it and the spans that point into the page texts. Nothing is checked on
// construction: an artifact read back from storage may hold any page numbers in any order, and
// spans that point past its pages.
//
// Stored bytes are parsed with parseJSONWithUniqueKeys, so that a record with a repeated key is
// refused rather than read one way here and another way elsewhere.
struct DocumentTextArtifact {
    // SHA-256 of the source file, 64 lower-case hexadecimal characters.
    std::string sourceHash;
    // SHA-256 naming the extractor and its version, 64 lower-case hexadecimal characters.
    std::string extractorHash;
    std::string extractionVersion;
    DocumentTextExtractionMethod extractionMethod = DocumentTextExtractionMethod::embeddedText;
    std::vector<DocumentPageText> pages;
    std::vector<DocumentSectionSpan> sections;
    std::vector<DocumentEvidenceSpan> evidence;

    // The span's characters on the first page that carries its page number, at most
    // `maximumCharacters` of them from the span's start, unchanged. Absent for a negative budget, a
    // page number no page has, a negative start, an end before the start, or an end past the
    // page's text (an end equal to its character count is fine).
    std::optional<EvidencePreview> evidencePreview(const PageTextSpan& span, std::int64_t maximumCharacters) const;

    // Every key is required; a method other than the three raw values fails with invalidValue;
    // other keys are ignored.
    static DocumentTextArtifact fromJSON(const JSONReader& reader);

    // Texts compare by canonical equivalence, lists element by element in order.
    friend bool operator==(const DocumentTextArtifact& lhs, const DocumentTextArtifact& rhs);
};

void to_json(nlohmann::ordered_json& json, const DocumentTextArtifact& artifact);

} // namespace quillbrae
