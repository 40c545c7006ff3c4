/*
 * Turns the content and meta parts of an .odt archive into an OfficeDocument. read parses the
 * content part and walks its office:body. It collects the text inside paragraphs and headings,
 * plus the spaces, tabs and line breaks that their markup encodes. Every write goes through
 * append, which checks the byte bound first. The meta part, when given, is parsed afterwards for
 * title and author. Because the content part is parsed first, a damaged content part ends the call
 * before the meta part is looked at.
 */
#include "Citation/OpenDocumentReader.h"

#include "Citation/OfficeDocumentError.h"
#include "Citation/XMLDocument.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace quillbrae {
namespace {

constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kMetaNamespace = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
constexpr std::string_view kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";

// The number of spaces a <text:s text:c="n"/> stands for: 1 when the count is missing or malformed.
std::size_t spaceCount(const xmlNode* element)
{
    const std::optional<std::string> count = attributeValue(element, kTextNamespace, "c");
    std::size_t value = 1;
    // "x" fails to parse and "0" parses but is refused, so both give one space, as the test's "a b
    // c" shows. A count with a sign also fails, since an unsigned parse takes no sign.
    if (!count || std::from_chars(count->data(), count->data() + count->size(), value).ec != std::errc{} || value == 0)
        return 1;
    return value;
}

std::string bodyText(const XMLDocument& content, std::size_t maximumTextBytes)
{
    std::string text;
    // The count is clamped to maximumTextBytes + 1 before it is multiplied, so a huge count cannot
    // overflow the product. With a bound of 1048576 and a count of 18446744073709551615, the check
    // compares 1 * 1048577 with 1048576 and throws tooLarge before any space is written. Because
    // the check runs before the loop, text never grows past the bound.
    const auto append = [&](std::string_view piece, std::size_t times) {
        if (text.size() + piece.size() * std::min(times, maximumTextBytes + 1) > maximumTextBytes)
            throw OfficeDocumentError(OfficeDocumentError::Kind::tooLarge);
        for (std::size_t index = 0; index < times; ++index)
            text += piece;
    };
    // A content part without an office:body directly under its root yields empty text, not an
    // error.
    const xmlNode* body = childElement(content.root(), kOfficeNamespace, "body");
    if (body == nullptr)
        return text;
    // Text nodes count only inside paragraphs and headings; elsewhere they are indentation.
    std::size_t paragraphDepth = 0;
    const auto isParagraph = [](const xmlNode* node) {
        return isElement(node, kTextNamespace, "p") || isElement(node, kTextNamespace, "h");
    };
    // Returning false from the enter callback for annotations and tracked changes keeps the
    // paragraphs inside them out of the text, as the tests show.
    walkNodes(
        body,
        [&](const xmlNode* node) {
            // A depth counter rather than a flag, so that closing an inner paragraph does not turn
            // the text still inside the outer one into indentation.
            if (isParagraph(node))
                ++paragraphDepth;
            else if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && paragraphDepth > 0)
                append(reinterpret_cast<const char*>(node->content), 1);
            else if (isElement(node, kTextNamespace, "s"))
                append(" ", spaceCount(node));
            else if (isElement(node, kTextNamespace, "tab"))
                append("\t", 1);
            else if (isElement(node, kTextNamespace, "line-break"))
                append("\n", 1);
            return !isElement(node, kOfficeNamespace, "annotation")
                && !isElement(node, kTextNamespace, "tracked-changes");
        },
        [&](const xmlNode* node) {
            // Each paragraph or heading that closes adds one line break, even an empty one, after
            // the text of its children.
            if (isParagraph(node)) {
                --paragraphDepth;
                append("\n", 1);
            }
        });
    return text;
}

std::optional<std::string> metaProperty(const xmlNode* meta, std::string_view namespaceURI, std::string_view name)
{
    if (const xmlNode* element = childElement(meta, namespaceURI, name))
        return textContent(element);
    return std::nullopt;
}

} // namespace

OfficeDocument OpenDocumentReader::read(std::string_view contentPart, std::optional<std::string_view> metaPart,
                                        std::size_t maximumTextBytes)
{
    OfficeDocument document;
    document.text = bodyText(XMLDocument::parse(contentPart), maximumTextBytes);
    if (metaPart) {
        const XMLDocument metaDocument = XMLDocument::parse(*metaPart);
        const xmlNode* meta = childElement(metaDocument.root(), kOfficeNamespace, "meta");
        document.title = metaProperty(meta, kDublinCoreNamespace, "title");
        // An initial-creator element that is present but empty gives "", which counts as a value,
        // so the fallback to dc:creator is taken only when the element is absent.
        document.author = metaProperty(meta, kMetaNamespace, "initial-creator");
        if (!document.author)
            document.author = metaProperty(meta, kDublinCoreNamespace, "creator");
    }
    return document;
}

} // namespace quillbrae
