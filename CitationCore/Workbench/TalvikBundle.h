#pragma once

#include "Platform/UUID.h"
#include "Workbench/ActionJournal.h"
#include "Workbench/ActionPlan.h"
#include "Workbench/ArtifactRevision.h"
#include "Workbench/CaptureBatch.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillbrae {

class JSONReader;

// The software that produced a bundle.
class TalvikProducer {
public:
    TalvikProducer(std::string name, std::string version, std::vector<std::string> capabilities)
        : name_(std::move(name)), version_(std::move(version)), capabilities_(std::move(capabilities))
    {
    }

    const std::string& name() const { return name_; }
    const std::string& version() const { return version_; }
    // Free labels; nothing fixes or checks them.
    const std::vector<std::string>& capabilities() const { return capabilities_; }

    nlohmann::ordered_json toJSON() const;
    static TalvikProducer fromJSON(const JSONReader& reader);

    friend bool operator==(const TalvikProducer&, const TalvikProducer&);

private:
    std::string name_;
    std::string version_;
    std::vector<std::string> capabilities_;
};

// A finding file that travels with the bundle, by its path inside the bundle and its hash.
class TalvikBundleReference {
public:
    TalvikBundleReference(UUID id, std::string relativePath, std::string sha256)
        : id_(id), relativePath_(std::move(relativePath)), sha256_(std::move(sha256))
    {
    }

    const UUID& id() const { return id_; }
    const std::string& relativePath() const { return relativePath_; }
    const std::string& sha256() const { return sha256_; }

    nlohmann::ordered_json toJSON() const;
    static TalvikBundleReference fromJSON(const JSONReader& reader);

    friend bool operator==(const TalvikBundleReference&, const TalvikBundleReference&);

private:
    UUID id_;
    std::string relativePath_;
    std::string sha256_;
};

// A signature as the producer recorded it. No scheme is fixed and nothing here computes or
// verifies one.
class TalvikBundleSignature {
public:
    TalvikBundleSignature(std::string algorithm, std::string keyIdentifier, std::string value)
        : algorithm_(std::move(algorithm)), keyIdentifier_(std::move(keyIdentifier)), value_(std::move(value))
    {
    }

    const std::string& algorithm() const { return algorithm_; }
    const std::string& keyIdentifier() const { return keyIdentifier_; }
    const std::string& value() const { return value_; }

    nlohmann::ordered_json toJSON() const;
    static TalvikBundleSignature fromJSON(const JSONReader& reader);

    friend bool operator==(const TalvikBundleSignature&, const TalvikBundleSignature&);

private:
    std::string algorithm_;
    std::string keyIdentifier_;
    std::string value_;
};

// One piece of workbench work in a single record: the capture batch it started from, the
// revisions made from it, finding files, the plans and their journals.
class TalvikBundle {
public:
    static constexpr std::int64_t currentSchemaVersion = 1;

    TalvikBundle(std::int64_t schemaVersion, UUID id, TalvikProducer producer, CaptureBatch captureBatch,
                 std::vector<ArtifactRevision> artifactRevisions, std::vector<TalvikBundleReference> findingReferences,
                 std::vector<ActionPlan> actionPlans, std::vector<ActionJournal> journals,
                 std::optional<TalvikBundleSignature> signature)
        : schemaVersion_(schemaVersion), id_(id), producer_(std::move(producer)),
          captureBatch_(std::move(captureBatch)), artifactRevisions_(std::move(artifactRevisions)),
          findingReferences_(std::move(findingReferences)), actionPlans_(std::move(actionPlans)),
          journals_(std::move(journals)), signature_(std::move(signature))
    {
    }

    std::int64_t schemaVersion() const { return schemaVersion_; }
    const UUID& id() const { return id_; }
    const TalvikProducer& producer() const { return producer_; }
    const CaptureBatch& captureBatch() const { return captureBatch_; }
    const std::vector<ArtifactRevision>& artifactRevisions() const { return artifactRevisions_; }
    const std::vector<TalvikBundleReference>& findingReferences() const { return findingReferences_; }
    const std::vector<ActionPlan>& actionPlans() const { return actionPlans_; }
    const std::vector<ActionJournal>& journals() const { return journals_; }
    const std::optional<TalvikBundleSignature>& signature() const { return signature_; }

    // Throws the WorkbenchValidationError of the first rule the bundle breaks: its own rules, the
    // rules of every embedded record, and that the parts refer only to one another.
    //
    // The signature check is a presence check only: with `requireSignature` the bundle must carry
    // a signature, and a signature it carries must have its three fields filled in. Nothing
    // compares the signature's value with the bundle, so a valid bundle is not an authentic one.
    void validate(bool requireSignature) const;

    nlohmann::ordered_json toJSON() const;
    static TalvikBundle fromJSON(const JSONReader& reader);

    friend bool operator==(const TalvikBundle&, const TalvikBundle&);

private:
    void checkSignaturePresence(bool requireSignature) const;
    void checkIdentifiersAreDistinct() const;
    void checkRevisions(const std::unordered_set<UUID>& revisionIDs) const;
    void checkFindingReferences() const;
    void checkPlans(const std::unordered_set<UUID>& revisionIDs) const;
    void checkJournals() const;

    std::int64_t schemaVersion_;
    UUID id_;
    TalvikProducer producer_;
    CaptureBatch captureBatch_;
    std::vector<ArtifactRevision> artifactRevisions_;
    std::vector<TalvikBundleReference> findingReferences_;
    std::vector<ActionPlan> actionPlans_;
    std::vector<ActionJournal> journals_;
    std::optional<TalvikBundleSignature> signature_;
};

} // namespace quillbrae
