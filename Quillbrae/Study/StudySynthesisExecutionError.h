#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why a selection of evidence could not be resolved. Carries no text.
class StudySynthesisExecutionError final : public std::exception {
public:
    enum class Kind {
        artifactNotFound, // no stored study-text version has the selection's id
        noResolvableEvidence, // not one span of the selection gives an excerpt within the budget
    };

    explicit StudySynthesisExecutionError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const StudySynthesisExecutionError&, const StudySynthesisExecutionError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<StudySynthesisExecutionError::Kind> {
    static constexpr std::array<std::string_view, 2> names{"artifactNotFound", "noResolvableEvidence"};
};

} // namespace quillbrae
