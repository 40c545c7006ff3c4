# Documents for the check (first byte even) in the shape the SVG writer gives, with near misses
# around each of its tests, and texts for the writer (first byte odd) that XML makes awkward.
CHECK = b"\x00"
WRITE = b"\x01"

OPEN = b'<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="Counts" viewBox="0 0 960.000 560.000">'
LABEL = b' class="label" fill="#20242a" stroke-width="0.000" stroke-dasharray="none" opacity="1.000"'
BAR = (b'<rect class="mark" data-cue="series-1" fill="#3976a8" stroke="#111111" stroke-width="1.000"'
       b' stroke-dasharray="6.000 3.000" opacity="1.000" x="70.000" y="60.000" width="350.000" height="430.000"'
       b' data-label="R&amp;D &lt;1&gt; &quot;a&quot; &apos;b&apos;"/>')
AXIS = (b'<line class="mark" data-cue="x-axis" fill="none" stroke="#555555" stroke-width="1.000"'
        b' stroke-dasharray="none" opacity="1.000" x1="60.000" y1="490.000" x2="920.000" y2="490.000"/>')
LINE = (b'<polyline class="mark" data-cue="series-1" fill="none" stroke="#005fcc" stroke-width="3.000"'
        b' stroke-dasharray="8.000 3.000" opacity="1.000" points="70.000,480.000 900.000,60.000"/>')
NODE = (b'<circle class="mark" data-cue="series-2" fill="#f3a712" stroke="#111111" stroke-width="3.000"'
        b' stroke-dasharray="none" opacity="0.150" cx="690.000" cy="275.000" r="9.000" data-label=""/>')


def chart(body):
    return CHECK + OPEN + b"<title>Counts</title><text" + LABEL + b' x="24.000" y="28.000">Counts</text>' + body + b"</svg>"


SEEDS = {
    "bar": chart(AXIS + BAR + b"<text" + LABEL + b' x="70.000" y="515.000">Nature</text>'),
    "line": chart(AXIS + LINE),
    "network": chart(AXIS + NODE),
    "comment-and-cdata": chart(b"<!-- note --><text><![CDATA[a < b]]></text>"),
    "entities": chart(b"<title>&amp;&lt;&gt;&quot;&apos;&#169;&nbsp;</title>"),
    "upper-case": CHECK + b"<SVG></SVG>",
    "prefixed": chart(b'<svg:rect xmlns:svg="urn:x" svg:x="1"/>'),
    "tab-handler": CHECK + b'<svg\tonload="x"></svg>',
    "group": chart(b'<g transform="scale(2)"><path d="M0 0"/></g>'),
    "address": chart(b'<rect fill="url(https://example.org/p#g)"/>'),
    "doctype": CHECK + b'<!DOCTYPE svg [<!ENTITY e SYSTEM "file:///etc/passwd">]><svg>&e;</svg>',
    "trailing-line-break": chart(b"") + b"\n",
    "text-markup": WRITE + b"R&D <2024> \"quoted\" 'single' ]]> <!-- --> <script>",
    "text-controls": WRITE + b"tab\tline\nbell\x07nul\x00end\xef\xbf\xbe\xff",
    "text-unicode": WRITE + "Caf\u00e9 \u6570\u636e \U0001F469\u200D\U0001F469\u200D\U0001F467 \u0130".encode(),
}
