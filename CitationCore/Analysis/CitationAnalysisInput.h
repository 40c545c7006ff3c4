#pragma once

#include "Platform/UUID.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillbrae {

// The facts of one project document that a citation analysis looks at, as the research workbench
// gathers them.
struct CitationAnalysisInput {
    UUID id;
    std::string title;
    std::vector<std::string> authors; // in order
    std::optional<std::int64_t> year;
    std::optional<std::string> venue; // journal, proceedings or other container
    std::optional<std::string> publisher;
    std::string contentType;
    std::string category;
    std::int64_t byteCount = 0; // file size
    std::map<std::string, std::string> identifiers; // kind to value
    std::optional<std::string> enrichmentSource; // the catalog that confirmed the citation
    bool catalogVerified = false;
    std::optional<std::string> duplicateSHA; // content hash shared with a duplicate
    std::optional<std::string> duplicateGroup;
    bool isAccepted = false;

    CitationAnalysisInput(UUID id, std::string title, std::vector<std::string> authors,
                          std::optional<std::int64_t> year, std::optional<std::string> venue,
                          std::optional<std::string> publisher, std::string contentType, std::string category,
                          std::int64_t byteCount, std::map<std::string, std::string> identifiers,
                          std::optional<std::string> enrichmentSource, bool catalogVerified,
                          std::optional<std::string> duplicateSHA, std::optional<std::string> duplicateGroup,
                          bool isAccepted)
        : id(id), title(std::move(title)), authors(std::move(authors)), year(year), venue(std::move(venue)),
          publisher(std::move(publisher)), contentType(std::move(contentType)), category(std::move(category)),
          byteCount(byteCount), identifiers(std::move(identifiers)), enrichmentSource(std::move(enrichmentSource)),
          catalogVerified(catalogVerified), duplicateSHA(std::move(duplicateSHA)),
          duplicateGroup(std::move(duplicateGroup)), isAccepted(isAccepted)
    {
    }

    // One type serves as content type and category; no size, publisher, enrichment source or
    // duplicate hash, and not catalog-verified.
    CitationAnalysisInput(UUID id, std::string title, std::vector<std::string> authors,
                          std::optional<std::int64_t> year, std::optional<std::string> venue, const std::string& type,
                          std::map<std::string, std::string> identifiers, std::optional<std::string> duplicateGroup,
                          bool isAccepted)
        : CitationAnalysisInput(id, std::move(title), std::move(authors), year, std::move(venue), std::nullopt, type,
                                type, 0, std::move(identifiers), std::nullopt, false, std::nullopt,
                                std::move(duplicateGroup), isAccepted)
    {
    }
};

} // namespace quillbrae
