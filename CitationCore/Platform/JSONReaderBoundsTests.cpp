// parseJSON on hostile documents: each is read in a child process of its own, where its peak
// memory is measured against the text's size.

#include "Platform/JSONReader.h"

#include "PeakResidentMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

using Kind = JSONReadError::Kind;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocators pad every block and keep freed ones for a while: their memory says
// nothing about the parser's.
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif

constexpr std::size_t kSize = 16u << 20;
constexpr int kParsed = -1;

// A piece repeated until the text has about kSize bytes, between an opening and a closing.
std::string filled(std::string_view opening, std::string_view piece, std::string_view closing)
{
    std::string text(opening);
    text.reserve(kSize + closing.size());
    while (text.size() + piece.size() <= kSize)
        text += piece;
    return text += closing;
}

std::string numberedKeys()
{
    std::string text = "{";
    text.reserve(kSize + 16);
    for (std::size_t key = 0; text.size() < kSize; ++key)
        text += (key == 0 ? "\"" : ",\"") + std::to_string(key) + "\":0";
    text += "}";
    return text;
}

struct HostileCase {
    std::string_view name;
    std::string text;
    int outcome; // kParsed, or the JSONReadError kind
};

TEST(JSONReader, ReadsHostileDocumentsWithinTheirMemoryBound)
{
    const HostileCase cases[] = {
        // The HTTP layer's whole body cap of openings: once 2.5 GB.
        {"32 MiB of [", std::string(32u << 20, '['), static_cast<int>(Kind::nestingTooDeep)},
        {"nested objects", filled("", R"({"a":)", ""), static_cast<int>(Kind::nestingTooDeep)},
        {"empty arrays", filled("[", "[],", "[]]"), static_cast<int>(Kind::tooLarge)},
        {"empty objects", filled("[", "{},", "{}]"), static_cast<int>(Kind::tooLarge)},
        {"zeros", filled("[", "0,", "0]"), static_cast<int>(Kind::tooLarge)},
        {"many short strings", filled("[", R"("0123456789abcdef",)", "0]"), kParsed},
        {"distinct keys", numberedKeys(), static_cast<int>(Kind::tooLarge)},
        {"an unclosed string", "\"" + std::string(kSize, 'x'), static_cast<int>(Kind::malformedJSON)},
        {"one long string", "\"" + std::string(kSize, 'x') + "\"", kParsed},
        {"records of catalog size",
         filled("[", R"({"title":"A study of the many ways a parser can be led astray","year":2024},)", "0]"), kParsed},
    };
    for (const HostileCase& c : cases) {
        const testing::ChildMeasurement measured = testing::measureInChild([&] {
            try {
                parseJSON(c.text);
                return kParsed;
            } catch (const JSONReadError& error) {
                return static_cast<int>(error.kind());
            }
        });
        EXPECT_EQ(measured.result, c.outcome) << c.name;
        const long boundKilobytes =
            static_cast<long>((c.text.size() * maximumJSONMemoryPerTextByte + jsonMemoryAllowanceBytes) / 1024);
        EXPECT_GE(measured.peakGrowthKilobytes, 0) << c.name;
        if (kMeasuresMemory) {
            EXPECT_LE(measured.peakGrowthKilobytes, boundKilobytes) << c.name;
        }
    }
}

// Below the bounds nothing changes: the deepest nesting allowed reads, one level more does not.
TEST(JSONReader, ReadsUpToTheNestingBound)
{
    for (const bool objects : {false, true}) {
        std::string deepest;
        for (std::size_t level = 0; level < maximumJSONNesting; ++level)
            deepest += objects ? R"({"a":)" : "[";
        deepest += "1";
        deepest += std::string(maximumJSONNesting, objects ? '}' : ']');
        EXPECT_NO_THROW(parseJSON(deepest)) << objects;
        try {
            parseJSON((objects ? R"({"a":)" : "[") + deepest + (objects ? "}" : "]"));
            ADD_FAILURE() << "read one level past the bound";
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), Kind::nestingTooDeep) << objects;
        }
    }
}

} // namespace
} // namespace quillbrae
