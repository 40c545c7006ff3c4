#pragma once

#include "Platform/UUID.h"
#include "Workbench/CaptureSource.h"
#include "Workbench/RoutingProposal.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quillbrae {

class JSONReader;

// One captured file or link with what was learned about it without changing or fetching it.
class CaptureItem {
public:
    CaptureItem(UUID id, CaptureSource source, std::string originalName, std::int64_t byteCount,
                std::optional<std::string> contentType, std::optional<std::string> sha256, RoutingProposal routing)
        : id_(id), source_(std::move(source)), originalName_(std::move(originalName)), byteCount_(byteCount),
          contentType_(std::move(contentType)), sha256_(std::move(sha256)), routing_(std::move(routing))
    {
    }

    const UUID& id() const { return id_; }
    const CaptureSource& source() const { return source_; }
    // A file name, or a name taken from a link.
    const std::string& originalName() const { return originalName_; }
    std::int64_t byteCount() const { return byteCount_; }
    // Uniform type identifier of the content.
    const std::optional<std::string>& contentType() const { return contentType_; }
    // Absent when the bytes were not read.
    const std::optional<std::string>& sha256() const { return sha256_; }
    const RoutingProposal& routing() const { return routing_; }

    nlohmann::ordered_json toJSON() const;
    static CaptureItem fromJSON(const JSONReader& reader);

    friend bool operator==(const CaptureItem&, const CaptureItem&);

private:
    UUID id_;
    CaptureSource source_;
    std::string originalName_;
    std::int64_t byteCount_;
    std::optional<std::string> contentType_;
    std::optional<std::string> sha256_;
    RoutingProposal routing_;
};

} // namespace quillbrae
