#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why two dataset versions were not compared, or why a comparison's result cannot be shown. It
// carries no user text: the workbench shows the selection rule's own message, and a run keeps the
// kind's raw value ("invalidResult") as its error code.
class DatasetComparisonError final : public std::exception {
public:
    enum class Kind {
        incompatibleSelection, // the two versions fail the selection rule
        invalidResult, // the result is not a dataset comparison, or a version's rows are not a list of objects
    };

    explicit DatasetComparisonError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const DatasetComparisonError& left, const DatasetComparisonError& right) noexcept
    {
        return left.kind_ == right.kind_;
    }

private:
    Kind kind_;
};

template <>
struct RawValues<DatasetComparisonError::Kind> {
    static constexpr std::array<std::string_view, 2> names{"incompatibleSelection", "invalidResult"};
};

} // namespace quillbrae
