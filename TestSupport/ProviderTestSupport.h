#pragma once

// Inputs and replies shared by the provider client tests.

#include "Platform/AcademicClientError.h"
#include "Platform/CatalogContact.h"
#include "Providers/CitationLLMProviding.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quillbrae::testing {

inline constexpr std::string_view kProviderUserAgent = "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)";

inline CatalogContact providerTestContact()
{
    return CatalogContact{.webAddress = "https://lab.example.net", .email = "me@example.net"};
}

// A document whose file name tells the tests' handlers which input a request belongs to.
inline LLMExtractionInput providerTestInput(const std::string& name)
{
    return LLMExtractionInput{name,
                              name + ".pdf",
                              "com.adobe.pdf",
                              "Embedded " + name,
                              std::nullopt,
                              CorvaneIdentifiers{.doi = "10.1000/" + name},
                              {{.kind = "full", .page = 1, .text = "Text of " + name}}};
}

// The model's citation object for a title, as text.
inline std::string citationJSON(const std::string& title)
{
    return nlohmann::json{{"title", title},   {"authors", {"Smith, Jane"}}, {"year", 2020},         {"doi", nullptr},
                          {"venue", nullptr}, {"confidence", 0.9},          {"needs_review", false}}
        .dump();
}

// The parsed body of a recorded request, for comparing bodies without regard to key order.
inline nlohmann::json bodyJSON(const std::string& body)
{
    return nlohmann::json::parse(body);
}

inline std::string errorText(const AcademicClientError& error)
{
    switch (error.kind()) {
    case AcademicClientError::Kind::httpStatus:
        return "httpStatus(" + std::to_string(*error.statusCode()) + ")";
    case AcademicClientError::Kind::notFound:
        return "notFound";
    case AcademicClientError::Kind::parseFailed:
        break;
    }
    return "parseFailed";
}

// What extracting one document came to: the proposed title, "<no citation>", or the client error.
inline std::string extractionOutcome(const CitationLLMProviding& client, const std::string& model = "model-1")
{
    try {
        const auto results = client.extract({providerTestInput("doc")}, model, "key-1", {});
        if (results.size() != 1 || results[0].documentId != "doc")
            return "<wrong results>";
        return results[0].citation ? results[0].citation->title.value_or("<untitled>") : "<no citation>";
    } catch (const AcademicClientError& error) {
        return errorText(error);
    }
}

// What a key test came to: "ok" or the client error.
inline std::string keyTestOutcome(const CitationLLMProviding& client, const std::string& key, const std::string& model)
{
    try {
        client.validateKey(key, model, {});
        return "ok";
    } catch (const AcademicClientError& error) {
        return errorText(error);
    }
}

} // namespace quillbrae::testing
