/*
 * Tests validatedSVG against documents it must return unchanged and a longer list, grouped by
 * hazard, that it must refuse. A document of more than 12 MB must pass whole, and must fail once
 * one disallowed attribute sits in its middle. The passes helper turns each outcome into a
 * boolean. It also checks that a passing document comes back byte for byte and that a refusal has
 * the unsafeSVG kind. A standard-error capture confirms the XML parser prints nothing while
 * refusing.
 */
#include "Charts/VisualizationSVGSafetyCheck.h"

#include "Charts/VisualizationExportError.h"

#include "StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrae {
namespace {

// Any exception other than VisualizationExportError, std::bad_alloc included, escapes this helper
// and fails the test instead of counting as a refusal.
bool passes(const std::string& svg)
{
    try {
        const std::string returned = VisualizationExportService::validatedSVG(svg);
        EXPECT_EQ(returned, svg) << "the check changed the document";
        return true;
    } catch (const VisualizationExportError& error) {
        EXPECT_EQ(error.kind(), VisualizationExportError::Kind::unsafeSVG);
        return false;
    }
}

// Uses only allowed attributes and the SVG namespace name, the one address a document may hold. A
// case built from it is therefore refused only because of its body.
const std::string kOpen =
    R"(<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="Chart" viewBox="0 0 960 560">)";

std::string document(const std::string& body)
{
    return kOpen + body + "</svg>";
}

struct SVGCase {
    const char* name;
    std::string svg;
};

// Each case must pass both the fragment search and the parse. The quoted namespace name shows that
// the placeholder replaces it wherever it stands, not only in xmlns. Entities, comments and CDATA
// are judged by the text search and the parser, since the allowlist sees only start tags. A tab or
// line break inside a tag matches no fragment, and url(#gradient) holds no scheme. "onload is a
// word" has no "=" after it, so no handler fragment matches. The non-ASCII title sends its runs,
// capital sigmas included, through the Unicode lower-casing.
const SVGCase kSafeDocuments[] = {
    {"the bare root", "<svg></svg>"},
    {"the namespace and every admitted attribute",
     document(
         R"(<title>Chart</title><rect class="mark" data-cue="series-1" fill="#3976a8" stroke="#111111")"
         R"( stroke-width="1" stroke-dasharray="6 3" opacity="0.5" x="1" y="2" width="3" height="4" data-label="a"/>)"
         R"(<circle cx="1" cy="2" r="3"/><line x1="0" y1="0" x2="1" y2="1"/><polyline points="0,0 1,1"/>)"
         R"(<text x="1" y="2">a label</text>)")},
    {"the namespace name quoted again", document(R"(<text data-label="http://www.w3.org/2000/svg">x</text>)")},
    {"the five predefined entities and character references",
     document("<title>&amp;&lt;&gt;&quot;&apos; &#169; &#x263A;</title>")},
    {"a comment", document("<!-- drawn by hand -->")},
    {"a CDATA section", document("<text><![CDATA[a < b & c]]></text>")},
    {"white space inside tags", "<svg\n  role=\"img\"\t></svg>"},
    {"an internal paint reference", document(R"svg(<rect fill="url(#gradient)"/>)svg")},
    {"a word that merely contains on", document(R"(<text x="1">onload is a word</text>)")},
    {"texts in other scripts", document("<title>\u00C4rger \u00B7 \u6771\u4EAC \u03A3\u0391\u03A3</title>")},
};

TEST(SVGSafetyCheck, ReturnsSafeDocumentsUnchanged)
{
    for (const SVGCase& c : kSafeDocuments)
        EXPECT_TRUE(passes(c.svg)) << c.name;
}

const SVGCase kUnsafeDocuments[] = {
    // The frame: nothing before the root's start tag, nothing after its end tag.
    {"a trailing line break", document("") + "\n"},
    {"a leading blank", " " + document("")},
    {"an XML declaration", "<?xml version=\"1.0\"?>" + document("")},
    {"a byte-order mark", "\xEF\xBB\xBF" + document("")},
    {"a document type with an external entity",
     "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><svg>&secret;</svg>"},
    {"another root element", "<html><svg></svg></html>"},
    {"an empty text", ""},
    // Scripts and foreign content, in any letter case.
    {"a script", document("<script>alert(1)</script>")},
    {"an upper-case script", document("<SCRIPT>alert(1)</SCRIPT>")},
    {"a foreign object", document("<foreignObject><div/></foreignObject>")},
    // Event attributes: by the fragment list, and by the parser where a tab or line break hides
    // them from it.
    {"onload", "<svg onload=\"alert(1)\"></svg>"},
    {"onclick in upper case", document("<rect ONCLICK=\"alert(1)\"/>")},
    {"onerror", document("<rect onerror=\"alert(1)\"/>")},
    {"onload after a tab", "<svg\tonload=\"alert(1)\"></svg>"},
    {"onclick after a line break", document("<rect\nOnClick=\"alert(1)\"/>")},
    {"onmouseover", document("<rect onmouseover=\"alert(1)\"/>")},
    // External references and links.
    {"an http address in a label", document(R"(<rect data-label="see http://example.org"/>)")},
    {"an https address in a title", document("<title>HTTPS://example.org</title>")},
    {"an address after other scripts", document("<title>\u00C4rger \u00B7 HTTP://example.org</title>")},
    {"a Kelvin sign completing a handler", document("<title>\u00E9 onclic\u212A=alert(1)</title>")},
    {"an address in a comment", document("<!-- http://example.org -->")},
    {"a script in a CDATA section", document("<text><![CDATA[<script>]]></text>")},
    {"an href", document(R"(<a href="#x"><text>x</text></a>)")},
    {"an href on an admitted element", document(R"(<rect href="#x"/>)")},
    {"an xlink:href", document(R"(<use xlink:href="#shape"/>)")},
    {"an href text in a label", document(R"(<text data-label="a href=b">x</text>)")},
    {"an image", document(R"(<image width="1" height="1"/>)")},
    {"a use element", document(R"(<use x="1"/>)")},
    {"a paint server at an address", document(R"svg(<rect fill="url(https://example.org/p.svg#g)"/>)svg")},
    // javascript: and data: links.
    {"a javascript: link", document(R"svg(<a xlink:title="javascript:alert(1)"><text>x</text></a>)svg")},
    {"javascript: in a label, mixed case", document(R"svg(<rect data-label="JavaScript:alert(1)"/>)svg")},
    {"a data: image", document(R"(<image href="data:image/png;base64,iVBORw0KGgo="/>)")},
    {"a data: link", document(R"(<a href="data:text/html,&lt;script&gt;"><text>x</text></a>)")},
    // Style sheets and CSS url().
    {"a style sheet", document("<style>rect { fill: url(#g) }</style>")},
    {"a style attribute", document(R"svg(<rect style="fill: url(#g)"/>)svg")},
    {"a style sheet importing an address", document("<style>@import url(https://example.org/a.css);</style>")},
    {"a CSS url() with an address", document(R"svg(<rect fill="url(http://example.org/p.svg#g)"/>)svg")},
    // Entities other than the five predefined ones.
    {"a named non-breaking space", document("<title>a&nbsp;b</title>")},
    {"an undeclared entity", document("<title>&xxe;</title>")},
    // Names outside the allowlists, compared exactly as written.
    {"the root tags in upper case", "<SVG></SVG>"},
    {"a group", document("<g></g>")},
    {"a path", document(R"(<path d="M0 0"/>)")},
    {"definitions", document("<defs></defs>")},
    {"a description", document("<desc>x</desc>")},
    {"an animation", document(R"(<set attributeName="fill" to="red"/>)")},
    {"a transform", document(R"svg(<rect transform="scale(2)"/>)svg")},
    {"an id", document(R"(<rect id="a"/>)")},
    {"viewBox in another letter case", R"(<svg viewbox="0 0 1 1"></svg>)"},
    {"a prefixed element", document("<svg:rect/>")},
    {"a prefixed attribute", document(R"(<rect svg:x="1"/>)")},
    {"a namespace declaration with a prefix", R"(<svg xmlns:a="urn:a"></svg>)"},
    // Text that is no XML.
    {"an unclosed element", document("<rect>")},
    {"a repeated attribute", document(R"(<rect x="1" x="2"/>)")},
    {"invalid UTF-8", document("<title>\xFF</title>")},
    {"a NUL character", document(std::string("<title>a\0b</title>", sizeof "<title>a\0b</title>" - 1))},
};

// A chart of 100,000 bars writes tens of megabytes; its size alone makes it no less safe, and an
// unsafe name far into it is still found.
TEST(SVGSafetyCheck, ReadsLargeDocumentsWhole)
{
    std::string marks;
    const std::string bar = R"(<rect class="mark" data-cue="series-1" fill="#3976a8" stroke="#111111")"
                            R"( stroke-width="1.000" stroke-dasharray="none" opacity="1.000" x="70.000" y="60.000")"
                            R"( width="0.007" height="430.000" data-label="Venue 12"/>)";
    // Appends bars until the body reaches at least 12,000,000 bytes. That is more than the 10 MB
    // the parser looks ahead over at once, so the check must feed the document in chunks.
    while (marks.size() < 12'000'000)
        marks += bar;
    // Every bar uses only allowed names and no forbidden fragment, so size alone must not cause a
    // refusal.
    EXPECT_TRUE(passes(document(marks)));
    // No fragment names style, so only the parser can refuse this document. The style attribute
    // sits after the first 12 MB, so the refusal shows that parsing goes on past the early chunks.
    EXPECT_FALSE(passes(document(marks + R"(<rect style="x"/>)" + marks)));
}

TEST(SVGSafetyCheck, RefusesHostileDocuments)
{
    // Captures standard error during the loop. The parser is set to print neither errors nor
    // warnings, and any message it printed would appear in the captured text.
    testing::StandardErrorCapture standardError;
    for (const SVGCase& c : kUnsafeDocuments)
        EXPECT_FALSE(passes(c.svg)) << c.name;
    // The parser reports nothing of its own.
    EXPECT_EQ(standardError.finish(), "");
}

} // namespace
} // namespace quillbrae
