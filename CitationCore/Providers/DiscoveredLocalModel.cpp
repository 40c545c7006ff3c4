/*
 * Builds a discovered model record, with the display name defaulting to the identifier. Records
 * are compared field by field, and the identifier and display name compare by canonical
 * equivalence.
 */
#include "Providers/DiscoveredLocalModel.h"

#include "Platform/Text.h"

#include <utility>

namespace quillbrae {

DiscoveredLocalModel::DiscoveredLocalModel(std::string id, std::optional<std::string> displayName,
                                           LocalServerKind server, std::string baseURL,
                                           std::optional<std::int64_t> sizeBytes, std::set<Capability> capabilities)
    : id(std::move(id)), displayName(displayName ? std::move(*displayName) : this->id), server(server),
      baseURL(std::move(baseURL)), sizeBytes(sizeBytes), capabilities(std::move(capabilities))
{
}

bool operator==(const DiscoveredLocalModel& lhs, const DiscoveredLocalModel& rhs)
{
    // The base URL is compared byte by byte, not by canonical equivalence.
    return canonicallyEquivalent(lhs.id, rhs.id) && canonicallyEquivalent(lhs.displayName, rhs.displayName)
        && lhs.server == rhs.server && lhs.baseURL == rhs.baseURL && lhs.sizeBytes == rhs.sizeBytes
        && lhs.capabilities == rhs.capabilities;
}

} // namespace quillbrae
