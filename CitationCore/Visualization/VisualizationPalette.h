#pragma once

#include "Platform/RawValues.h"
#include "Visualization/VisualizationPaletteRoot.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace quillbrae {

class JSONReader;

// The colours of a chart: one root, two roots in order, or one root per category.
class VisualizationPalette {
public:
    enum class Kind { singleRoot, twoRoot, multiCategory };

    static VisualizationPalette singleRoot(VisualizationPaletteRoot root) { return {Kind::singleRoot, {root}}; }
    static VisualizationPalette twoRoot(VisualizationPaletteRoot first, VisualizationPaletteRoot second)
    {
        return {Kind::twoRoot, {first, second}};
    }
    static VisualizationPalette multiCategory(std::vector<VisualizationPaletteRoot> roots)
    {
        return {Kind::multiCategory, std::move(roots)};
    }

    Kind kind() const { return kind_; }
    // The roots in order: one for singleRoot, two for twoRoot, any number for multiCategory.
    const std::vector<VisualizationPaletteRoot>& roots() const { return roots_; }

    // singleRoot always; twoRoot with two different roots; multiCategory with 1 to 5 roots, all
    // different.
    bool isValid() const;

    // {"singleRoot": {"_0": root}}, {"twoRoot": {"_0": first, "_1": second}},
    // {"multiCategory": {"_0": [roots]}}.
    static VisualizationPalette fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    friend bool operator==(const VisualizationPalette&, const VisualizationPalette&) = default;

private:
    VisualizationPalette(Kind kind, std::vector<VisualizationPaletteRoot> roots) : kind_(kind), roots_(std::move(roots))
    {
    }

    Kind kind_;
    std::vector<VisualizationPaletteRoot> roots_;
};

template <>
struct RawValues<VisualizationPalette::Kind> {
    static constexpr std::array<std::string_view, 3> names{"singleRoot", "twoRoot", "multiCategory"};
};

} // namespace quillbrae

// Feeds the case, then (for multiCategory, after the count) each root's raw value.
template <>
struct std::hash<quillbrae::VisualizationPalette> {
    std::size_t operator()(const quillbrae::VisualizationPalette& palette) const noexcept;
};
