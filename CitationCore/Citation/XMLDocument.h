#pragma once

// Included by .cpp files only: it exposes libxml2's node type to the readers that walk the tree.

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// One part of an office document parsed as XML. Parsing never touches the network or loads an
// external entity, stays within libxml2's default limits on depth and text size, reports nothing on
// the console, and refuses a document type declaration outright: office formats have none, and it
// is where entity expansion bombs are declared.
class XMLDocument {
public:
    // Throws OfficeDocumentError damaged when the bytes are not well-formed XML or declare a
    // document type.
    static XMLDocument parse(std::string_view bytes);

    const xmlNode* root() const { return xmlDocGetRootElement(document_.get()); }

private:
    struct Freer {
        void operator()(xmlDoc* document) const noexcept { xmlFreeDoc(document); }
    };

    explicit XMLDocument(xmlDoc* document) : document_(document) { }

    std::unique_ptr<xmlDoc, Freer> document_;
};

// True for an element with this namespace and local name.
bool isElement(const xmlNode* node, std::string_view namespaceURI, std::string_view localName);

// The first child element of `parent` with this namespace and local name, or null.
const xmlNode* childElement(const xmlNode* parent, std::string_view namespaceURI, std::string_view localName);

// The text of every text and CDATA node below `node`, in document order.
std::string textContent(const xmlNode* node);

// The value of an attribute with this namespace and local name, absent when missing.
std::optional<std::string> attributeValue(const xmlNode* element, std::string_view namespaceURI,
                                          std::string_view localName);

// Walks the tree below and including `root` in document order without recursion: `enter(node)`
// before a node's children, which are visited only when it returns true, and `leave(node)` after.
template <typename Enter, typename Leave>
void walkNodes(const xmlNode* root, Enter enter, Leave leave)
{
    const xmlNode* node = root;
    while (node != nullptr) {
        if (enter(node) && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (true) {
            leave(node);
            if (node == root)
                return;
            if (node->next != nullptr) {
                node = node->next;
                break;
            }
            node = node->parent;
        }
    }
}

} // namespace quillbrae
