/*
 * Turns a laid-out scene into one SVG string by appending to a single buffer. The root element and
 * title come first, then each mark is dispatched on its shape to one element writer. Every element
 * writer writes the shared style attributes before its geometry. Numbers go through the
 * three-decimal formatter. Free text goes through appendEscaped, which drops characters XML cannot
 * hold before escaping markup. The two public single-element helpers use the same appenders, so
 * their output matches what svg() embeds.
 */
#include "Charts/VisualizationSVGWriter.h"

#include "Charts/ChartNumberText.h"
#include "Charts/ChartTypography.h"
#include "Charts/MarkupEscaping.h"
#include "Platform/Text.h"

#include <algorithm>
#include <string_view>
#include <variant>

namespace quillbrae::VisualizationRenderer {

namespace {

// The characters of XML 1.0: tab, line feed, carriage return and everything from U+0020 except the
// surrogates, U+FFFE and U+FFFF. No character reference can stand for the others either.
bool isXMLCharacter(char32_t codePoint)
{
    // U+007F and the other C1-range code points pass, since XML 1.0 admits them; only the C0
    // controls other than the three whitespace ones, the surrogate block and the last two BMP code
    // points are rejected.
    return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD || (codePoint >= 0x20 && codePoint <= 0xD7FF)
        || (codePoint >= 0xE000 && codePoint <= 0xFFFD) || (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}

// A fast path that is true when every byte is ASCII and is either printable or tab, line feed or
// carriage return, so no filtering can change the text; empty text counts as plain.
bool isPlainASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 && (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r');
    });
}

// Characters XML cannot carry are left out first, then the markup characters are escaped.
void appendEscaped(std::string& out, std::string_view text)
{
    // Declared at function scope because text is repointed at it and must stay valid until the
    // escape call below has read it.
    std::string kept;
    if (!isPlainASCII(text)) {
        kept = keepingCodePoints(text, isXMLCharacter);
        text = kept;
    }
    // Apostrophes are escaped as well as quotes, so the result is the same in element content and
    // in attributes; the tests expect &apos; in both places.
    appendEscapedMarkup(out, text, ApostropheEscaping::escaped);
}

// The value is written verbatim with no escaping; only text routed through appendEscaped is
// escaped.
void appendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out.append(" ").append(name).append("=\"").append(value).append("\"");
}

void appendNumber(std::string& out, std::string_view name, double value)
{
    out.append(" ").append(name).append("=\"");
    appendThreeDecimalText(out, value);
    out.append("\"");
}

// An absent label writes no attribute at all, while an empty label still writes data-label="".
void appendLabel(std::string& out, const std::optional<std::string>& label)
{
    if (!label)
        return;
    out.append(" data-label=\"");
    appendEscaped(out, *label);
    out.append("\"");
}

void appendStyleAttributes(std::string& out, const VisualizationSceneStyle& style)
{
    // A style with a cue is a data or axis mark and gets class "mark"; text styles carry no cue
    // and get "label".
    appendAttribute(out, "class", style.cue ? "mark" : "label");
    if (style.cue)
        appendAttribute(out, "data-cue", *style.cue);
    // Fill is always written, with "none" when absent, because SVG otherwise fills shapes black;
    // stroke may be omitted, as SVG's default stroke is none.
    appendAttribute(out, "fill", style.fill ? std::string_view{*style.fill} : "none");
    if (style.stroke)
        appendAttribute(out, "stroke", *style.stroke);
    appendNumber(out, "stroke-width", style.strokeWidth);
    // The dash attribute is always present; the dash values are joined by single spaces, so {6, 3}
    // gives "6.000 3.000", and an empty list gives "none".
    out.append(" stroke-dasharray=\"");
    if (style.dash.empty())
        out.append("none");
    for (std::size_t i = 0; i < style.dash.size(); ++i) {
        if (i != 0)
            out.append(" ");
        appendThreeDecimalText(out, style.dash[i]);
    }
    out.append("\"");
    appendNumber(out, "opacity", style.opacity);
}

// Combines several lambdas into one callable with all their call operators, so std::visit can pick
// the overload matching the active alternative.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// The deduction guide lets Overloaded{...} deduce its base types from the lambdas passed in
// braces.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

void appendSVGElement(std::string& out, const VisualizationSceneMark& mark)
{
    // The attribute order is fixed: style first, then geometry, then the label. The tests compare
    // whole strings, so reordering breaks them.
    std::visit(Overloaded{
                   [&](const VisualizationSceneMark::Rect& rect) {
                       out.append("<rect");
                       appendStyleAttributes(out, rect.style);
                       appendNumber(out, "x", rect.x);
                       appendNumber(out, "y", rect.y);
                       appendNumber(out, "width", rect.width);
                       appendNumber(out, "height", rect.height);
                       appendLabel(out, rect.label);
                       out.append("/>");
                   },
                   [&](const VisualizationSceneMark::Circle& circle) {
                       out.append("<circle");
                       appendStyleAttributes(out, circle.style);
                       appendNumber(out, "cx", circle.x);
                       appendNumber(out, "cy", circle.y);
                       appendNumber(out, "r", circle.radius);
                       appendLabel(out, circle.label);
                       out.append("/>");
                   },
                   [&](const VisualizationSceneMark::Line& line) {
                       // Lines carry no label, so no data-label is written here or for polylines.
                       out.append("<line");
                       appendStyleAttributes(out, line.style);
                       appendNumber(out, "x1", line.x1);
                       appendNumber(out, "y1", line.y1);
                       appendNumber(out, "x2", line.x2);
                       appendNumber(out, "y2", line.y2);
                       out.append("/>");
                   },
                   [&](const VisualizationSceneMark::Polyline& polyline) {
                       out.append("<polyline");
                       appendStyleAttributes(out, polyline.style);
                       // Points are "x,y" pairs separated by single spaces; an empty polyline
                       // yields points="".
                       out.append(" points=\"");
                       for (std::size_t i = 0; i < polyline.points.size(); ++i) {
                           if (i != 0)
                               out.append(" ");
                           appendThreeDecimalText(out, polyline.points[i].x);
                           out.append(",");
                           appendThreeDecimalText(out, polyline.points[i].y);
                       }
                       out.append("\"/>");
                   },
                   [&](const VisualizationSceneMark::Text& text) {
                       out.append("<text");
                       appendStyleAttributes(out, text.style);
                       appendNumber(out, "x", text.x);
                       appendNumber(out, "y", text.y);
                       // Said outright, as viewers differ in the size and face they assume.
                       appendAttribute(out, "font-family", ChartTypography::kFontFamilies);
                       // The size depends on the text itself: 11 up to 80 characters as a reader
                       // counts them, and 7 beyond that, per the tests.
                       appendNumber(out, "font-size", ChartTypography::textSize(text.value));
                       out.append(">");
                       appendEscaped(out, text.value);
                       out.append("</text>");
                   },
               },
               mark.shape);
}

} // namespace

// This and svgElement wrap the appenders in a fresh buffer for callers that need one piece on its
// own.
std::string styleAttributes(const VisualizationSceneStyle& style)
{
    std::string out;
    appendStyleAttributes(out, style);
    return out;
}

std::string svgElement(const VisualizationSceneMark& mark)
{
    std::string out;
    appendSVGElement(out, mark);
    return out;
}

std::string svg(const VisualizationScene& scene)
{
    std::string out = "<svg";
    // Without the SVG namespace, an XML reader would see an unknown svg element rather than an SVG
    // document.
    appendAttribute(out, "xmlns", "http://www.w3.org/2000/svg");
    appendAttribute(out, "role", "img");
    out.append(" aria-label=\"");
    appendEscaped(out, scene.accessibilitySummary);
    out.append("\"");
    // Only a viewBox is written, with no width or height: a 960 by 560 canvas gives "0 0 960.000
    // 560.000".
    appendAttribute(out, "viewBox", "0 0 " + threeDecimalText(scene.width) + " " + threeDecimalText(scene.height));
    out.append("><title>");
    appendEscaped(out, scene.title);
    out.append("</title>");
    // A mark's element takes about 200 bytes; one reservation spares the copies of growing.
    out.reserve(out.size() + scene.marks.size() * 200);
    // Marks are written in scene order, so later elements paint over earlier ones.
    for (const VisualizationSceneMark& mark : scene.marks)
        appendSVGElement(out, mark);
    out.append("</svg>");
    return out;
}

} // namespace quillbrae::VisualizationRenderer
