/*
 * Picks a workspace for a captured item by checking in a fixed order: a dataset extension, then an
 * image extension or type, then a document extension or a PDF, text or HTML type, then a folder or
 * program type. The first hit returns its proposal, and anything else goes to the inbox at
 * confidence 0.5. The extension sets are built once, on first use.
 */
#include "Workbench/CaptureRoutingPolicy.h"

#include "Platform/Text.h"
#include "Platform/UniformType.h"

#include <string>
#include <unordered_set>

namespace quillbrae {
namespace {

using ExtensionSet = std::unordered_set<std::string_view>;

const ExtensionSet& datasetExtensions()
{
    // The views point at string literals, which live for the whole program, so the set never
    // dangles.
    static const ExtensionSet set{"arrow",  "csv",     "db",     "feather", "geojson", "json", "jsonl",
                                  "ndjson", "parquet", "sqlite", "sqlite3", "tsv",     "xls",  "xlsx"};
    return set;
}

const ExtensionSet& imageExtensions()
{
    static const ExtensionSet set{"avif", "gif", "heic", "heif", "jpeg", "jpg", "png", "tif", "tiff", "webp"};
    return set;
}

const ExtensionSet& documentExtensions()
{
    static const ExtensionSet set{"doc", "docx", "epub", "htm", "html", "md", "odt", "pages", "pdf", "rtf", "txt"};
    return set;
}

// The lower-cased text after the last "." of the last non-empty "/"-separated piece. A name whose
// only "." leads it (a hidden file such as ".csv") has no extension.
std::string lowercasedExtension(std::string_view filename)
{
    // Trailing slashes are dropped first: "exports/table.csv/" gives the piece "table.csv" and so
    // "csv".
    while (!filename.empty() && filename.back() == '/')
        filename.remove_suffix(1);
    auto slash = filename.rfind('/');
    auto lastPiece = slash == std::string_view::npos ? filename : filename.substr(slash + 1);
    auto dot = lastPiece.rfind('.');
    // ".csv" has its dot at 0 and yields nothing; "table.csv." yields the empty text after its
    // final dot, which no set holds.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return lowercased(lastPiece.substr(dot + 1));
}

} // namespace

RoutingProposal CaptureRoutingPolicy::proposal(std::string_view filename,
                                               std::optional<std::string_view> contentTypeIdentifier) const
{
    const auto extension = lowercasedExtension(filename);
    // Without an identifier, contentType is empty and conformsTo is false for every family, so
    // only the extension can decide.
    const auto contentType = contentTypeIdentifier ? UniformType::fromIdentifier(*contentTypeIdentifier) : std::nullopt;
    auto conformsTo = [&](UniformType family) { return contentType && contentType->conformsTo(family); };

    // Only an extension can pick data: a CSV content type with no extension falls through to the
    // text rule.
    if (datasetExtensions().contains(extension))
        return {WorkbenchRoute::data, 0.99, "extension.data", "Recognized dataset format"};
    if (imageExtensions().contains(extension) || conformsTo(UniformType::image()))
        return {WorkbenchRoute::media, 0.99, "type.image", "Recognized image format"};
    if (documentExtensions().contains(extension) || conformsTo(UniformType::pdf()) || conformsTo(UniformType::text())
        || conformsTo(UniformType::html()))
        return {WorkbenchRoute::papers, 0.96, "type.document", "Recognized paper or document format"};
    // This check comes after the document rule, so a document extension wins over a folder type.
    if (conformsTo(UniformType::directory()) || conformsTo(UniformType::executable()))
        return {WorkbenchRoute::inbox, 1.0, "type.unsupported", "This item needs manual review"};
    return {WorkbenchRoute::inbox, 0.5, "fallback.unknown", "No safe automatic route"};
}

} // namespace quillbrae
