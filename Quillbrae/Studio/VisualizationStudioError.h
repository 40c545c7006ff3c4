#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <exception>
#include <string_view>

namespace quillbrae {

// Why the studio's state cannot become a specification yet. Carries no text: the preview shows its
// placeholder and the save actions their own report.
class VisualizationStudioError final : public std::exception {
public:
    enum class Kind {
        noTemplate, // no chart template has been chosen
        emptyDataset, // the dataset version has no rows
    };

    explicit VisualizationStudioError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const VisualizationStudioError&, const VisualizationStudioError&) = default;

private:
    Kind kind_;
};

template <>
struct RawValues<VisualizationStudioError::Kind> {
    static constexpr std::array<std::string_view, 2> names{"noTemplate", "emptyDataset"};
};

} // namespace quillbrae
