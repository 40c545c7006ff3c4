/*
 * Checks that an absent display name falls back to the identifier, that equality covers every
 * field, ignores the order in which capabilities were listed and treats canonically equivalent
 * identifiers as equal, and that server kinds and capabilities convert to and from their exact,
 * case-sensitive names.
 */
#include "Providers/DiscoveredLocalModel.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Kind = DiscoveredLocalModel::LocalServerKind;
using Capability = DiscoveredLocalModel::Capability;

TEST(DiscoveredLocalModel, AnAbsentDisplayNameShowsTheIdentifier)
{
    const DiscoveredLocalModel model("llama3.1:8b", std::nullopt, Kind::ollama, "http://127.0.0.1:11434/v1", 4920753328,
                                     {});
    EXPECT_EQ(model.displayName, "llama3.1:8b");
    const DiscoveredLocalModel named("llama3.1:8b", "Llama 3.1", Kind::ollama, "http://127.0.0.1:11434/v1", 4920753328,
                                     {});
    EXPECT_EQ(named.displayName, "Llama 3.1");
}

TEST(DiscoveredLocalModel, EqualWhenEveryFieldIsEqual)
{
    const DiscoveredLocalModel model("llava", std::nullopt, Kind::lmStudio, "http://127.0.0.1:1234/v1", std::nullopt,
                                     {Capability::vision, Capability::reasoning});
    // The capabilities are listed in the other order, but a std::set keeps its own ordering, so
    // the two records are still equal.
    EXPECT_EQ(model,
              DiscoveredLocalModel("llava", std::nullopt, Kind::lmStudio, "http://127.0.0.1:1234/v1", std::nullopt,
                                   {Capability::reasoning, Capability::vision}));
    auto sized = model;
    // A present size of zero is not the same as an absent size.
    sized.sizeBytes = 0;
    EXPECT_NE(model, sized);
    auto otherServer = model;
    otherServer.server = Kind::mlxServer;
    EXPECT_NE(model, otherServer);
    auto fewer = model;
    fewer.capabilities.erase(Capability::reasoning);
    EXPECT_NE(model, fewer);
    // Canonically equivalent identifiers ("é" precomposed and decomposed) are the same text.
    EXPECT_EQ(DiscoveredLocalModel("caf\u00e9", std::nullopt, Kind::ollama, "u", std::nullopt, {}),
              DiscoveredLocalModel("cafe\u0301", std::nullopt, Kind::ollama, "u", std::nullopt, {}));
}

TEST(DiscoveredLocalModel, KindsAndCapabilitiesAreCodedByTheirNames)
{
    EXPECT_EQ(rawValue(Kind::lmStudio), "lmStudio");
    EXPECT_EQ(fromRawValue<Kind>("mlxServer"), Kind::mlxServer);
    // Name lookup is case-sensitive, so a name differing only in case finds nothing.
    EXPECT_EQ(fromRawValue<Kind>("MLXServer"), std::nullopt);
    EXPECT_EQ(fromRawValue<Capability>("tools"), Capability::tools);
    // A name with no matching capability gives nullopt rather than throwing.
    EXPECT_EQ(fromRawValue<Capability>("audio"), std::nullopt);
}

} // namespace
} // namespace quillbrae
