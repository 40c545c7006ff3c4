#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillbrae {

// What a frame on the service connection carries. The first five are the app's calls, in the
// order of the service's call protocol; the last two come back from the service.
enum class LocalAnalysisFrameKind : std::uint8_t {
    diagnostic = 1, // call -> reply: the diagnostic text
    verifyNoNetwork = 2, // call -> reply: one byte, 1 when outbound network access is refused
    verifyLifecycle = 3, // call -> reply: the JSON of a LocalAnalysisLifecycleReport, or empty
    execute = 4, // call with a request blob -> reply: a response blob, or empty
    cancel = 5, // a request id; never answered
    reply = 6, // the answer to one call, by its call number
    progress = 7, // a fraction of the running request; carries no call number
};

// One message on the connection between the app and its service, a socket pair that lives for
// one call. On the wire: the payload length (32-bit big-endian, not counting the kind), the kind
// (one byte) and the payload. Answered calls and replies begin their payload with a 32-bit
// big-endian call number chosen by the app, so several calls can share the connection; a
// progress payload is the fraction's IEEE 754 bits, big-endian.
struct LocalAnalysisFrame {
    static constexpr std::size_t headerBytes = 5;
    static constexpr std::size_t callNumberBytes = 4;
    // A request id is 36 characters; a longer cancel cannot name a request.
    static constexpr std::size_t maximumCancelBytes = 256;
    // The service's longest reply: Base64 of an 8,000,000-byte contract inside its record.
    static constexpr std::size_t maximumReplyBytes = 12'000'000;

    LocalAnalysisFrameKind kind = LocalAnalysisFrameKind::reply;
    std::uint32_t callNumber = 0; // calls that are answered, and replies
    std::string body; // execute: request blob; cancel: request id; reply: reply bytes
    double fraction = 0; // progress
    // An execute whose blob is longer than LocalAnalysisXPCRequest::maximumBlobBytes: its bytes
    // were read and dropped, so that it can be answered as an invalid request; `body` is empty.
    bool bodyTooLarge = false;
    // An execute whose blob did not fit in the memory left to the reader: its bytes were read and
    // dropped, so that it can be answered as a failed analysis; `body` is empty.
    bool bodyOutOfMemory = false;

    static LocalAnalysisFrame call(LocalAnalysisFrameKind kind, std::uint32_t callNumber, std::string body = {});
    static LocalAnalysisFrame cancel(std::string requestID);
    static LocalAnalysisFrame reply(std::uint32_t callNumber, std::string body);
    static LocalAnalysisFrame progress(double fraction);

    // The most payload bytes a frame of the kind may hold; longer frames are refused before
    // anything is allocated for them (an execute is read and dropped instead, see bodyTooLarge).
    static std::size_t maximumPayloadBytes(LocalAnalysisFrameKind kind);

    friend bool operator==(const LocalAnalysisFrame&, const LocalAnalysisFrame&) = default;
};

} // namespace quillbrae
