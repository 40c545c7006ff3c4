#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why a saved visualization could not be loaded, saved or changed against its dataset version.
// Carries no text: callers show the generic description.
class VisualizationPersistenceError final : public std::exception {
public:
    enum class Kind {
        unacceptedDataset, // the version is not accepted (false or never set)
        // the version has no schema, or its stored rows do not have the schema's columns and types
        missingSchema,
        // no version has the specification's id, or its dataset is not of the owning project
        datasetIdentityMismatch,
        // the version's content hash is missing, is not that of its rows or not the specification's
        staleDataset,
    };

    explicit VisualizationPersistenceError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const VisualizationPersistenceError&, const VisualizationPersistenceError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<VisualizationPersistenceError::Kind> {
    static constexpr std::array<std::string_view, 4> names{"unacceptedDataset", "missingSchema",
                                                           "datasetIdentityMismatch", "staleDataset"};
};

} // namespace quillbrae
