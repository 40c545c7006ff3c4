#pragma once

#include <cstdint>
#include <exception>

namespace quillbrae {

// Why the service connection could not carry a frame. After any of these the connection is
// given up: the two sides no longer agree where a frame begins.
class LocalAnalysisFrameError final : public std::exception {
public:
    enum class Kind {
        unknownKind, // value: the kind byte
        payloadTooLarge, // value: the announced payload length
        malformedPayload, // a payload too short or of the wrong size for its kind; value: its length
        truncated, // the connection ended inside a frame
        readFailed, // value: errno
        writeFailed, // value: errno (EPIPE once the other side has gone)
    };

    LocalAnalysisFrameError(Kind kind, std::uint64_t value) noexcept : kind_(kind), value_(value) { }

    Kind kind() const noexcept { return kind_; }
    std::uint64_t value() const noexcept { return value_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    std::uint64_t value_;
};

} // namespace quillbrae
