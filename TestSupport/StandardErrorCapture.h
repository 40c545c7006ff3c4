#pragma once

#include <string>

namespace quillbrae::testing {

// While alive, whatever the process writes to standard error (descriptor 2, so libraries' own
// messages too) goes to a temporary file instead; `finish` restores standard error and returns
// what was written.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string finish();

private:
    int savedDescriptor_ = -1;
    int captureDescriptor_ = -1;
};

} // namespace quillbrae::testing
