#include "Catalogs/TextSimilarity.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(TextSimilarity, NormalizeFoldsLowersAndSeparates)
{
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    constexpr Case cases[] = {
        {"  Naïve Bayes: A Re-Examination!  ", "naive bayes a re examination"},
        {"", ""},
        {"?!", ""},
        {"Ürban  Café\tNo. 5", "urban cafe no 5"},
        {"Straße", "stra e"},
        {"Ὀδύσσεια", ""},
        {"Deep\nLearning", "deep learning"},
        {"e\xCC\x81t\xC3\xA9", "ete"}, // a combining accent and a precomposed one fold alike
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSimilarity::normalize(c.input), c.expected) << c.input;
}

TEST(TextSimilarity, TitleSimilarityIsTheJaccardIndexOfTheWordSets)
{
    struct Case {
        std::string_view lhs;
        std::string_view rhs;
        double expected;
    };
    constexpr Case cases[] = {
        {"Deep Learning", "deep-learning", 1.0},
        {"The Art of War", "Art of War", 0.75},
        {"", "", 1.0},
        {"?!", "...", 1.0},
        {"", "Deep Learning", 0.0},
        {"", "2020", 0.0},
        {"War and Peace", "Peace and War", 1.0},
        {"a a b", "a b", 1.0},
        {"Война и мир", "Тихий Дон", 1.0},
        {"Война и мир", "War and Peace", 0.0},
        {"alpha beta", "gamma delta", 0.0},
        {"alpha beta gamma", "alpha delta", 0.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TextSimilarity::titleSimilarity(c.lhs, c.rhs), c.expected) << c.lhs << " | " << c.rhs;
        EXPECT_DOUBLE_EQ(TextSimilarity::titleSimilarity(c.rhs, c.lhs), c.expected) << c.rhs << " | " << c.lhs;
    }
}

} // namespace
} // namespace quillbrae
