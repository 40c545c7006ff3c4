/*
 * Turns the main document part and core properties of a .docx into an OfficeDocument. documentText
 * walks the whole parsed document from its root, naming Word elements through wordElementName,
 * which accepts both the transitional and the strict namespace. Entering a run text, tab, break or
 * hyphen element appends its text, and leaving a w:p appends the line break. The core properties,
 * when present, are parsed separately, and title and creator come from Dublin Core children of
 * their root.
 */
#include "Citation/OpenXMLDocumentReader.h"

#include "Citation/XMLDocument.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillbrae {
namespace {

// Word writes the transitional namespace; the strict one is the same vocabulary.
constexpr std::array<std::string_view, 2> kWordNamespaces = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};
constexpr std::string_view kMarkupCompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";

// The local name of a WordprocessingML element, or empty for any other node.
std::string_view wordElementName(const xmlNode* node)
{
    // Text nodes and elements without a namespace give an empty name, which matches none of the
    // names the walk tests for, so they add nothing.
    if (node->type != XML_ELEMENT_NODE || node->ns == nullptr)
        return {};
    const std::string_view href{reinterpret_cast<const char*>(node->ns->href)};
    if (std::find(kWordNamespaces.begin(), kWordNamespaces.end(), href) == kWordNamespaces.end())
        return {};
    // The view points into the node's own name, so it stays valid only while the parsed document
    // lives; here it is used only inside the walk.
    return reinterpret_cast<const char*>(node->name);
}

std::string documentText(const XMLDocument& document)
{
    std::string text;
    walkNodes(
        document.root(),
        [&](const xmlNode* node) {
            // The fallback of alternative content repeats what its preferred choice holds.
            if (isElement(node, kMarkupCompatibilityNamespace, "Fallback"))
                return false;
            const std::string_view name = wordElementName(node);
            // The run text is taken whole from the element with its references resolved, so
            // "&lt;caf&#233;" gives "<café". The walk then does not enter the element.
            if (name == "t") {
                text += textContent(node);
                return false;
            }
            if (name == "tab")
                text += '\t';
            else if (name == "br" || name == "cr")
                text += '\n';
            else if (name == "noBreakHyphen")
                text += "\u2011";
            // Properties hold tab stops, not tabs; deleted text and field codes are not shown.
            return name != "pPr" && name != "rPr" && name != "delText" && name != "instrText";
        },
        [&](const xmlNode* node) {
            // The line break comes when a w:p is left, after all its runs, so paragraphs "One" and
            // "Two" give "One\nTwo\n".
            if (wordElementName(node) == "p")
                text += '\n';
        });
    return text;
}

std::optional<std::string> coreProperty(const XMLDocument& properties, std::string_view name)
{
    if (const xmlNode* element = childElement(properties.root(), kDublinCoreNamespace, name))
        return textContent(element);
    return std::nullopt;
}

} // namespace

OfficeDocument OpenXMLDocumentReader::read(std::string_view documentPart,
                                           std::optional<std::string_view> coreProperties)
{
    OfficeDocument document;
    document.text = documentText(XMLDocument::parse(documentPart));
    // The properties part is parsed only when the archive has one. An empty dc:title gives ""
    // rather than nullopt, and a missing element gives nullopt.
    if (coreProperties) {
        const XMLDocument properties = XMLDocument::parse(*coreProperties);
        document.title = coreProperty(properties, "title");
        document.author = coreProperty(properties, "creator");
    }
    return document;
}

} // namespace quillbrae
