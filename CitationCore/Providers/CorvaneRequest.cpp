/*
 * Turns a gateway batch into ordered JSON. CorvaneRequest::toJSON writes the batch fields and then
 * each document's toJSON, which builds its nested records with the helpers below. setIfPresent
 * leaves out absent optional values. Because ordered_json keeps insertion order, keys come out in
 * the order written here, which the tests compare byte for byte.
 */
#include "Providers/CorvaneRequest.h"

#include "Platform/JSONWriter.h"

namespace quillbrae {
namespace {

nlohmann::ordered_json embeddedMetadataJSON(const CorvaneEmbeddedMetadata& metadata)
{
    // Starting from object() makes a record with no known values encode as {} rather than null.
    auto object = nlohmann::ordered_json::object();
    setIfPresent(object, "title", metadata.title);
    setIfPresent(object, "author", metadata.author);
    return object;
}

nlohmann::ordered_json identifiersJSON(const CorvaneIdentifiers& identifiers)
{
    auto object = nlohmann::ordered_json::object();
    setIfPresent(object, "doi", identifiers.doi);
    setIfPresent(object, "arxiv_id", identifiers.arxivId);
    setIfPresent(object, "isbn", identifiers.isbn);
    setIfPresent(object, "pmid", identifiers.pmid);
    return object;
}

nlohmann::ordered_json excerptJSON(const CorvaneExcerpt& excerpt)
{
    // The first key assignment turns this default value into an object. "page" sits between "kind"
    // and "text" and is left out for tail excerpts.
    nlohmann::ordered_json object;
    object["kind"] = excerpt.kind;
    setIfPresent(object, "page", excerpt.page);
    object["text"] = excerpt.text;
    return object;
}

} // namespace

nlohmann::ordered_json CorvaneRequestDocument::toJSON() const
{
    nlohmann::ordered_json object;
    object["document_id"] = documentId;
    object["filename"] = filename;
    object["content_type"] = contentType;
    object["embedded_metadata"] = embeddedMetadataJSON(embeddedMetadata);
    object["identifiers"] = identifiersJSON(identifiers);
    // Each candidate record is written as a JSON string, not parsed, so any JSON inside it appears
    // escaped.
    object["candidate_records"] = candidateRecords;
    // Starting from array() makes a document without excerpts encode "excerpts":[] rather than
    // null.
    auto excerptList = nlohmann::ordered_json::array();
    for (const auto& excerpt : excerpts)
        excerptList.push_back(excerptJSON(excerpt));
    object["excerpts"] = std::move(excerptList);
    return object;
}

nlohmann::ordered_json CorvaneRequest::toJSON() const
{
    nlohmann::ordered_json object;
    object["schema_version"] = schemaVersion;
    setIfPresent(object, "batch_id", batchId);
    object["grounded"] = grounded;
    object["model"] = model;
    // Starting from array() likewise makes an empty batch encode "documents":[].
    auto documentList = nlohmann::ordered_json::array();
    for (const auto& document : documents)
        documentList.push_back(document.toJSON());
    object["documents"] = std::move(documentList);
    return object;
}

} // namespace quillbrae
