#include "Platform/XMLParserSetup.h"

#include <libxml/parser.h>

#include <mutex>

namespace quillbrae {

void initializeXMLParser()
{
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });
}

} // namespace quillbrae
