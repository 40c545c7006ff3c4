#pragma once

#include "Platform/RawValues.h"
#include "Tabular/TabularDataset.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

class JSONReader;

enum class StudyArtifactKind { table, figure };

template <>
struct RawValues<StudyArtifactKind> {
    static constexpr std::array<std::string_view, 2> names{"table", "figure"};
};

// One table or figure that a document's text announces by a caption line, found on one page of a
// document text artifact; a table carries the grid found under its caption.
class StudyArtifactCandidate {
public:
    // The identity is derived: documentID, sourceHash, the page number in decimal, the kind's raw
    // value, label and caption, joined by "|". Confidence, method and table take no part in it.
    StudyArtifactCandidate(std::string documentID, std::string sourceHash, std::int64_t pageNumber,
                           StudyArtifactKind kind, std::string label, std::string caption, double confidence,
                           std::string method, std::optional<TabularDataset> table);

    const std::string& identity() const { return identity_; }
    const std::string& documentID() const { return documentID_; }
    // The sourceHash of the text artifact that was searched.
    const std::string& sourceHash() const { return sourceHash_; }
    // The page that holds the caption.
    std::int64_t pageNumber() const { return pageNumber_; }
    StudyArtifactKind kind() const { return kind_; }
    // "Table" or "Figure", a space and the caption's label token ("Table 2", "Figure IV").
    const std::string& label() const { return label_; }
    // The caption's text after the label; may be empty.
    const std::string& caption() const { return caption_; }
    double confidence() const { return confidence_; }
    // How the candidate was found.
    const std::string& method() const { return method_; }
    // The grid under a table's caption; absent for a figure.
    const std::optional<TabularDataset>& table() const { return table_; }

    // Keys are the field names; "table" may be missing or null, every other key is required; other
    // keys are ignored. The identity is taken as stored, not derived again.
    static StudyArtifactCandidate fromJSON(const JSONReader& reader);
    // "table" is written only for a candidate that has one.
    nlohmann::ordered_json toJSON() const;

    // All ten fields; texts by canonical equivalence, confidences as floating-point numbers.
    friend bool operator==(const StudyArtifactCandidate& lhs, const StudyArtifactCandidate& rhs);

private:
    StudyArtifactCandidate() = default;

    std::string identity_;
    std::string documentID_;
    std::string sourceHash_;
    std::int64_t pageNumber_ = 0;
    StudyArtifactKind kind_ = StudyArtifactKind::table;
    std::string label_;
    std::string caption_;
    double confidence_ = 0;
    std::string method_;
    std::optional<TabularDataset> table_;
};

} // namespace quillbrae
