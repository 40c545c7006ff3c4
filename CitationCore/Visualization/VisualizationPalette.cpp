/*
 * Checks, serialises and hashes palettes. isValid applies each case's rule to the roots. fromJSON
 * and toJSON map the cases to tagged objects keyed _0 and _1, and the hash mixes the case with the
 * roots. fromJSON does not call isValid, so a palette that was read can be invalid until it is
 * checked.
 */
#include "Visualization/VisualizationPalette.h"

#include "Platform/JSONReader.h"
#include "Platform/TaggedUnionJSON.h"

#include <algorithm>
#include <string>

namespace quillbrae {

namespace {

constexpr std::size_t kMaximumCategoryRoots = 5;

// Takes the roots by value, so sorting leaves the palette's order unchanged. Equal roots end up
// adjacent; e.g. {pink, blue, pink} sorts to {blue, pink, pink} and fails.
bool allDifferent(std::vector<VisualizationPaletteRoot> roots)
{
    std::sort(roots.begin(), roots.end());
    return std::adjacent_find(roots.begin(), roots.end()) == roots.end();
}

} // namespace

bool VisualizationPalette::isValid() const
{
    switch (kind_) {
    case Kind::singleRoot:
        return true;
    case Kind::twoRoot:
        return roots_[0] != roots_[1];
    case Kind::multiCategory:
        // An empty list or a sixth root fails before any sort runs.
        return !roots_.empty() && roots_.size() <= kMaximumCategoryRoots && allDifferent(roots_);
    }
    return false;
}

VisualizationPalette VisualizationPalette::fromJSON(const JSONReader& reader)
{
    const auto [kind, payload] = requiredSingleCase<Kind>(reader);
    switch (kind) {
    case Kind::singleRoot:
        return singleRoot(requiredRawValue<VisualizationPaletteRoot>(payload, "_0"));
    case Kind::twoRoot:
        return twoRoot(requiredRawValue<VisualizationPaletteRoot>(payload, "_0"),
                       requiredRawValue<VisualizationPaletteRoot>(payload, "_1"));
    case Kind::multiCategory:
        break;
    }
    // multiCategory reads an array of raw names under _0. The return sits after the switch so that
    // every path returns.
    return multiCategory(requiredRawValues<VisualizationPaletteRoot>(payload, "_0"));
}

nlohmann::ordered_json VisualizationPalette::toJSON() const
{
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    if (kind_ == Kind::multiCategory) {
        payload["_0"] = rawValues(roots_);
    } else {
        payload["_0"] = rawValue(roots_[0]);
        if (kind_ == Kind::twoRoot)
            payload["_1"] = rawValue(roots_[1]);
    }
    return taggedCase(rawValue(kind_), std::move(payload));
}

} // namespace quillbrae

std::size_t
std::hash<quillbrae::VisualizationPalette>::operator()(const quillbrae::VisualizationPalette& palette) const noexcept
{
    using quillbrae::rawValue;
    // Starting the seed from the case gives singleRoot(blue) and multiCategory({blue}) different
    // seeds, and the count adds a further difference for multiCategory.
    std::size_t seed = static_cast<std::size_t>(palette.kind());
    const auto combine = [&seed](std::size_t value) {
        // A boost-style hash_combine step using the 64-bit golden-ratio constant.
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    if (palette.kind() == quillbrae::VisualizationPalette::Kind::multiCategory)
        combine(palette.roots().size());
    for (const auto root : palette.roots())
        combine(std::hash<std::string_view>{}(rawValue(root)));
    return seed;
}
