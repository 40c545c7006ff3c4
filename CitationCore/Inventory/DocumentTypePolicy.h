#pragma once

#include "Citation/DocumentCategory.h"
#include "Platform/UniformType.h"

#include <optional>

namespace quillbrae {

// Which content types make documents of a batch, and of which category. The first matching rule
// decides, so HTML (also text) is web and RTF (also text) a rich document.
struct DocumentTypePolicy {
    // Absent for a type that is no document (archives, executables, plain data).
    std::optional<DocumentCategory> category(const UniformType& type) const;
};

} // namespace quillbrae
