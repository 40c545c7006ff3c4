#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why the hosted path of the Evidence Digest was refused. Carries no text.
class StudySynthesisAuthorizationError final : public std::exception {
public:
    enum class Kind {
        noEvidence, // the selection holds no spans
        hostedConsentRequired, // online lookups are off, or the user has not consented to this run
    };

    explicit StudySynthesisAuthorizationError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const StudySynthesisAuthorizationError&, const StudySynthesisAuthorizationError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<StudySynthesisAuthorizationError::Kind> {
    static constexpr std::array<std::string_view, 2> names{"noEvidence", "hostedConsentRequired"};
};

} // namespace quillbrae
