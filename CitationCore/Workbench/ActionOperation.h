#pragma once

#include "Platform/RawValues.h"
#include "Platform/UUID.h"
#include "Workbench/ConsentRequirement.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// What an operation does when its destination is already taken.
enum class CollisionDisposition { fail, uniquify, replaceAfterConsent };

template <>
struct RawValues<CollisionDisposition> {
    static constexpr std::array<std::string_view, 3> names{"fail", "uniquify", "replaceAfterConsent"};
};

// The content hash the source must still have when the operation runs.
class ArtifactPrecondition {
public:
    explicit ArtifactPrecondition(std::string expectedSourceSHA256)
        : expectedSourceSHA256_(std::move(expectedSourceSHA256))
    {
    }

    const std::string& expectedSourceSHA256() const { return expectedSourceSHA256_; }

    nlohmann::ordered_json toJSON() const;
    static ArtifactPrecondition fromJSON(const JSONReader& reader);

    friend bool operator==(const ArtifactPrecondition&, const ArtifactPrecondition&);

private:
    std::string expectedSourceSHA256_;
};

// Where an operation's output goes: a "/"-separated path below a root location.
class ActionDestination {
public:
    ActionDestination(std::string rootReferenceID, std::string relativePath)
        : rootReferenceID_(std::move(rootReferenceID)), relativePath_(std::move(relativePath))
    {
    }

    const std::string& rootReferenceID() const { return rootReferenceID_; }
    const std::string& relativePath() const { return relativePath_; }

    nlohmann::ordered_json toJSON() const;
    static ActionDestination fromJSON(const JSONReader& reader);

    friend bool operator==(const ActionDestination&, const ActionDestination&);

private:
    std::string rootReferenceID_;
    std::string relativePath_;
};

// What an operation must produce.
class ExpectedOutput {
public:
    ExpectedOutput(std::optional<std::string> mediaType, std::optional<std::string> expectedSHA256)
        : mediaType_(std::move(mediaType)), expectedSHA256_(std::move(expectedSHA256))
    {
    }

    const std::optional<std::string>& mediaType() const { return mediaType_; }
    const std::optional<std::string>& expectedSHA256() const { return expectedSHA256_; }

    nlohmann::ordered_json toJSON() const;
    static ExpectedOutput fromJSON(const JSONReader& reader);

    friend bool operator==(const ExpectedOutput&, const ExpectedOutput&);

private:
    std::optional<std::string> mediaType_;
    std::optional<std::string> expectedSHA256_;
};

// One intended file operation on an artifact revision.
class ActionOperation {
public:
    enum class Kind { copy, rename, exportArtifact, embedMetadata, deleteArtifact };

    ActionOperation(UUID id, Kind kind, UUID sourceRevisionID, std::optional<ActionDestination> destination,
                    std::optional<ArtifactPrecondition> precondition,
                    std::optional<CollisionDisposition> collisionDisposition,
                    std::vector<ConsentRequirement> consentRequirements, std::optional<ExpectedOutput> expectedOutput)
        : id_(id), kind_(kind), sourceRevisionID_(sourceRevisionID), destination_(std::move(destination)),
          precondition_(std::move(precondition)), collisionDisposition_(collisionDisposition),
          consentRequirements_(std::move(consentRequirements)), expectedOutput_(std::move(expectedOutput))
    {
    }

    const UUID& id() const { return id_; }
    Kind kind() const { return kind_; }
    // The artifact revision the operation reads.
    const UUID& sourceRevisionID() const { return sourceRevisionID_; }
    const std::optional<ActionDestination>& destination() const { return destination_; }
    // Optional in the record, required by validation.
    const std::optional<ArtifactPrecondition>& precondition() const { return precondition_; }
    // Required by validation whenever there is a destination.
    const std::optional<CollisionDisposition>& collisionDisposition() const { return collisionDisposition_; }
    const std::vector<ConsentRequirement>& consentRequirements() const { return consentRequirements_; }
    const std::optional<ExpectedOutput>& expectedOutput() const { return expectedOutput_; }

    nlohmann::ordered_json toJSON() const;
    static ActionOperation fromJSON(const JSONReader& reader);

    friend bool operator==(const ActionOperation&, const ActionOperation&);

private:
    UUID id_;
    Kind kind_;
    UUID sourceRevisionID_;
    std::optional<ActionDestination> destination_;
    std::optional<ArtifactPrecondition> precondition_;
    std::optional<CollisionDisposition> collisionDisposition_;
    std::vector<ConsentRequirement> consentRequirements_;
    std::optional<ExpectedOutput> expectedOutput_;
};

// "export" and "delete" are keywords here, so those two cases carry longer names; their coded
// texts are the short ones.
template <>
struct RawValues<ActionOperation::Kind> {
    static constexpr std::array<std::string_view, 5> names{"copy", "rename", "export", "embedMetadata", "delete"};
};

} // namespace quillbrae
