#include "Charts/VisualizationSVGSafetyCheck.h"

#include "Charts/VisualizationExportError.h"
#include "Platform/Text.h"
#include "Platform/XMLParserSetup.h"

#include <libxml/parser.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace quillbrae::VisualizationExportService {

namespace {

constexpr std::string_view kSVGNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kNamespacePlaceholder = "svg-namespace";

// Lower case; the last five begin with a blank so that they match attribute names only.
constexpr std::array<std::string_view, 10> kForbiddenFragments{
    "<script",  "<foreignobject", "javascript:", "http://",      "https://",
    " onload=", " onclick=",      " onerror=",   " xlink:href=", " href=",
};

// Judges each start tag as the parser reports it: the element name and the attribute names as
// written, namespace declarations among the attributes.
class SVGAllowlistDelegate {
public:
    explicit SVGAllowlistDelegate(xmlParserCtxt* parser) : parser_(parser) { }

    bool safe() const { return safe_; }

    static void startElement(void* context, const xmlChar* name, const xmlChar** attributes)
    {
        static_cast<SVGAllowlistDelegate*>(context)->didStartElement(name, attributes);
    }

private:
    static std::string_view text(const xmlChar* characters) { return reinterpret_cast<const char*>(characters); }

    // Begins with "on" in any case. Only the ASCII letters lower-case to "o" and "n", so the first
    // two bytes decide without lower-casing the name.
    static bool namesAHandler(std::string_view name)
    {
        return name.size() >= 2 && (name[0] | 0x20) == 'o' && (name[1] | 0x20) == 'n';
    }

    void didStartElement(const xmlChar* name, const xmlChar** attributes)
    {
        if (!isAmong(kAllowedElements, text(name))) {
            refuse();
            return;
        }
        // Name and value alternate, ending with a null name.
        for (const xmlChar** attribute = attributes; attribute != nullptr && *attribute != nullptr; attribute += 2) {
            const std::string_view attributeName = text(*attribute);
            // An event handler fails even where the allowlist would admit its name, so that widening
            // the list can never let one through.
            if (!isAmong(kAllowedAttributes, attributeName) || namesAHandler(attributeName)) {
                refuse();
                return;
            }
        }
    }

    void refuse()
    {
        safe_ = false;
        xmlStopParser(parser_);
    }

    // The vocabulary of the SVG writer; a change there needs the same change here. Searched in
    // order, attribute names most used first: a comparison of views compares the lengths first.
    static constexpr std::array<std::string_view, 7> kAllowedElements{"circle", "rect",  "line", "polyline",
                                                                      "text",   "title", "svg"};
    static constexpr std::array<std::string_view, 26> kAllowedAttributes{
        "class", "data-cue",   "fill", "stroke", "stroke-width", "stroke-dasharray", "opacity", "cx",     "cy",
        "r",     "data-label", "x",    "y",      "font-family",  "font-size",        "width",   "height", "x1",
        "y1",    "x2",         "y2",   "points", "xmlns",        "aria-label",       "viewBox", "role",
    };

    template <std::size_t N>
    static bool isAmong(const std::array<std::string_view, N>& names, std::string_view name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    xmlParserCtxt* parser_;
    bool safe_ = true;
};

struct ParserContextFreer {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The first place of `fragment` in `text` at or after `from`, or npos. The C library's search
// skips ahead where the standard string's tries every occurrence of the first character, and most
// fragments begin with a blank, which a document holds every few bytes.
std::size_t find(std::string_view text, std::string_view fragment, std::size_t from)
{
    const void* found = memmem(text.data() + from, text.size() - from, fragment.data(), fragment.size());
    return found == nullptr ? std::string::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// The document lower-cased for the fragment search: ASCII bytes directly, each run of other
// characters through the full Unicode mapping, which turns the Kelvin sign into "k" and a dotted
// capital I into "i" and a combining dot. Only the choice between the two small sigmas, which looks
// at the letters around a capital sigma, can differ from lower-casing the whole text at once, and
// no fragment holds a sigma. A chart's texts are mostly ASCII, so this spares a round trip of the
// whole document through UTF-16.
std::string lowercasedForSearch(std::string_view svg)
{
    std::string lower;
    lower.reserve(svg.size());
    const auto isASCII = [](char byte) { return static_cast<unsigned char>(byte) < 0x80; };
    for (auto at = svg.begin(); at != svg.end();) {
        const auto asciiEnd = std::find_if_not(at, svg.end(), isASCII);
        const std::size_t written = lower.size();
        lower.resize(written + static_cast<std::size_t>(asciiEnd - at));
        std::transform(at, asciiEnd, lower.begin() + static_cast<std::ptrdiff_t>(written), [](char byte) {
            return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
        });
        const auto otherEnd = std::find_if(asciiEnd, svg.end(), isASCII);
        if (otherEnd != asciiEnd)
            lower.append(lowercased(std::string_view(&*asciiEnd, static_cast<std::size_t>(otherEnd - asciiEnd))));
        at = otherEnd;
    }
    return lower;
}

bool hasSafeFrameAndText(const std::string& svg)
{
    const std::string lower = lowercasedForSearch(svg);
    if (!lower.starts_with("<svg") || !lower.ends_with("</svg>"))
        return false;
    // The SVG namespace name is the one address a document may hold.
    std::string searched;
    searched.reserve(lower.size());
    std::size_t start = 0;
    for (std::size_t found = find(lower, kSVGNamespace, 0); found != std::string::npos;
         found = find(lower, kSVGNamespace, start)) {
        searched.append(lower, start, found - start).append(kNamespacePlaceholder);
        start = found + kSVGNamespace.size();
    }
    searched.append(lower, start);
    return std::none_of(kForbiddenFragments.begin(), kForbiddenFragments.end(),
                        [&](std::string_view fragment) { return find(searched, fragment, 0) != std::string::npos; });
}

bool parsesWithAllowedNamesOnly(const std::string& svg)
{
    if (svg.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    initializeXMLParser();

    // A handler without the SAX2 mark makes libxml2 report start tags through the SAX1 callback:
    // namespaces unprocessed, names as written, namespace declarations as attributes.
    xmlSAXHandler handler{};
    handler.initialized = 1;
    handler.startElement = SVGAllowlistDelegate::startElement;
    const std::unique_ptr<xmlParserCtxt, ParserContextFreer> parser{
        xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr)};
    if (!parser)
        throw std::bad_alloc{};
    SVGAllowlistDelegate delegate{parser.get()};
    parser->userData = &delegate;
    // No entity substitution, no DTD loading, no network, no messages on the console.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // In pieces: the parser refuses to look ahead over more than 10 MB at once, and a chart of many
    // marks is longer than that.
    constexpr std::size_t kChunkBytes = 1 << 20;
    int result = XML_ERR_OK;
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(kChunkBytes, svg.size() - offset);
        const bool last = offset + length == svg.size();
        result = xmlParseChunk(parser.get(), svg.data() + offset, static_cast<int>(length), last ? 1 : 0);
        offset += length;
    } while (result == XML_ERR_OK && delegate.safe() && offset < svg.size());
    return result == XML_ERR_OK && parser->wellFormed && delegate.safe();
}

} // namespace

std::string validatedSVG(std::string svg)
{
    if (!hasSafeFrameAndText(svg) || !parsesWithAllowedNamesOnly(svg))
        throw VisualizationExportError(VisualizationExportError::Kind::unsafeSVG);
    return svg;
}

} // namespace quillbrae::VisualizationExportService
