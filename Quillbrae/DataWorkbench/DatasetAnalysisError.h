#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why a dataset version was not profiled: only accepted versions are. It carries no sentence of its
// own; a view shows the app's general one.
class DatasetAnalysisError final : public std::exception {
public:
    enum class Kind { unacceptedVersion };

    explicit DatasetAnalysisError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const DatasetAnalysisError&, const DatasetAnalysisError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<DatasetAnalysisError::Kind> {
    static constexpr std::array<std::string_view, 1> names{"unacceptedVersion"};
};

} // namespace quillbrae
