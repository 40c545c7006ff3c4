/*
 * Serializes a LocalAnalysisFrame onto a socket as a 4-byte big-endian payload length, one kind
 * byte, the kind's fixed fields, and then the body. The header is built in a local string. The
 * body is sent from where it lies, with both going out as one gather list. The writer's mutex is
 * held across the whole send loop, so frames from different threads never interleave.
 */
#include "Service/LocalAnalysisFrameWriter.h"

#include "Service/LocalAnalysisFrameError.h"

#include <bit>
#include <cerrno>
#include <string>

#include <sys/socket.h>
#include <sys/uio.h>

namespace quillbrae {
namespace {

using Kind = LocalAnalysisFrameError::Kind;

// Appends the low `width` bytes of value, most significant first; for example 0x0102 at width 4
// appends 00 00 01 02. Width must stay within 1..8 so that no shift reaches 64 bits.
void appendBigEndian(std::string& bytes, std::uint64_t value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift & 0xFF);
}

} // namespace

void LocalAnalysisFrameWriter::write(const LocalAnalysisFrame& frame)
{
    // Header and fixed fields first; the body follows from where it lies, without a copy.
    std::string head;
    std::string_view body;
    std::string fields;
    switch (frame.kind) {
    case LocalAnalysisFrameKind::cancel:
        body = frame.body;
        break;
    case LocalAnalysisFrameKind::progress:
        // Progress carries the fraction's 64-bit IEEE bit pattern in place of a call number.
        appendBigEndian(fields, std::bit_cast<std::uint64_t>(frame.fraction), 8);
        break;
    case LocalAnalysisFrameKind::diagnostic:
    case LocalAnalysisFrameKind::verifyNoNetwork:
    case LocalAnalysisFrameKind::verifyLifecycle:
        appendBigEndian(fields, frame.callNumber, 4);
        break;
    case LocalAnalysisFrameKind::execute:
    case LocalAnalysisFrameKind::reply:
        appendBigEndian(fields, frame.callNumber, 4);
        body = frame.body;
        break;
    }
    const std::size_t length = fields.size() + body.size();
    // Execute frames skip the per-kind limit and are bounded only by the 32-bit length field
    // checked next.
    if (length > LocalAnalysisFrame::maximumPayloadBytes(frame.kind) && frame.kind != LocalAnalysisFrameKind::execute)
        throw LocalAnalysisFrameError(Kind::payloadTooLarge, length);
    if (length > UINT32_MAX)
        throw LocalAnalysisFrameError(Kind::payloadTooLarge, length);
    appendBigEndian(head, length, 4);
    head += static_cast<char>(frame.kind);
    head += fields;

    iovec parts[2] = {{head.data(), head.size()}, {const_cast<char*>(body.data()), body.size()}};
    iovec* next = parts;
    std::size_t count = body.empty() ? 1 : 2;
    std::lock_guard lock(mutex_);
    while (count > 0) {
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL: a closed connection is an error to report, not a signal that ends the process.
        const ssize_t sent = ::sendmsg(descriptor_, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            // An interrupted call resends the same remaining parts unchanged.
            if (errno == EINTR)
                continue;
            throw LocalAnalysisFrameError(Kind::writeFailed, static_cast<std::uint64_t>(errno));
        }
        auto left = static_cast<std::size_t>(sent);
        // Drops every part the kernel took whole, then trims the one it took partly. For example,
        // with a 9-byte header, a 100-byte body and 20 bytes sent, the body goes on from offset 11
        // with 89 bytes left.
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
}

} // namespace quillbrae
