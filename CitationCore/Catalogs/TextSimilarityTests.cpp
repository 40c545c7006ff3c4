/*
 * These tests check normalize on Latin, Greek, Cyrillic and Japanese text, ligatures, full-width
 * letters, "ß" and both combining and precomposed accents. They also check titleSimilarity against
 * worked Jaccard scores, calling it both ways round to show it is symmetric.
 */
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
    // Japanese has no spaces, so the only split is at the full-width colon; the unspaced runs stay
    // whole words.
    constexpr Case cases[] = {
        {"  Naïve Bayes: A Re-Examination!  ", "naive bayes a re examination"},
        {"", ""},
        {"?!", ""},
        {"Ürban  Café\tNo. 5", "urban cafe no 5"},
        {"Straße", "strasse"},
        {"Ὀδύσσεια", "οδυσσεια"},
        {"Война и мир", "воина и мир"}, // the breve of "й" folds away like any diacritic
        {"深層学習：基礎と応用", "深層学習 基礎と応用"},
        {"ﬁnite ﬁelds", "finite fields"},
        {"ＤＥＥＰ　Ｌｅａｒｎｉｎｇ", "deep learning"},
        {"İstanbul", "istanbul"},
        {"Deep\nLearning", "deep learning"},
        {"e\xCC\x81t\xC3\xA9", "ete"}, // a combining accent and a precomposed one fold alike
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSimilarity::normalize(c.input), c.expected) << c.input;
}

TEST(TextSimilarity, TitleSimilarityIsTheJaccardIndexOfTheWordSetsInEveryScript)
{
    struct Case {
        std::string_view lhs;
        std::string_view rhs;
        double expected;
    };
    // "The Art of War" against "Art of War" shares 3 of 4 words, 0.75. "Ἡ Ὀδύσσεια" against "Ἡ
    // Ἰλιάς" shares η of 3 words, 1/3. Texts without words score 0.0, even against each other.
    constexpr Case cases[] = {
        {"Deep Learning", "deep-learning", 1.0},
        {"The Art of War", "Art of War", 0.75},
        {"", "", 0.0},
        {"?!", "...", 0.0},
        {"", "Deep Learning", 0.0},
        {"", "2020", 0.0},
        {"War and Peace", "Peace and War", 1.0},
        {"a a b", "a b", 1.0},
        {"Война и мир", "ВОЙНА И МИР", 1.0},
        {"Война и мир", "Тихий Дон", 0.0},
        {"Война и мир", "War and Peace", 0.0},
        {"深層学習の基礎", "深層学習の基礎", 1.0},
        {"深層学習の基礎", "自然言語処理の基礎", 0.0},
        {"深層学習：基礎と応用", "深層学習 基礎と応用", 1.0},
        {"Ἡ Ὀδύσσεια", "η οδυσσεια", 1.0},
        {"Ἡ Ὀδύσσεια", "Ἡ Ἰλιάς", 1.0 / 3.0},
        {"ﬁnite ﬁelds", "finite fields", 1.0},
        {"Straße der Zukunft", "STRASSE DER ZUKUNFT", 1.0},
        {"ＤＥＥＰ Ｌｅａｒｎｉｎｇ", "deep learning", 1.0},
        {"Crème brûlée", "creme brulee", 1.0},
        {"Résumé", "Resume writing", 0.5},
        {"alpha beta", "gamma delta", 0.0},
        {"alpha beta gamma", "alpha delta", 0.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TextSimilarity::titleSimilarity(c.lhs, c.rhs), c.expected) << c.lhs << " | " << c.rhs;
        // The same case with the two titles swapped must give the same score.
        EXPECT_DOUBLE_EQ(TextSimilarity::titleSimilarity(c.rhs, c.lhs), c.expected) << c.rhs << " | " << c.lhs;
    }
}

} // namespace
} // namespace quillbrae
