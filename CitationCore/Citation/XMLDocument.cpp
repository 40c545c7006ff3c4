/*
 * Parses one XML part of an office document with libxml2 and offers small lookups over the tree it
 * builds. parse gives the parser context a handler that stops at any DOCTYPE and one that swallows
 * errors. After parsing it checks the refusal marker, the returned document, well-formedness and
 * the root, and throws OfficeDocumentError damaged on any failure. The lookups compare names as
 * byte strings and return null, empty or absent when nothing matches.
 */
#include "Citation/XMLDocument.h"

#include "Citation/OfficeDocumentError.h"
#include "Platform/XMLParserSetup.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <new>
#include <optional>

namespace quillbrae {
namespace {

struct ParserContextFreer {
    // Frees the context on every exit from parse, including the throws.
    void operator()(xmlParserCtxt* context) const noexcept { xmlFreeParserCtxt(context); }
};

// Set as the parser's handler for a DOCTYPE, which is reported before its declarations are read.
void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxt*>(context);
    // A non-null _private is the marker that parse checks once reading returns. Stopping here
    // means no declaration inside the internal subset is ever read.
    parser->_private = parser;
    xmlStopParser(parser);
}

void ignoreError(void*, xmlErrorPtr)
{
}

std::string_view view(const xmlChar* text)
{
    // Null reads as empty, so an element with no name matches no non-empty local name.
    return text == nullptr ? std::string_view{} : std::string_view{reinterpret_cast<const char*>(text)};
}

} // namespace

XMLDocument XMLDocument::parse(std::string_view bytes)
{
    initializeXMLParser();
    // xmlCtxtReadMemory takes an int length, so a longer input cannot be passed without
    // overflowing the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw OfficeDocumentError(OfficeDocumentError::Kind::tooLarge);

    const std::unique_ptr<xmlParserCtxt, ParserContextFreer> context{xmlNewParserCtxt()};
    if (!context)
        throw std::bad_alloc{};
    context->sax->internalSubset = refuseDocumentType;
    context->sax->serror = ignoreError;
    // No XML_PARSE_NOENT (entities stay unexpanded), no DTD loading, no huge-document mode.
    constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* document =
        xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kOptions);
    // Wrapping the document before the checks frees it when one of them throws.
    XMLDocument parsed{document};
    const bool refused = context->_private != nullptr;
    // A stopped or recovered parse can still return a document, so each condition is checked
    // separately.
    if (document == nullptr || refused || !context->wellFormed || parsed.root() == nullptr)
        throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);
    return parsed;
}

bool isElement(const xmlNode* node, std::string_view namespaceURI, std::string_view localName)
{
    // An element without a namespace never matches, even against an empty namespaceURI.
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr
        && view(node->ns->href) == namespaceURI && view(node->name) == localName;
}

const xmlNode* childElement(const xmlNode* parent, std::string_view namespaceURI, std::string_view localName)
{
    if (parent == nullptr)
        return nullptr;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (isElement(child, namespaceURI, localName))
            return child;
    }
    return nullptr;
}

std::string textContent(const xmlNode* node)
{
    std::string text;
    walkNodes(
        node,
        [&](const xmlNode* current) {
            if (current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE)
                text += view(current->content);
            // Only elements are descended into. Since entities stay unexpanded, text behind an
            // entity reference is left out.
            return current->type == XML_ELEMENT_NODE;
        },
        [](const xmlNode*) {});
    return text;
}

std::optional<std::string> attributeValue(const xmlNode* element, std::string_view namespaceURI,
                                          std::string_view localName)
{
    // Copies because a string_view need not end in a null byte, which libxml2 requires.
    const std::string name{localName};
    const std::string href{namespaceURI};
    xmlChar* value = xmlGetNsProp(element, reinterpret_cast<const xmlChar*>(name.c_str()),
                                  reinterpret_cast<const xmlChar*>(href.c_str()));
    if (value == nullptr)
        return std::nullopt;
    std::string text{view(value)};
    // The value is allocated by libxml2, so it is freed with xmlFree after being copied.
    xmlFree(value);
    return text;
}

} // namespace quillbrae
