#include "Inventory/GeneratedName.h"

#include "Inventory/NamingTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillbrae {
namespace {

struct CleanedCase {
    std::string_view text;
    std::string_view cleaned;
};

// The bidirectional controls: right-to-left override (which makes "report<RLO>fdp.exe" read as
// "reportexe.pdf"), the other embeddings and overrides, the isolates, the marks and the Arabic
// letter mark. Each goes, and the letters around it stay as they were written.
constexpr CleanedCase kBidirectionalCases[] = {
    {"report\u202Efdp.exe", "reportfdp.exe"},
    {"a\u202Ab\u202Bc\u202Cd\u202De", "abcde"},
    {"a\u2066b\u2067c\u2068d\u2069e", "abcde"},
    {"\u200EMarked\u200F", "Marked"},
    {"\u0627\u061C\u0628", "\u0627\u0628"},
    // Arabic and Hebrew letters themselves are kept, as are the joiners that are not controls.
    {"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627",
     "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"},
    {"a\u200Db", "a\u200Db"},
};

TEST(GeneratedName, DropsTheBidirectionalControls)
{
    for (const CleanedCase& c : kBidirectionalCases)
        EXPECT_EQ(GeneratedName::cleaned(c.text), c.cleaned) << c.text;
}

// A title cannot turn a generated name's extension around.
TEST(GeneratedName, ATitleCannotDisguiseTheFileType)
{
    const std::string name =
        NamingTemplate(NamingTemplate::authorYearTitle).render("Lee", "Budget\u202Efdp.exe", 2024, "pdf", 240);
    EXPECT_EQ(name.find("\u202E"), std::string::npos) << name;
    EXPECT_TRUE(name.ends_with(".pdf")) << name;
}

} // namespace
} // namespace quillbrae
