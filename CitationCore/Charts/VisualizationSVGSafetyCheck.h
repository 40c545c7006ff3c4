#pragma once

#include <string>

namespace quillbrae::VisualizationExportService {

// Decides whether an SVG document may be handed to an SVG renderer, and returns it unchanged when
// it may. Three tests, in order: the lower-cased text must begin with "<svg" and end with "</svg>"
// (nothing is trimmed, so a declaration, a byte-order mark or a trailing line break fails); it must
// not contain a script or foreign-object tag, a "javascript:" scheme, an http or https address
// other than the SVG namespace name, or a load, click or error handler or link attribute written
// after a blank; and it must parse as XML in which every start tag uses only the element and
// attribute names that the SVG writer emits, compared exactly as written (a prefixed or
// differently cased name is another name). External entities are never loaded, and a reference to
// an entity other than XML's five predefined ones fails the parse.
//
// Every refusal is VisualizationExportError::Kind::unsafeSVG, whichever test made it; nothing else
// escapes but std::bad_alloc. Keeps no state: calls may run on any thread, several at once.
std::string validatedSVG(std::string svg);

} // namespace quillbrae::VisualizationExportService
