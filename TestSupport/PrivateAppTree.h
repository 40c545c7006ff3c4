#pragma once

#include "TemporaryDirectory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillbrae::testing {

// The local-analysis service serves only the app of its own install tree, `<tree>/bin/quillbrae`,
// as its parent. A test or benchmark that must be served by the real service lays out a private
// tree with a copy of the built service and a copy of its own program in the app's place, and runs
// that copy; the service's check stays exactly as it is.
class PrivateAppTree {
public:
    // Whether this program runs from an app's place (`.../bin/quillbrae`).
    static bool runningAsTheApp();

    // A fresh tree with copies of the service and of this program; removed at the end.
    explicit PrivateAppTree(const std::filesystem::path& serviceExecutable);

    // Runs the copy of this program with the arguments (after its own name) and gives its exit
    // status; its output goes where this program's goes. Throws when it cannot be started or ends
    // by a signal.
    int run(const std::vector<std::string>& arguments) const;

private:
    TemporaryDirectory root_;
};

} // namespace quillbrae::testing
