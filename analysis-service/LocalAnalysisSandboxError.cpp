/*
 * Turns each kind of refused sandbox step into a fixed message that names the class and the step;
 * the failed call's errno is not part of the message and is read through error().
 */
#include "LocalAnalysisSandboxError.h"

namespace quillbrae {

const char* LocalAnalysisSandboxError::what() const noexcept
{
    switch (kind_) {
    case Kind::closeDescriptors:
        return "LocalAnalysisSandboxError.closeDescriptors";
    case Kind::noNewPrivileges:
        return "LocalAnalysisSandboxError.noNewPrivileges";
    case Kind::notDumpable:
        return "LocalAnalysisSandboxError.notDumpable";
    case Kind::addressSpaceLimit:
        return "LocalAnalysisSandboxError.addressSpaceLimit";
    case Kind::fileAccessRemoval:
        return "LocalAnalysisSandboxError.fileAccessRemoval";
    case Kind::seccompFilter:
        return "LocalAnalysisSandboxError.seccompFilter";
    }
    // Reached only for a value outside the listed kinds, such as one cast from an integer, so
    // what() still returns a message.
    return "LocalAnalysisSandboxError";
}

} // namespace quillbrae
