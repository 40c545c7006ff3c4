/*
 * Checks GeneralFilenameMapper::stem against a table of proposed stems and the exact result each
 * must give. The cases cover absent and empty input, path and shell characters, control
 * characters, white-space runs, leading dots, and text that must pass unchanged.
 */
#include "Citation/GeneralFilenameMapper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbrae {
namespace {

struct StemCase {
    std::optional<std::string> proposed;
    std::optional<std::string> expected;
};

// For instance, "/../etc" first becomes " .. etc", and its leading space and dots are then cut to
// leave "etc". The NUL row passes its length, 14, so the embedded zero byte is kept. Its literal
// is split after \x01 so that the letters of "bell" are not read as more hex digits. Its \0, \x01
// and \x7F all become spaces, and trimming leaves "nul byte bell".
const StemCase kStemCases[] = {
    {std::nullopt, std::nullopt},
    {"Budget/2024:Draft\\Final", "Budget 2024 Draft Final"},
    {"What? *Really* <yes>|no", "What Really yes no"},
    {"line\nbreak\ttab\rreturn", "line break tab return"},
    {"many     spaces", "many spaces"},
    {"/ leading and trailing :", "leading and trailing"},
    {" /:?*<>|\\\n\r\t ", std::nullopt},
    {"", std::nullopt},
    {"\u3000wide\u00A0spaces\u2028", "wide spaces"},
    {"Ünïcödé 日本語 v1.2, \"quoted\" - it's", "Ünïcödé 日本語 v1.2, \"quoted\" - it's"},
    {"one two three four five six seven eight nine ten", "one two three four five six seven eight nine ten"},
    {std::string(100, 'x'), std::string(100, 'x')},
    // Control characters and leading dots are dropped from every name this system makes.
    {std::string("nul\0byte\x01"
                 "bell\x7F",
                 14),
     "nul byte bell"},
    {"..", std::nullopt},
    {" . .hidden notes.v2", "hidden notes.v2"},
    {"/../etc", "etc"},
};

TEST(GeneralFilenameMapper, SanitisesTheStem)
{
    for (const auto& c : kStemCases)
        EXPECT_EQ(GeneralFilenameMapper::stem(c.proposed), c.expected) << c.proposed.value_or("(absent)");
}

} // namespace
} // namespace quillbrae
