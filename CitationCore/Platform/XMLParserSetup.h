#pragma once

namespace quillbrae {

// libxml2 sets up process-wide tables on first use, which is not safe when two threads get there
// at once; every reader calls this before making a parser context.
void initializeXMLParser();

} // namespace quillbrae
