/*
 * Sends descriptor 2 into an anonymous memory-backed file for the object's life; finish puts the
 * saved descriptor back and reads everything that was written.
 */
#include "StandardErrorCapture.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

namespace quillbrae::testing {

StandardErrorCapture::StandardErrorCapture()
{
    // Flushes stdio's buffer first so that text written before the capture is not swept into it.
    std::fflush(stderr);
    captureDescriptor_ = ::memfd_create("stderr-capture", MFD_CLOEXEC);
    savedDescriptor_ = ::dup(STDERR_FILENO);
    if (captureDescriptor_ < 0 || savedDescriptor_ < 0 || ::dup2(captureDescriptor_, STDERR_FILENO) < 0)
        throw std::system_error(errno, std::generic_category(), "capturing standard error");
}

StandardErrorCapture::~StandardErrorCapture()
{
    if (savedDescriptor_ >= 0)
        finish();
}

std::string StandardErrorCapture::finish()
{
    std::fflush(stderr);
    ::dup2(savedDescriptor_, STDERR_FILENO);
    ::close(savedDescriptor_);
    savedDescriptor_ = -1;

    std::string captured;
    char block[4096];
    off_t offset = 0;
    // pread from offset zero reads the whole file, whatever position the writes through descriptor
    // 2 left it at.
    for (ssize_t got; (got = ::pread(captureDescriptor_, block, sizeof block, offset)) > 0; offset += got)
        captured.append(block, static_cast<std::size_t>(got));
    ::close(captureDescriptor_);
    captureDescriptor_ = -1;
    return captured;
}

} // namespace quillbrae::testing
