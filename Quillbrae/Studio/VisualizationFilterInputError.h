#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why a typed filter value is not a value of its column. Carries no text: the filter editor words
// each kind as its input message.
class VisualizationFilterInputError final : public std::exception {
public:
    enum class Kind {
        blankNumber, // nothing but white space for a number
        invalidInteger, // not a whole 64-bit integer as typed
        invalidDouble, // not a finite number as typed
    };

    explicit VisualizationFilterInputError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const VisualizationFilterInputError&, const VisualizationFilterInputError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<VisualizationFilterInputError::Kind> {
    static constexpr std::array<std::string_view, 3> names{"blankNumber", "invalidInteger", "invalidDouble"};
};

} // namespace quillbrae
