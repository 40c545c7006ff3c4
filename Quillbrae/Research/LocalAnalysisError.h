#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why a call to the local-analysis service gave no result. The kind's raw value (the bare case
// name, "timeout") is what analysis runs keep as their error code; `description()` is the sentence
// the user is shown.
class LocalAnalysisError final : public std::exception {
public:
    enum class Kind { unavailable, invalidRequest, duplicateRequest, timeout, cancelled, invalidResult };

    explicit LocalAnalysisError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;
    std::string_view description() const noexcept;

    friend bool operator==(const LocalAnalysisError& left, const LocalAnalysisError& right) noexcept
    {
        return left.kind_ == right.kind_;
    }

private:
    Kind kind_;
};

template <>
struct RawValues<LocalAnalysisError::Kind> {
    static constexpr std::array<std::string_view, 6> names{"unavailable", "invalidRequest", "duplicateRequest",
                                                           "timeout",     "cancelled",      "invalidResult"};
};

} // namespace quillbrae
