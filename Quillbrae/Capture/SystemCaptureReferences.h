#pragma once

#include <memory>

namespace quillbrae {

class CaptureReferenceStore;

// A reference store over the system's own calls: access is started and stopped as for a bookmarked
// folder (BookmarkRecord: granted when the path is reachable, nothing to give back), and a file
// exists when its path names anything now, a folder included, symbolic links followed.
std::shared_ptr<CaptureReferenceStore> makeSystemCaptureReferenceStore();

} // namespace quillbrae
