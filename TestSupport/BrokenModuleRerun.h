#pragma once
// Test-only: a GoogleTest test run again beside a module of libraries that cannot be loaded.

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillbrae::testing {

inline constexpr char kBesideBrokenModule[] = "QUILLBRAE_TEST_BESIDE_BROKEN_MODULE";

// The module a test runs beside, when it runs in the tree that ranBesideABrokenModule lays out.
inline std::filesystem::path brokenModulePath(const char* moduleFileName)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "libexec/quillbrae"
        / moduleFileName;
}

// The module beside a program comes before any along its run path. Outside such a tree, this lays
// out a tree with a copy of this program in its bin/ and, in its libexec/quillbrae/, a file of the
// module's name that is no shared object; runs the current test again there, checks that it passed,
// and gives true: the test has nothing more to do in this process.
inline bool ranBesideABrokenModule(const char* moduleFileName)
{
    if (std::getenv(kBesideBrokenModule))
        return false;
    namespace fs = std::filesystem;
    const TemporaryDirectory tree;
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "libexec/quillbrae");
    writeFile(tree / "libexec/quillbrae" / moduleFileName, "no shared object");
    const fs::path program = tree / "bin" / fs::read_symlink("/proc/self/exe").filename();
    fs::copy_file(fs::read_symlink("/proc/self/exe"), program);

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ::setenv(kBesideBrokenModule, "1", 1);
    const std::string output = programOutput(
        {program.string(), std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    ::unsetenv(kBesideBrokenModule);
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return true;
}

} // namespace quillbrae::testing
