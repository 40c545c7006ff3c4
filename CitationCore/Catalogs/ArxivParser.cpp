#include "Catalogs/ArxivParser.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"
#include "Platform/XMLParserSetup.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>
#include <new>

namespace quillbrae::ArxivParser {
namespace {

std::string collapsedWhitespace(std::string_view text)
{
    static const TextPattern kWhitespace(R"(\s+)");
    return kWhitespace.replacingAll(trimmedWhitespaceAndNewlines(text), " ");
}

struct ParseState {
    Delegate delegate;
    bool refusedDocumentType = false;
};

xmlParserCtxt* parserOf(void* context)
{
    return static_cast<xmlParserCtxt*>(context);
}

ParseState& stateOf(void* context)
{
    return *static_cast<ParseState*>(parserOf(context)->_private);
}

std::string_view view(const xmlChar* text)
{
    return text == nullptr ? std::string_view{} : std::string_view{reinterpret_cast<const char*>(text)};
}

// The name as written in the feed, prefix included ("arxiv:doi").
std::string qualifiedName(const xmlChar* localName, const xmlChar* prefix)
{
    if (prefix == nullptr)
        return std::string(view(localName));
    return std::string(view(prefix)) + ":" + std::string(view(localName));
}

void startElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                  int, int, const xmlChar**)
{
    stateOf(context).delegate.didStartElement(qualifiedName(localName, prefix));
}

void endElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*)
{
    Delegate& delegate = stateOf(context).delegate;
    delegate.didEndElement(qualifiedName(localName, prefix));
    if (delegate.entryEnded)
        xmlStopParser(parserOf(context));
}

void characters(void* context, const xmlChar* characters, int length)
{
    stateOf(context).delegate.foundCharacters(
        {reinterpret_cast<const char*>(characters), static_cast<std::size_t>(length)});
}

// Character data of CDATA sections is not part of the collected text.
void skipCDATA(void*, const xmlChar*, int)
{
}

// Reported as soon as the DOCTYPE's name is read, before any declaration in it.
void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    stateOf(context).refusedDocumentType = true;
    xmlStopParser(parserOf(context));
}

void ignoreError(void*, xmlErrorPtr)
{
}

struct ParserContextFreer {
    void operator()(xmlParserCtxt* context) const noexcept { xmlFreeParserCtxt(context); }
};

} // namespace

void Delegate::didStartElement(std::string_view name)
{
    text.clear();
    if (name == "entry")
        inEntry = true;
    else if (name == "author")
        inAuthor = true;
}

void Delegate::foundCharacters(std::string_view characters)
{
    text += characters;
}

void Delegate::didEndElement(std::string_view name)
{
    if (inEntry) {
        if (name == "id" && !inAuthor) {
            entry.id = trimmedWhitespaceAndNewlines(text);
        } else if (name == "title" && !inAuthor) {
            entry.title = collapsedWhitespace(text);
        } else if (name == "summary") {
            entry.summary = collapsedWhitespace(text);
        } else if (name == "published" && !inAuthor) {
            entry.published = trimmedWhitespaceAndNewlines(text);
        } else if (name == "name" && inAuthor) {
            entry.authors.push_back(trimmedWhitespaceAndNewlines(text));
        } else if (name == "arxiv:doi") {
            entry.doi = trimmedWhitespaceAndNewlines(text);
        } else if (name == "entry") {
            inEntry = false;
            entryEnded = true;
        }
    }
    // Also outside the entry: Atom allows an author for the whole feed, and one left open would
    // hide the entry's own id, title and date.
    if (name == "author")
        inAuthor = false;
    text.clear();
}

std::optional<ArxivEntry> parse(std::string_view bytes)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    initializeXMLParser();

    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = startElement;
    handler.endElementNs = endElement;
    handler.characters = characters;
    handler.ignorableWhitespace = characters;
    handler.cdataBlock = skipCDATA;
    handler.internalSubset = refuseDocumentType;
    handler.serror = ignoreError;

    ParseState state;
    const std::unique_ptr<xmlParserCtxt, ParserContextFreer> parser{
        xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr)};
    if (!parser)
        throw std::bad_alloc{};
    parser->_private = &state;
    // No XML_PARSE_NOENT, no DTD loading, no huge-document mode.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const int result = xmlParseChunk(parser.get(), bytes.data(), static_cast<int>(bytes.size()), 1);

    // The parser reports no further events after a well-formedness error, so an entry that ended
    // was read from well-formed bytes even though the rest of the feed is never looked at.
    const bool finished = state.delegate.entryEnded || result == XML_ERR_OK;
    if (state.refusedDocumentType || !finished || !parser->wellFormed)
        return std::nullopt;
    ArxivEntry& entry = state.delegate.entry;
    if (entry.id.empty() || entry.id.find(errorAddress) != std::string::npos)
        return std::nullopt;
    return std::move(entry);
}

} // namespace quillbrae::ArxivParser
