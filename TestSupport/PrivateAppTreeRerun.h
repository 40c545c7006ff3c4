#pragma once
// Test-only: a GoogleTest test served by the real local-analysis service.

#include "PrivateAppTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillbrae::testing {

// The service serves only the app of its own tree. Outside such a tree, this runs the current test
// again as the app of a private one, with a copy of the service built at `serviceExecutable`,
// checks that it passed there, and gives true: the test has nothing more to do in this process.
inline bool ranAsTheAppOfAPrivateTree(const std::filesystem::path& serviceExecutable)
{
    if (PrivateAppTree::runningAsTheApp())
        return false;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const PrivateAppTree tree(serviceExecutable);
    EXPECT_EQ(tree.run({std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}), 0);
    return true;
}

} // namespace quillbrae::testing
