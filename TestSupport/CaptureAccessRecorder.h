#pragma once
// Test-only: a capture reference store whose access calls are recorded.

#include "Workbench/CaptureReferenceStore.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace quillbrae::testing {

// Grants access to every file but the refused ones and records each start and stop in order;
// existence is the file system's own (symbolic links followed, folders counted). The store's
// operations run on the capture's worker thread as well as the test's, so all of it is locked.
// The recorder must outlive the stores it makes.
class CaptureAccessRecorder {
public:
    std::shared_ptr<CaptureReferenceStore> makeStore()
    {
        return std::make_shared<CaptureReferenceStore>(
            [this](const std::filesystem::path& file) {
                const std::lock_guard guard(mutex_);
                starts_.push_back(file);
                return !refused_.contains(file);
            },
            [this](const std::filesystem::path& file) {
                const std::lock_guard guard(mutex_);
                stops_.push_back(file);
            },
            [](const std::filesystem::path& file) {
                std::error_code error;
                return std::filesystem::exists(file, error);
            });
    }

    void refuseAccess(const std::filesystem::path& file)
    {
        const std::lock_guard guard(mutex_);
        refused_.insert(file);
    }
    std::vector<std::filesystem::path> starts() const
    {
        const std::lock_guard guard(mutex_);
        return starts_;
    }
    std::vector<std::filesystem::path> stops() const
    {
        const std::lock_guard guard(mutex_);
        return stops_;
    }

private:
    mutable std::mutex mutex_;
    std::set<std::filesystem::path> refused_;
    std::vector<std::filesystem::path> starts_;
    std::vector<std::filesystem::path> stops_;
};

} // namespace quillbrae::testing
