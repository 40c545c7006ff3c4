#pragma once

namespace quillbrae {

// Takes every file access away from this process with Landlock, the kernel's own file-system
// sandbox: no file or folder may be opened, listed, created, changed, removed or executed, whatever
// its permissions, and no rule grants any back. Descriptors opened before stay usable.
class LandlockFileAccess {
public:
    LandlockFileAccess() = delete;

    // Applies to the calling thread and to the threads and processes it starts afterwards. Needs
    // no-new-privileges. True once the kernel enforces it; false when the running kernel has no
    // Landlock (too old, or not enabled at boot), which leaves file access as it was. Throws
    // LocalAnalysisSandboxError(fileAccessRemoval) when a kernel that has Landlock refuses it.
    static bool removeAll();
};

} // namespace quillbrae
