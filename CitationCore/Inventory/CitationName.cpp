/*
 * Builds a file name by passing author, title, year, extension and a UTF-16 length limit to a
 * naming template, which is the default one unless a template is given.
 */
#include "Inventory/CitationName.h"

namespace quillbrae {

std::string CitationName::filename(NamingTemplate namingTemplate, std::size_t maxUTF16Length) const
{
    return namingTemplate.render(author, title, year, fileExtension, maxUTF16Length);
}

std::string CitationName::filename(std::size_t maxUTF16Length) const
{
    return filename(NamingTemplate::defaultTemplate(), maxUTF16Length);
}

} // namespace quillbrae
