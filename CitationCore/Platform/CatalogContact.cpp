/*
 * Builds the User-Agent string from the configured web address and e-mail.
 */
#include "Platform/CatalogContact.h"

namespace quillbrae {

std::string CatalogContact::userAgent() const
{
    return "Quillbrae/1.0 (" + webAddress + "; mailto:" + email + ")";
}

} // namespace quillbrae
