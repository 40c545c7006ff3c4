#include "Service/LocalAnalysisFrameReader.h"

#include "Service/LocalAnalysisFrameError.h"
#include "Service/LocalAnalysisXPCRequest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

namespace quillbrae {
namespace {

using Kind = LocalAnalysisFrameError::Kind;

// Payload bytes are taken in pieces of at most this size.
constexpr std::size_t kReadPieceBytes = 64 * 1024;

std::uint32_t bigEndian32(const char* bytes)
{
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index)
        value = value << 8 | static_cast<unsigned char>(bytes[index]);
    return value;
}

std::uint64_t bigEndian64(const char* bytes)
{
    std::uint64_t value = 0;
    for (int index = 0; index < 8; ++index)
        value = value << 8 | static_cast<unsigned char>(bytes[index]);
    return value;
}

bool isKnownKind(std::uint8_t kind)
{
    return kind >= static_cast<std::uint8_t>(LocalAnalysisFrameKind::diagnostic)
        && kind <= static_cast<std::uint8_t>(LocalAnalysisFrameKind::progress);
}

bool carriesCallNumber(LocalAnalysisFrameKind kind)
{
    return kind != LocalAnalysisFrameKind::cancel && kind != LocalAnalysisFrameKind::progress;
}

// Kinds whose payload has one fixed size.
bool hasFixedSize(LocalAnalysisFrameKind kind)
{
    return kind == LocalAnalysisFrameKind::diagnostic || kind == LocalAnalysisFrameKind::verifyNoNetwork
        || kind == LocalAnalysisFrameKind::verifyLifecycle || kind == LocalAnalysisFrameKind::progress;
}

} // namespace

std::optional<LocalAnalysisFrame> LocalAnalysisFrameReader::read()
{
    std::array<char, LocalAnalysisFrame::headerBytes> header{};
    if (!readExactly(header.data(), header.size(), true))
        return std::nullopt;
    const std::uint32_t length = bigEndian32(header.data());
    const auto kindByte = static_cast<std::uint8_t>(header[4]);
    if (!isKnownKind(kindByte))
        throw LocalAnalysisFrameError(Kind::unknownKind, kindByte);

    LocalAnalysisFrame frame{.kind = static_cast<LocalAnalysisFrameKind>(kindByte)};
    const std::size_t limit = LocalAnalysisFrame::maximumPayloadBytes(frame.kind);
    const bool fixedSize = hasFixedSize(frame.kind);
    if (length > limit && !(frame.kind == LocalAnalysisFrameKind::execute))
        throw LocalAnalysisFrameError(Kind::payloadTooLarge, length);
    if ((fixedSize && length != limit)
        || (carriesCallNumber(frame.kind) && length < LocalAnalysisFrame::callNumberBytes))
        throw LocalAnalysisFrameError(Kind::malformedPayload, length);

    std::size_t remaining = length;
    if (carriesCallNumber(frame.kind)) {
        std::array<char, LocalAnalysisFrame::callNumberBytes> call{};
        readExactly(call.data(), call.size(), false);
        frame.callNumber = bigEndian32(call.data());
        remaining -= call.size();
    }
    if (frame.kind == LocalAnalysisFrameKind::progress) {
        std::array<char, sizeof(double)> bits{};
        readExactly(bits.data(), bits.size(), false);
        frame.fraction = std::bit_cast<double>(bigEndian64(bits.data()));
        return frame;
    }
    if (length > limit) {
        // An execute over the blob limit is still a call that wants its answer ("invalidRequest"),
        // so its bytes are consumed without keeping them.
        discard(remaining);
        frame.bodyTooLarge = true;
        return frame;
    }
    // The body grows as its bytes arrive, so a length that is announced and never sent costs no
    // more memory than the bytes that came.
    while (frame.body.size() < remaining) {
        const std::size_t offset = frame.body.size();
        try {
            frame.body.resize(offset + std::min(kReadPieceBytes, remaining - offset));
        } catch (const std::bad_alloc&) {
            if (frame.kind != LocalAnalysisFrameKind::execute)
                throw;
            // The call still wants its answer; what was read so far is let go to make room for it.
            std::string().swap(frame.body);
            discard(remaining - offset);
            frame.bodyOutOfMemory = true;
            return frame;
        }
        readExactly(frame.body.data() + offset, frame.body.size() - offset, false);
    }
    return frame;
}

bool LocalAnalysisFrameReader::readExactly(char* bytes, std::size_t count, bool endAllowed)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(descriptor_, bytes + done, count - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno == ECONNRESET) {
            // A side that closes with bytes of ours still unread resets the connection; for the
            // reader that is the same end of the connection.
            if (done == 0 && endAllowed)
                return false;
            throw LocalAnalysisFrameError(Kind::truncated, done);
        } else if (errno != EINTR) {
            throw LocalAnalysisFrameError(Kind::readFailed, static_cast<std::uint64_t>(errno));
        }
    }
    return true;
}

void LocalAnalysisFrameReader::discard(std::uint64_t count)
{
    std::array<char, kReadPieceBytes> sink;
    while (count > 0) {
        const std::size_t chunk = count < sink.size() ? static_cast<std::size_t>(count) : sink.size();
        readExactly(sink.data(), chunk, false);
        count -= chunk;
    }
}

} // namespace quillbrae
