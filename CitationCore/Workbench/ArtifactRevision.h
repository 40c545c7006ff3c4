/*
 * Declares the record of one version of an artifact. ArtifactRevision holds an ArtifactIdentity
 * (hash and byte count), an ArtifactProvenance, an ArtifactLicense and an ArtifactSemantics value,
 * plus links to a capture batch and to the revisions it came from. Every type is built whole by
 * its constructor and then only read through accessors, with toJSON, fromJSON and equality beside
 * them. Enumerations are coded as text through RawValues specializations that hold one name per
 * case, in declaration order. No constructor checks its input; ArtifactRevision::validate applies
 * the rules afterwards.
 */
#pragma once

#include "Platform/RawValues.h"
#include "Platform/UUID.h"

#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// How a revision's bytes stand to their source.
enum class ArtifactSemantics { exact, streamed, sampled, partial };

template <>
struct RawValues<ArtifactSemantics> {
    // One text per case, in declaration order; here each text matches its case name.
    static constexpr std::array<std::string_view, 4> names{"exact", "streamed", "sampled", "partial"};
};

// The identity of a revision's bytes.
class ArtifactIdentity {
public:
    // Stores whatever it is given; hash format and byte count are checked only by
    // ArtifactRevision::validate.
    ArtifactIdentity(std::string sha256, std::int64_t byteCount) : sha256_(std::move(sha256)), byteCount_(byteCount) { }

    const std::string& sha256() const { return sha256_; }
    std::int64_t byteCount() const { return byteCount_; }

    nlohmann::ordered_json toJSON() const;
    static ArtifactIdentity fromJSON(const JSONReader& reader);

    friend bool operator==(const ArtifactIdentity&, const ArtifactIdentity&);

private:
    // Hex text of the content hash, checked with isSHA256Text during validation.
    std::string sha256_;
    // Signed; validation rejects values below zero, while zero passes.
    std::int64_t byteCount_;
};

// Who supplied an artifact and under which lasting identifier.
class ArtifactProvenance {
public:
    // validate requires provider and stableIdentifier to be non-empty; revision and retrievedAt
    // may be absent.
    ArtifactProvenance(std::string provider, std::string stableIdentifier, std::optional<std::string> revision,
                       std::optional<std::chrono::system_clock::time_point> retrievedAt)
        : provider_(std::move(provider)), stableIdentifier_(std::move(stableIdentifier)),
          revision_(std::move(revision)), retrievedAt_(retrievedAt)
    {
    }

    const std::string& provider() const { return provider_; }
    const std::string& stableIdentifier() const { return stableIdentifier_; }
    // The provider's own revision label.
    const std::optional<std::string>& revision() const { return revision_; }
    const std::optional<std::chrono::system_clock::time_point>& retrievedAt() const { return retrievedAt_; }

    nlohmann::ordered_json toJSON() const;
    static ArtifactProvenance fromJSON(const JSONReader& reader);

    friend bool operator==(const ArtifactProvenance&, const ArtifactProvenance&);

private:
    std::string provider_;
    std::string stableIdentifier_;
    std::optional<std::string> revision_;
    std::optional<std::chrono::system_clock::time_point> retrievedAt_;
};

// The usage terms attached to an artifact. Recorded for the user; nothing enforces them.
class ArtifactLicense {
public:
    // In the shown code the state is only stored, compared and coded to JSON; nothing branches on
    // it.
    enum class GateState { open, acknowledgementRequired, accepted, unknown };

    ArtifactLicense(std::optional<std::string> identifier, GateState gateState,
                    std::optional<std::chrono::system_clock::time_point> acknowledgementDate)
        : identifier_(std::move(identifier)), gateState_(gateState), acknowledgementDate_(acknowledgementDate)
    {
    }

    const std::optional<std::string>& identifier() const { return identifier_; }
    GateState gateState() const { return gateState_; }
    const std::optional<std::chrono::system_clock::time_point>& acknowledgementDate() const
    {
        return acknowledgementDate_;
    }

    nlohmann::ordered_json toJSON() const;
    static ArtifactLicense fromJSON(const JSONReader& reader);

    friend bool operator==(const ArtifactLicense&, const ArtifactLicense&);

private:
    std::optional<std::string> identifier_;
    GateState gateState_;
    std::optional<std::chrono::system_clock::time_point> acknowledgementDate_;
};

template <>
struct RawValues<ArtifactLicense::GateState> {
    // One text per case, in declaration order, each the same as its case name.
    static constexpr std::array<std::string_view, 4> names{"open", "acknowledgementRequired", "accepted", "unknown"};
};

// One immutable version of a captured or derived artifact.
class ArtifactRevision {
public:
    // validate rejects every other value, so a revision coded with a later version fails
    // validation.
    static constexpr std::int64_t currentSchemaVersion = 1;

    // Performs no checks; a revision built here may break any rule until validate is called.
    ArtifactRevision(std::int64_t schemaVersion, UUID id, UUID artifactID, std::string filename,
                     std::optional<std::string> mediaType, ArtifactIdentity identity, ArtifactProvenance provenance,
                     ArtifactLicense license, ArtifactSemantics semantics, std::optional<UUID> parentCaptureBatchID,
                     std::vector<UUID> derivedFromRevisionIDs)
        : schemaVersion_(schemaVersion), id_(id), artifactID_(artifactID), filename_(std::move(filename)),
          mediaType_(std::move(mediaType)), identity_(std::move(identity)), provenance_(std::move(provenance)),
          license_(std::move(license)), semantics_(semantics), parentCaptureBatchID_(parentCaptureBatchID),
          derivedFromRevisionIDs_(std::move(derivedFromRevisionIDs))
    {
    }

    std::int64_t schemaVersion() const { return schemaVersion_; }
    const UUID& id() const { return id_; }
    // Shared by the revisions of one artifact.
    const UUID& artifactID() const { return artifactID_; }
    const std::string& filename() const { return filename_; }
    const std::optional<std::string>& mediaType() const { return mediaType_; }
    const ArtifactIdentity& identity() const { return identity_; }
    const ArtifactProvenance& provenance() const { return provenance_; }
    const ArtifactLicense& license() const { return license_; }
    ArtifactSemantics semantics() const { return semantics_; }
    // Absent when the revision belongs to no capture batch; the key is then left out of the JSON.
    const std::optional<UUID>& parentCaptureBatchID() const { return parentCaptureBatchID_; }
    // May be empty; the order is kept and counts for equality.
    const std::vector<UUID>& derivedFromRevisionIDs() const { return derivedFromRevisionIDs_; }

    // Throws the WorkbenchValidationError of the first rule the revision breaks. Its links to a
    // capture batch and to other revisions are checked by the bundle that holds it.
    void validate() const;

    nlohmann::ordered_json toJSON() const;
    static ArtifactRevision fromJSON(const JSONReader& reader);

    friend bool operator==(const ArtifactRevision&, const ArtifactRevision&);

private:
    std::int64_t schemaVersion_;
    UUID id_;
    UUID artifactID_;
    std::string filename_;
    std::optional<std::string> mediaType_;
    ArtifactIdentity identity_;
    ArtifactProvenance provenance_;
    ArtifactLicense license_;
    // Stored as a case and coded as its text, such as "partial".
    ArtifactSemantics semantics_;
    std::optional<UUID> parentCaptureBatchID_;
    std::vector<UUID> derivedFromRevisionIDs_;
};

} // namespace quillbrae
