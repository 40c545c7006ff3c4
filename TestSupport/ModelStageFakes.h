#pragma once

// Model stages played by a loopback server, for the tests of the runs that ask a direct provider
// or the hosted gateway: an OpenAI-compatible server's chat completions, the gateway's replies,
// a batch of documents that need review, and a key of the tests' own in the Secret Service.
// Header only.

#include "BatchStoreSchema.h"
#include "Foundation/APIKeyStore.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "LoopbackHTTPServer.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"
#include "TemporaryDirectory.h"

#include <QUuid>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae::testing {

// A chat completion whose message is the model's citation object.
inline CannedReply completionReply(const nlohmann::json& citation)
{
    const nlohmann::json choice = {
        {"index", 0}, {"finish_reason", "stop"}, {"message", {{"role", "assistant"}, {"content", citation.dump()}}}};
    return {.body = nlohmann::json{{"choices", {choice}}}.dump()};
}

// A model's citation object with the title and how sure the model is.
inline nlohmann::json modelCitation(const std::string& title, double confidence = 0.9, bool needsReview = false)
{
    return {{"title", title},
            {"authors", {"Lovelace, Ada"}},
            {"year", 1843},
            {"doi", nullptr},
            {"venue", nullptr},
            {"confidence", confidence},
            {"needs_review", needsReview}};
}

// The gateway's confident answer for one document, with a citation of this title.
inline nlohmann::json gatewayResult(const std::string& documentId, const std::string& title, double confidence = 0.9,
                                    bool needsReview = false)
{
    return {{"document_id", documentId},
            {"citation", {{"title", title}, {"authors", {{{"family", "Lovelace"}, {"given", "Ada"}}}}}},
            {"confidence", confidence},
            {"needs_review", needsReview}};
}

inline CannedReply gatewayReply(const std::vector<nlohmann::json>& results, int schemaVersion = 1)
{
    return {.body = nlohmann::json{{"schema_version", schemaVersion}, {"results", results}}.dump()};
}

// A key provider that finds no key.
inline std::optional<QString> noStoredKey()
{
    return std::nullopt;
}

// A batch in a store of its own, documents to add to it, and a loopback server for the model.
class ModelStageFixture : public ::testing::Test {
protected:
    ModelStageFixture() { context.insert(batch); }

    // A document of the batch, inserted into the context, not saved: "papers/<name>.pdf" with the
    // title "Draft <name>" and some text, needing review unless said otherwise.
    std::shared_ptr<DocumentEntity> add(const QString& name, bool needsReview = true,
                                        std::optional<QString> source = std::nullopt)
    {
        auto document = std::make_shared<DocumentEntity>("papers/" + name + ".pdf", "com.adobe.pdf", "pdf", 10, "", 0);
        document->setExtractedTitle("Draft " + name);
        document->setSampleText("Text of " + name);
        document->setNeedsReview(needsReview);
        document->setEnrichmentSource(std::move(source));
        document->setBatch(batch);
        context.insert(document);
        return document;
    }

    // Every document as another context reads it from the store, by name: "title | source |
    // review" or "... | resolved".
    std::map<QString, std::string> stored()
    {
        StoreContext reader(store);
        std::map<QString, std::string> byName;
        for (const auto& document : reader.fetchAll<DocumentEntity>()) {
            byName[document->relativePath().section('/', -1).section('.', 0, 0)] =
                document->extractedTitle().value_or("<none>").toStdString() + " | "
                + document->enrichmentSource().value_or("<none>").toStdString() + " | "
                + (document->needsReview() ? "review" : "resolved");
        }
        return byName;
    }

    TemporaryDirectory folder;
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    std::shared_ptr<BatchEntity> batch = std::make_shared<BatchEntity>("Batch", QByteArray(), QByteArray());
    LoopbackHTTPServer server;
};

// A key store of the tests' own: an item of the throw-away keyring that no other test uses, and
// never one of the app's own items.
inline APIKeyStore testKeyStore()
{
    return APIKeyStore("app.quillbrae.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces), "apiKey", false);
}

} // namespace quillbrae::testing
