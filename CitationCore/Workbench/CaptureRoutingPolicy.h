#pragma once

#include "Workbench/RoutingProposal.h"

#include <optional>
#include <string_view>

namespace quillbrae {

// Proposes a workspace for a captured item from its file name and content type alone. A known
// extension always wins over the content type; what no rule recognises goes to the inbox.
class CaptureRoutingPolicy {
public:
    // Never fails: an unknown or malformed content type identifier counts as none.
    RoutingProposal proposal(std::string_view filename, std::optional<std::string_view> contentTypeIdentifier) const;
};

} // namespace quillbrae
