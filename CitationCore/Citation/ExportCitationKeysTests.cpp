/*
 * Checks exportCitationKeys on a table of key lists and their expected output, then checks that
 * suffixes go on to two letters after "z".
 */
#include "Citation/ExportCitationKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

struct KeysCase {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> expected;
};

std::vector<std::string> repeated(const std::string& key, std::size_t count)
{
    return std::vector<std::string>(count, key);
}

TEST(ExportCitationKeys, KeysAreNonEmptyAndUnique)
{
    // Traced: in {"k", "k", "kb", "k", "k"} the second "k" takes "ka"; the fourth goes on from
    // there, finds "ka" written and "kb" held by the third citation, and takes "kc".
    const KeysCase cases[] = {
        {"distinct keys stay", {"smith2020", "doe2021"}, {"smith2020", "doe2021"}},
        {"duplicates get letters", {"smith2020", "smith2020", "smith2020"}, {"smith2020", "smith2020a", "smith2020b"}},
        {"empty keys get a name", {"", ""}, {"untitled", "untitleda"}},
        {"empty meets untitled", {"untitled", ""}, {"untitled", "untitleda"}},
        {"a suffix never takes another citation's own key",
         {"smith2020", "smith2020", "smith2020a"},
         {"smith2020", "smith2020b", "smith2020a"}},
        {"a suffix search goes on past another citation's key",
         {"k", "k", "kb", "k", "k"},
         {"k", "ka", "kb", "kc", "kd"}},
        {"a key held later is still kept free", {"k", "k", "k", "ka"}, {"k", "kb", "kc", "ka"}},
        {"a key written first is never given again", {"ka", "k", "k"}, {"ka", "k", "kb"}},
        {"empty input", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportCitationKeys(c.keys), c.expected) << c.name;
}

TEST(ExportCitationKeys, SuffixesContinuePastZ)
{
    // Copy n of "k" gets suffix number n, so copy 26 is "kz" and copies 27 and 28 are "kaa" and
    // "kab".
    const auto keys = exportCitationKeys(repeated("k", 29));
    EXPECT_EQ(keys[26], "kz");
    EXPECT_EQ(keys[27], "kaa");
    EXPECT_EQ(keys[28], "kab");
}

} // namespace
} // namespace quillbrae
