#pragma once

#include <string>

namespace quillbrae {

// Who the catalogs may contact about our traffic: both are settings, defaulting to placeholders
// until the maker's real addresses are configured.
struct CatalogContact {
    std::string webAddress = "https://quillbrae.example";
    std::string email = "catalogs@quillbrae.example";

    // The one "User-Agent" value of every catalog, provider, gateway and local-server request:
    // "Quillbrae/1.0 (<web address>; mailto:<e-mail>)".
    std::string userAgent() const;
};

} // namespace quillbrae
