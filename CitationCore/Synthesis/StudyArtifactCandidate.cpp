/*
 * Builds, stores and compares one table or figure found under a caption. The public constructor
 * derives the identity string from the naming fields. fromJSON fills a default-constructed
 * candidate field by field and keeps whatever identity was stored, even one the naming fields
 * would not produce. toJSON writes the same keys in a fixed order, nesting the table as its own
 * object. A local wrapper reads that object back.
 */
#include "Synthesis/StudyArtifactCandidate.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {
namespace {

// A stored candidate's grid. Reading it is not cancellable: the grid of one caption is as small as
// the page it was found on.
struct StoredTable {
    TabularDataset dataset;

    // Adapts TabularDataset::fromJSON, which takes a second argument (given empty here), to the
    // one-argument fromJSON form that the other records use.
    static StoredTable fromJSON(const JSONReader& reader) { return {TabularDataset::fromJSON(reader, {})}; }
};

} // namespace

// The identity is built from the parameters before they are moved into the fields: members
// initialize in declaration order and identity_ is declared first. Example: D1, H1, page 12,
// figure, "Figure 1" and an empty caption give "D1|H1|12|figure|Figure 1|".
StudyArtifactCandidate::StudyArtifactCandidate(std::string documentID, std::string sourceHash, std::int64_t pageNumber,
                                               StudyArtifactKind kind, std::string label, std::string caption,
                                               double confidence, std::string method,
                                               std::optional<TabularDataset> table)
    : identity_(documentID + "|" + sourceHash + "|" + std::to_string(pageNumber) + "|" + std::string{rawValue(kind)}
                + "|" + label + "|" + caption),
      documentID_(std::move(documentID)), sourceHash_(std::move(sourceHash)), pageNumber_(pageNumber), kind_(kind),
      label_(std::move(label)), caption_(std::move(caption)), confidence_(confidence), method_(std::move(method)),
      table_(std::move(table))
{
}

StudyArtifactCandidate StudyArtifactCandidate::fromJSON(const JSONReader& reader)
{
    // The private default constructor derives no identity; each field is then overwritten from its
    // key, and a missing or malformed key makes the read fail.
    StudyArtifactCandidate candidate;
    candidate.identity_ = reader.required<std::string>("identity");
    candidate.documentID_ = reader.required<std::string>("documentID");
    candidate.sourceHash_ = reader.required<std::string>("sourceHash");
    candidate.pageNumber_ = reader.required<std::int64_t>("pageNumber");
    // Only the listed raw values "table" and "figure" are accepted, matched exactly, so "Figure"
    // is rejected as an invalid value.
    candidate.kind_ = requiredRawValue<StudyArtifactKind>(reader, "kind");
    candidate.label_ = reader.required<std::string>("label");
    candidate.caption_ = reader.required<std::string>("caption");
    candidate.confidence_ = reader.required<double>("confidence");
    candidate.method_ = reader.required<std::string>("method");
    // A missing or null "table" leaves table_ absent; a "table" that is not an object fails as a
    // type mismatch.
    if (auto table = reader.optional<StoredTable>("table"))
        candidate.table_ = std::move(table->dataset);
    return candidate;
}

nlohmann::ordered_json StudyArtifactCandidate::toJSON() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["identity"] = identity_;
    json["documentID"] = documentID_;
    json["sourceHash"] = sourceHash_;
    json["pageNumber"] = pageNumber_;
    json["kind"] = rawValue(kind_);
    json["label"] = label_;
    json["caption"] = caption_;
    json["confidence"] = jsonNumber(confidence_);
    json["method"] = method_;
    // A figure gets no "table" key at all rather than a null.
    if (table_)
        json["table"] = table_->toJSON();
    return json;
}

bool operator==(const StudyArtifactCandidate& lhs, const StudyArtifactCandidate& rhs)
{
    // Two candidates whose texts are only canonically equivalent are equal even though their
    // identity bytes differ. Confidences must match exactly as doubles, and the tables use
    // TabularDataset's own equality.
    return canonicallyEquivalent(lhs.identity_, rhs.identity_)
        && canonicallyEquivalent(lhs.documentID_, rhs.documentID_)
        && canonicallyEquivalent(lhs.sourceHash_, rhs.sourceHash_) && lhs.pageNumber_ == rhs.pageNumber_
        && lhs.kind_ == rhs.kind_ && canonicallyEquivalent(lhs.label_, rhs.label_)
        && canonicallyEquivalent(lhs.caption_, rhs.caption_) && lhs.confidence_ == rhs.confidence_
        && canonicallyEquivalent(lhs.method_, rhs.method_) && lhs.table_ == rhs.table_;
}

} // namespace quillbrae
