/*
 * Runs all three switch readers through a table of environment settings. For each case it first
 * sets or unsets every switch, then compares the three answers with the expected ones. Any failure
 * message names the switches the case set and their values.
 */
#include "App/StartupSwitches.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbrae {
namespace {

// The index of each name here is the index of its value in SwitchCase::values, so this order and
// that array's five slots must stay in step.
constexpr const char* kSwitches[] = {
    "QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE",
    "QUILLBRAE_DROP_SHELF_DESIGN_LAB",
    "QUILLBRAE_WORKBENCH_DESIGN_LAB",
    "QUILLBRAE_TALVIK_WORKBENCH",
    "QUILLBRAE_TALVIK_DROP_SHELF",
};

// Trailing slots left out of a case's initializer become std::nullopt, so a case lists values only
// up to the last switch it sets; the three fields after the array are the expected answers.
struct SwitchCase {
    // Values of the switches above, in that order; absent means unset.
    std::optional<std::string> values[5];
    bool acceptance;
    MainWindowContent content;
    bool dropShelf;
};

const std::string one = "1";
const std::string zero = "0";

// The lab rows show precedence: with the drop-shelf lab "1", the workbench lab "1" and the
// workbench switch "0", the drop-shelf lab wins. With the drop-shelf lab set to "0", the workbench
// lab wins over the same "0".
const SwitchCase kCases[] = {
    {{}, false, MainWindowContent::workbenchShell, true},
    {{one}, true, MainWindowContent::workbenchShell, true},
    {{"true"}, false, MainWindowContent::workbenchShell, true},
    {{" 1"}, false, MainWindowContent::workbenchShell, true},
    {{std::nullopt, std::nullopt, std::nullopt, zero}, false, MainWindowContent::classicMainWindow, true},
    {{std::nullopt, std::nullopt, std::nullopt, one}, false, MainWindowContent::workbenchShell, true},
    {{std::nullopt, std::nullopt, std::nullopt, "false"}, false, MainWindowContent::workbenchShell, true},
    {{std::nullopt, std::nullopt, std::nullopt, ""}, false, MainWindowContent::workbenchShell, true},
    {{std::nullopt, one, one, zero}, false, MainWindowContent::dropShelfDesignLab, true},
    {{std::nullopt, "0", one, zero}, false, MainWindowContent::workbenchDesignLab, true},
    {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, zero}, false, MainWindowContent::workbenchShell, false},
    {{std::nullopt, std::nullopt, std::nullopt, zero, one}, false, MainWindowContent::classicMainWindow, true},
    {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "no"}, false, MainWindowContent::workbenchShell, true},
};

std::string describe(const SwitchCase& c)
{
    std::string text;
    // Lists only the switches the case sets, each as NAME="value" followed by a space.
    for (std::size_t index = 0; index < std::size(kSwitches); ++index)
        if (c.values[index])
            text += std::string(kSwitches[index]) + "=\"" + *c.values[index] + "\" ";
    return text.empty() ? "(no switch)" : text;
}

TEST(StartupSwitches, CountOnlyTheExactTextTheyAreComparedWith)
{
    for (const auto& c : kCases) {
        // Every switch is written for every case, so nothing set by an earlier case carries over
        // into a later one.
        for (std::size_t index = 0; index < std::size(kSwitches); ++index) {
            if (c.values[index])
                qputenv(kSwitches[index], QByteArray::fromStdString(*c.values[index]));
            else
                qunsetenv(kSwitches[index]);
        }
        EXPECT_EQ(StartupSwitches::runsCommandLineAcceptance(), c.acceptance) << describe(c);
        EXPECT_EQ(StartupSwitches::mainWindowContent(), c.content) << describe(c);
        EXPECT_EQ(StartupSwitches::installsDropShelf(), c.dropShelf) << describe(c);
    }
    // Clears every switch afterwards, so later tests in the same process start from an environment
    // with none of them set.
    for (const char* name : kSwitches)
        qunsetenv(name);
}

} // namespace
} // namespace quillbrae
