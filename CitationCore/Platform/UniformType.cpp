/*
 * Turns identifiers, file-name extensions and MIME types into UniformType values and answers
 * conformance questions, all from the constant table kTypes. On first use, registry() builds a
 * TypeRegistry that maps each lowercased key to its row in the table. It also precomputes, for
 * every pair of rows, whether one reaches the other through parent links. A UniformType carries
 * only that row index, so identifier() reads the table and conformsTo() reads one cell of the
 * matrix. If the table claims a key twice or names a parent it lacks, building the registry throws
 * std::logic_error.
 */
#include "Platform/UniformType.h"

#include "Platform/Text.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillbrae {
namespace {

// One row of the table. An empty string_view marks an unused slot, so a type has at most two
// parents, three extensions and three MIME types, and a row with more initializers than that does
// not compile.
struct TypeDescription {
    std::string_view identifier;
    // Direct parents only; higher ancestors come from markAncestors.
    std::array<std::string_view, 2> parents;
    std::array<std::string_view, 3> extensions;
    std::array<std::string_view, 3> mimeTypes;
};

// Identifiers and parents follow the conventions of the Apple type registry, so identifiers that
// travel in stored records ("com.adobe.pdf", "public.comma-separated-values-text") mean the same
// thing on every platform. Each extension and MIME type belongs to exactly one type.
constexpr TypeDescription kTypes[] = {
    {"public.item", {}, {}, {}},
    {"public.content", {"public.item"}, {}, {}},
    {"public.composite-content", {"public.content"}, {}, {}},
    {"public.data", {"public.item"}, {}, {"application/octet-stream"}},
    {"public.directory", {"public.item"}, {}, {"inode/directory"}},
    {"public.folder", {"public.directory"}, {}, {}},
    {"com.apple.package", {"public.directory"}, {}, {}},
    {"public.executable", {"public.item"}, {}, {}},
    {"public.unix-executable", {"public.data", "public.executable"}, {}, {"application/x-executable"}},
    {"com.microsoft.windows-executable", {"public.data", "public.executable"}, {"exe"}, {"application/x-msdownload"}},

    // Text.
    {"public.text", {"public.data", "public.content"}, {}, {}},
    {"public.plain-text", {"public.text"}, {"txt", "text"}, {"text/plain"}},
    {"public.utf8-plain-text", {"public.plain-text"}, {}, {}},
    {"net.daringfireball.markdown", {"public.plain-text"}, {"md", "markdown"}, {"text/markdown"}},
    {"org.tug.tex", {"public.plain-text"}, {"tex", "ltx", "latex"}, {"text/x-tex", "application/x-tex"}},
    {"org.docutils.restructuredtext", {"public.plain-text"}, {"rst", "rest"}, {"text/x-rst"}},
    {"org.orgmode.org", {"public.plain-text"}, {"org"}, {"text/org"}},
    {"org.asciidoc.asciidoc", {"public.plain-text"}, {"adoc", "asciidoc"}, {"text/asciidoc"}},
    {"public.source-code", {"public.plain-text"}, {}, {}},
    {"public.script", {"public.source-code"}, {}, {}},
    {"public.shell-script", {"public.script"}, {"sh", "command"}, {"application/x-sh"}},
    {"public.python-script", {"public.script"}, {"py"}, {"text/x-python"}},
    {"public.delimited-values-text", {"public.text"}, {}, {}},
    {"public.comma-separated-values-text", {"public.delimited-values-text"}, {"csv"}, {"text/csv"}},
    {"public.tab-separated-values-text", {"public.delimited-values-text"}, {"tsv"}, {"text/tab-separated-values"}},
    {"public.json", {"public.text"}, {"json"}, {"application/json"}},
    {"public.xml", {"public.text"}, {"xml"}, {"application/xml", "text/xml"}},
    {"public.html", {"public.text"}, {"html", "htm"}, {"text/html"}},
    // A web page written as XML: a page to the rules that tell web pages from other text.
    {"public.xhtml", {"public.html", "public.xml"}, {"xhtml", "xht"}, {"application/xhtml+xml"}},
    {"public.rtf", {"public.text"}, {"rtf"}, {"text/rtf", "application/rtf"}},

    // Documents.
    {"com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"}, {"application/pdf"}},
    {"com.apple.rtfd", {"com.apple.package", "public.composite-content"}, {"rtfd"}, {}},
    {"public.archive", {"public.data"}, {}, {}},
    {"public.zip-archive", {"public.archive"}, {"zip"}, {"application/zip"}},
    {"org.idpf.epub-container", {"public.zip-archive", "public.composite-content"}, {"epub"}, {"application/epub+zip"}},
    {"org.openxmlformats.openxml", {"public.zip-archive"}, {}, {}},
    {"org.openxmlformats.wordprocessingml.document",
     {"org.openxmlformats.openxml", "public.composite-content"},
     {"docx"},
     {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}},
    {"org.openxmlformats.spreadsheetml.sheet",
     {"org.openxmlformats.openxml", "public.composite-content"},
     {"xlsx"},
     {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}},
    {"org.openxmlformats.presentationml.presentation",
     {"org.openxmlformats.openxml", "public.composite-content"},
     {"pptx"},
     {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}},
    {"com.microsoft.word.doc", {"public.data", "public.composite-content"}, {"doc"}, {"application/msword"}},
    {"com.microsoft.excel.xls", {"public.data", "public.composite-content"}, {"xls"}, {"application/vnd.ms-excel"}},
    {"com.microsoft.powerpoint.ppt",
     {"public.data", "public.composite-content"},
     {"ppt"},
     {"application/vnd.ms-powerpoint"}},
    {"org.oasis-open.opendocument.text",
     {"public.data", "public.composite-content"},
     {"odt"},
     {"application/vnd.oasis.opendocument.text"}},
    {"org.oasis-open.opendocument.spreadsheet",
     {"public.data", "public.composite-content"},
     {"ods"},
     {"application/vnd.oasis.opendocument.spreadsheet"}},

    // Images.
    {"public.image", {"public.data", "public.content"}, {}, {}},
    {"public.jpeg", {"public.image"}, {"jpg", "jpeg", "jpe"}, {"image/jpeg"}},
    {"public.png", {"public.image"}, {"png"}, {"image/png"}},
    {"public.tiff", {"public.image"}, {"tif", "tiff"}, {"image/tiff"}},
    {"com.compuserve.gif", {"public.image"}, {"gif"}, {"image/gif"}},
    {"com.microsoft.bmp", {"public.image"}, {"bmp"}, {"image/bmp"}},
    {"org.webmproject.webp", {"public.image"}, {"webp"}, {"image/webp"}},
    {"public.heif-standard", {"public.image"}, {}, {}},
    {"public.heic", {"public.heif-standard"}, {"heic"}, {"image/heic"}},
    {"public.heif", {"public.heif-standard"}, {"heif"}, {"image/heif"}},
    {"public.avif", {"public.image"}, {"avif"}, {"image/avif"}},
    {"public.svg-image", {"public.image"}, {"svg"}, {"image/svg+xml"}},
};

// Bounds every row index a UniformType can hold and gives the side of the square conformance
// matrix.
constexpr std::size_t kTypeCount = std::size(kTypes);

// Built once from the table: the three look-ups and, per type, the set of types it conforms to.
class TypeRegistry {
public:
    // Claims every key before marking ancestors, because markAncestors resolves parent names
    // through byIdentifier_ and a parent may sit below its child in the table.
    TypeRegistry()
    {
        for (std::size_t index = 0; index < kTypeCount; ++index) {
            claim(byIdentifier_, kTypes[index].identifier, index);
            // Empty slots are skipped; otherwise every row with a spare slot would claim the empty
            // key, and the second such row would throw.
            for (auto extension : kTypes[index].extensions)
                if (!extension.empty())
                    claim(byExtension_, extension, index);
            for (auto mimeType : kTypes[index].mimeTypes)
                if (!mimeType.empty())
                    claim(byMIMEType_, mimeType, index);
        }
        // kTypeCount rows of kTypeCount flags, all false until markAncestors sets them; the row is
        // the type and the column is the family.
        conformance_.assign(kTypeCount, std::vector<bool>(kTypeCount, false));
        // Each walk starts at the type itself, so every type conforms to itself.
        for (std::size_t index = 0; index < kTypeCount; ++index)
            markAncestors(index, index);
    }

    // Keys are lowercased here, as claim stores them, so "Public.JPEG" and "public.jpeg" find the
    // same row. A key not stored exactly, such as "pdf " or ".pdf", gives nullopt.
    std::optional<std::size_t> lookUp(const std::unordered_map<std::string, std::size_t>& map,
                                      std::string_view key) const
    {
        auto found = map.find(lowercased(key));
        if (found == map.end())
            return std::nullopt;
        return found->second;
    }

    bool conforms(std::size_t type, std::size_t family) const { return conformance_[type][family]; }

    const std::unordered_map<std::string, std::size_t>& byIdentifier() const { return byIdentifier_; }
    const std::unordered_map<std::string, std::size_t>& byExtension() const { return byExtension_; }
    const std::unordered_map<std::string, std::size_t>& byMIMEType() const { return byMIMEType_; }

private:
    // A key claimed twice or a parent missing from the table is a mistake in the table itself.
    static void claim(std::unordered_map<std::string, std::size_t>& map, std::string_view key, std::size_t index)
    {
        // emplace leaves an existing entry alone and reports false, which marks the duplicate.
        // Keys are lowercased first, so "TIF" on one row and "tif" on another would also collide.
        if (!map.emplace(lowercased(key), index).second)
            throw std::logic_error("uniform type table claims a key twice: " + std::string(key));
    }

    // A depth-first walk that sets conformance_[type][a] for every a reachable from ancestor. For
    // public.xhtml it visits xhtml, html, text, data, item and content (where item is already set,
    // so that branch ends). It then visits xml, whose parent text is already set, so it returns at
    // once.
    void markAncestors(std::size_t type, std::size_t ancestor)
    {
        // Stops at ancestors already marked, so a family shared by two parents is walked once and
        // a cycle in the table ends instead of recursing without limit.
        if (conformance_[type][ancestor])
            return;
        conformance_[type][ancestor] = true;
        for (auto parent : kTypes[ancestor].parents) {
            if (parent.empty())
                continue;
            auto parentIndex = lookUp(byIdentifier_, parent);
            if (!parentIndex)
                throw std::logic_error("uniform type table names an unknown parent: " + std::string(parent));
            // Each call that passes the check sets a new cell in the type's row, so recursion is
            // at most kTypeCount calls deep.
            markAncestors(type, *parentIndex);
        }
    }

    std::unordered_map<std::string, std::size_t> byIdentifier_;
    std::unordered_map<std::string, std::size_t> byExtension_;
    std::unordered_map<std::string, std::size_t> byMIMEType_;
    std::vector<std::vector<bool>> conformance_;
};

// A function-local static: it is built on the first call from any thread, and the language
// guarantees a single construction even when first calls run concurrently.
const TypeRegistry& registry()
{
    static const TypeRegistry instance;
    return instance;
}

} // namespace

// Returns nullopt for identifiers absent from the table, such as "public.pdf".
std::optional<UniformType> UniformType::fromIdentifier(std::string_view identifier)
{
    auto index = registry().lookUp(registry().byIdentifier(), identifier);
    if (!index)
        return std::nullopt;
    return UniformType(*index);
}

// The whole string is the key, so an extension given with its dot, or a compound one like
// "tar.gz", finds nothing.
std::optional<UniformType> UniformType::fromFilenameExtension(std::string_view extension)
{
    auto index = registry().lookUp(registry().byExtension(), extension);
    if (!index)
        return std::nullopt;
    return UniformType(*index);
}

// Matched as a whole string, so a value carrying parameters ("text/html; charset=utf-8") gives
// nullopt.
std::optional<UniformType> UniformType::fromMIMEType(std::string_view mimeType)
{
    auto index = registry().lookUp(registry().byMIMEType(), mimeType);
    if (!index)
        return std::nullopt;
    return UniformType(*index);
}

// Turns a missing row into std::logic_error rather than an optional, for the named families below.
UniformType UniformType::known(std::string_view identifier)
{
    auto type = fromIdentifier(identifier);
    if (!type)
        throw std::logic_error("uniform type table lacks " + std::string(identifier));
    return *type;
}

// Each call looks the identifier up again. A family missing from the table throws from known() on
// every call.
UniformType UniformType::data()
{
    return known("public.data");
}
UniformType UniformType::directory()
{
    return known("public.directory");
}
UniformType UniformType::executable()
{
    return known("public.executable");
}
UniformType UniformType::package()
{
    return known("com.apple.package");
}
UniformType UniformType::image()
{
    return known("public.image");
}
UniformType UniformType::pdf()
{
    return known("com.adobe.pdf");
}
UniformType UniformType::text()
{
    return known("public.text");
}
UniformType UniformType::html()
{
    return known("public.html");
}
UniformType UniformType::rtf()
{
    return known("public.rtf");
}
UniformType UniformType::rtfd()
{
    return known("com.apple.rtfd");
}

// Returns the table's spelling, not the caller's: fromIdentifier("Public.JPEG")->identifier() is
// "public.jpeg". The view points into the constant table, so it stays valid for the life of the
// program.
std::string_view UniformType::identifier() const
{
    return kTypes[index_].identifier;
}

bool UniformType::conformsTo(const UniformType& other) const
{
    return registry().conforms(index_, other.index_);
}

} // namespace quillbrae
