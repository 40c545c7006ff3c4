#include "LocalAnalysisSandboxError.h"

namespace quillbrae {

const char* LocalAnalysisSandboxError::what() const noexcept
{
    switch (kind_) {
    case Kind::closeDescriptors:
        return "closeDescriptors";
    case Kind::noNewPrivileges:
        return "noNewPrivileges";
    case Kind::notDumpable:
        return "notDumpable";
    case Kind::addressSpaceLimit:
        return "addressSpaceLimit";
    case Kind::seccompFilter:
        return "seccompFilter";
    }
    return "LocalAnalysisSandboxError";
}

} // namespace quillbrae
