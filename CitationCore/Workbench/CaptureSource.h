#pragma once

#include "Platform/RawValues.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quillbrae {

class JSONReader;

// Where a captured item lives: a local item reached through an access grant that the capturing
// side keeps under `referenceID`, or a link.
class CaptureSource {
public:
    enum class Kind { localAccessReference, remoteReference };

    CaptureSource(Kind kind, std::string referenceID, std::optional<std::string> remoteURI)
        : kind_(kind), referenceID_(std::move(referenceID)), remoteURI_(std::move(remoteURI))
    {
    }

    Kind kind() const { return kind_; }
    const std::string& referenceID() const { return referenceID_; }
    // The link's address as captured; absent for a local item.
    const std::optional<std::string>& remoteURI() const { return remoteURI_; }

    nlohmann::ordered_json toJSON() const;
    static CaptureSource fromJSON(const JSONReader& reader);

    friend bool operator==(const CaptureSource&, const CaptureSource&);

private:
    Kind kind_;
    std::string referenceID_;
    std::optional<std::string> remoteURI_;
};

template <>
struct RawValues<CaptureSource::Kind> {
    static constexpr std::array<std::string_view, 2> names{"localAccessReference", "remoteReference"};
};

} // namespace quillbrae
