#pragma once

#include "Charts/VisualizationScene.h"

#include <string>

namespace quillbrae::VisualizationRenderer {

// A scene as one line of SVG text: the root svg element (role "img", the accessible summary as its
// aria-label, a viewBox of the canvas and no fixed size, so the drawing scales to its box), the
// title element, then one element per mark in the scene's order. The writer adds nothing of its own
// and uses only the 7 element and 26 attribute names that the SVG safety check admits: no style
// sheet, script, link, group, transform, namespace prefix, comment or XML declaration. Numbers are
// written with three decimals whatever the locale; texts are escaped, and characters that XML
// cannot carry at all (control characters other than tab, line feed and carriage return) are left
// out, so that the document is always well-formed.
std::string svg(const VisualizationScene& scene);

// One mark's element: rect, circle, line, polyline or text.
std::string svgElement(const VisualizationSceneMark& mark);

// A style's attributes, each after one space: class, data-cue (with a cue), fill, stroke (with a
// stroke), stroke-width, stroke-dasharray and opacity.
std::string styleAttributes(const VisualizationSceneStyle& style);

} // namespace quillbrae::VisualizationRenderer
