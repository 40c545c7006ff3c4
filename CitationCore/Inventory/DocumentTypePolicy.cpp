#include "Inventory/DocumentTypePolicy.h"

#include <array>
#include <string_view>

namespace quillbrae {
namespace {

// Office formats that read as rich documents although they conform to no text type. Compared by
// identifier, not by conformance, so their relatives (spreadsheets, templates) stay out.
constexpr std::array<std::string_view, 3> kRichDocumentIdentifiers{
    "org.openxmlformats.wordprocessingml.document",
    "com.microsoft.word.doc",
    "org.oasis-open.opendocument.text",
};

} // namespace

std::optional<DocumentCategory> DocumentTypePolicy::category(const UniformType& type) const
{
    if (type.conformsTo(UniformType::pdf()))
        return DocumentCategory::pdf;
    if (type.conformsTo(UniformType::image()))
        return DocumentCategory::image;
    if (type.conformsTo(UniformType::html()))
        return DocumentCategory::web;
    if (type.conformsTo(UniformType::rtf()) || type.conformsTo(UniformType::rtfd()))
        return DocumentCategory::richDocument;
    for (const std::string_view identifier : kRichDocumentIdentifiers) {
        if (type.identifier() == identifier)
            return DocumentCategory::richDocument;
    }
    if (type.conformsTo(UniformType::text()))
        return DocumentCategory::text;
    return std::nullopt;
}

} // namespace quillbrae
