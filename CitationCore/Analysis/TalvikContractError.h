#pragma once

#include <exception>

namespace quillbrae {

// Why a Talvik contract could not be read or written. It carries no text; the app words it.
class TalvikContractError final : public std::exception {
public:
    enum class Kind { unsupportedVersion, invalidKind, nonFiniteNumber, malformed };

    explicit TalvikContractError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const TalvikContractError& lhs, const TalvikContractError& rhs) noexcept
    {
        return lhs.kind_ == rhs.kind_;
    }

private:
    Kind kind_;
};

} // namespace quillbrae
