#pragma once

#include "Platform/RawValues.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace quillbrae {

// One model that a local model server on this computer reported.
struct DiscoveredLocalModel {
    enum class LocalServerKind { ollama, lmStudio, mlxServer };

    // What a model is believed to handle besides plain text.
    enum class Capability { vision, reasoning, tools };

    // The identifier exactly as the server lists it; later requests to that server name the model
    // by it. Lists identify records by it.
    std::string id;
    std::string displayName;
    LocalServerKind server;
    // The server's OpenAI-compatible base address.
    std::string baseURL;
    // The size on disk in bytes, when the server reports one.
    std::optional<std::int64_t> sizeBytes;
    std::set<Capability> capabilities;

    // An absent display name shows the identifier.
    DiscoveredLocalModel(std::string id, std::optional<std::string> displayName, LocalServerKind server,
                         std::string baseURL, std::optional<std::int64_t> sizeBytes, std::set<Capability> capabilities);

    // Texts compare by canonical equivalence.
    friend bool operator==(const DiscoveredLocalModel& lhs, const DiscoveredLocalModel& rhs);
};

template <>
struct RawValues<DiscoveredLocalModel::LocalServerKind> {
    static constexpr std::array<std::string_view, 3> names{"ollama", "lmStudio", "mlxServer"};
};

template <>
struct RawValues<DiscoveredLocalModel::Capability> {
    static constexpr std::array<std::string_view, 3> names{"vision", "reasoning", "tools"};
};

} // namespace quillbrae
