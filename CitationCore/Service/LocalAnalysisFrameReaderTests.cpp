/*
 * Tests the frame reader, and the writer it pairs with, over a Unix socket pair or a file. Frames
 * written by LocalAnalysisFrameWriter must come back equal from LocalAnalysisFrameReader, and
 * broken headers must raise the expected LocalAnalysisFrameError kind. Oversized executes must be
 * consumed without being kept, and memory growth is measured around reads that announce large
 * payloads. Hand-built bytes come from header(), which lays out the length and kind as the reader
 * decodes them. Each test makes its own connection, so no state carries over between tests.
 */
#include "Service/LocalAnalysisFrameReader.h"

#include "Service/LocalAnalysisFrameError.h"
#include "Service/LocalAnalysisFrameWriter.h"
#include "Service/LocalAnalysisXPCRequest.h"

#include "PeakResidentMemory.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using ErrorKind = LocalAnalysisFrameError::Kind;
using FrameKind = LocalAnalysisFrameKind;

// Both ends of a fresh connection, closed at the end.
struct SocketPair {
    int app = -1;
    int service = -1;

    SocketPair()
    {
        int ends[2];
        // A stream pair, so frames arrive as one ordered byte stream that the reader has to split
        // itself.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw std::runtime_error("socketpair");
        app = ends[0];
        service = ends[1];
    }
    ~SocketPair()
    {
        closeApp();
        if (service >= 0)
            close(service);
    }
    void closeApp()
    {
        if (app >= 0)
            close(app);
        // Marking the end closed lets the destructor skip it, and lets a test end the app side
        // early so that the reader sees the connection end.
        app = -1;
    }
};

void writeRaw(int descriptor, std::string_view bytes)
{
    // A short write fails the test, because each case depends on every byte being in the
    // connection before it is closed.
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string header(std::uint32_t length, std::uint8_t kind)
{
    // Big-endian length, then the kind byte; for example, header(10, 6) gives the bytes 0, 0, 0,
    // 10, 6.
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16 & 0xFF),
            static_cast<char>(length >> 8 & 0xFF), static_cast<char>(length & 0xFF), static_cast<char>(kind)};
}

std::optional<ErrorKind> readFailure(int descriptor)
{
    try {
        // A frame or a clean end returns without throwing and yields nullopt, which matches no
        // expected kind.
        LocalAnalysisFrameReader(descriptor).read();
    } catch (const LocalAnalysisFrameError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(LocalAnalysisFrame, CarriesEveryKindAcrossTheConnection)
{
    // Includes a call number of 0xFFFFFFFF, empty execute and reply bodies whose payload is
    // exactly the 4-byte call number, and a reply holding a NUL byte.
    const LocalAnalysisFrame frames[] = {
        LocalAnalysisFrame::call(FrameKind::diagnostic, 1),
        LocalAnalysisFrame::call(FrameKind::verifyNoNetwork, 2),
        LocalAnalysisFrame::call(FrameKind::verifyLifecycle, 0xFFFFFFFF),
        LocalAnalysisFrame::call(FrameKind::execute, 4, R"({"id":"x"})"),
        LocalAnalysisFrame::call(FrameKind::execute, 5, ""),
        LocalAnalysisFrame::cancel("0F8FAD5B-D9CB-469F-A165-70867728950E"),
        LocalAnalysisFrame::reply(6, std::string("\0\1", 2)),
        LocalAnalysisFrame::reply(7, ""),
        LocalAnalysisFrame::progress(0.25),
        LocalAnalysisFrame::progress(-0.0),
    };
    SocketPair connection;
    LocalAnalysisFrameWriter writer(connection.app);
    for (const auto& frame : frames)
        writer.write(frame);
    // Closing the writing end after the last frame makes the reader's next read meet the end
    // between frames and return nullopt.
    connection.closeApp();

    LocalAnalysisFrameReader reader(connection.service);
    for (const auto& frame : frames) {
        const auto read = reader.read();
        ASSERT_TRUE(read) << static_cast<int>(frame.kind);
        EXPECT_EQ(*read, frame) << static_cast<int>(frame.kind);
    }
    EXPECT_EQ(reader.read(), std::nullopt);
}

TEST(LocalAnalysisFrame, CarriesNonFiniteProgressBitForBit)
{
    SocketPair connection;
    LocalAnalysisFrameWriter writer(connection.app);
    writer.write(LocalAnalysisFrame::progress(std::numeric_limits<double>::infinity()));
    writer.write(LocalAnalysisFrame::progress(std::numeric_limits<double>::quiet_NaN()));
    LocalAnalysisFrameReader reader(connection.service);
    EXPECT_EQ(reader.read()->fraction, std::numeric_limits<double>::infinity());
    // NaN never equals itself, so it is checked with isnan; the reader does not range-check either
    // value.
    EXPECT_TRUE(std::isnan(reader.read()->fraction));
}

struct BrokenFrameCase {
    std::string_view name;
    std::string bytes;
    ErrorKind expected;
};

TEST(LocalAnalysisFrameReader, RefusesBrokenFramesBeforeReadingTheirPayload)
{
    // A 5-byte diagnostic exceeds its 4-byte limit and so is payloadTooLarge, while a 3-byte one
    // misses the fixed size and so is malformedPayload; the 4 GiB cases send no payload at all, so
    // they pass only if the reader refuses on the header alone.
    const BrokenFrameCase cases[] = {
        {"kind 0", header(4, 0) + "abcd", ErrorKind::unknownKind},
        {"kind 8", header(4, 8) + "abcd", ErrorKind::unknownKind},
        {"diagnostic of 3 bytes", header(3, 1) + "abc", ErrorKind::malformedPayload},
        {"diagnostic of 5 bytes", header(5, 1) + "abcde", ErrorKind::payloadTooLarge},
        {"progress of 7 bytes", header(7, 7) + "abcdefg", ErrorKind::malformedPayload},
        {"reply without call number", header(2, 6) + "ab", ErrorKind::malformedPayload},
        {"execute without call number", header(3, 4) + "abc", ErrorKind::malformedPayload},
        {"4 GiB diagnostic", header(0xFFFFFFFF, 1), ErrorKind::payloadTooLarge},
        {"4 GiB cancel", header(0xFFFFFFFF, 5), ErrorKind::payloadTooLarge},
        {"4 GiB reply", header(0xFFFFFFFF, 6), ErrorKind::payloadTooLarge},
        {"cancel one byte too long", header(LocalAnalysisFrame::maximumCancelBytes + 1, 5), ErrorKind::payloadTooLarge},
        {"reply one byte too long", header(4 + LocalAnalysisFrame::maximumReplyBytes + 1, 6),
         ErrorKind::payloadTooLarge},
        {"end inside the header", header(4, 1).substr(0, 3), ErrorKind::truncated},
        {"end inside the payload", header(10, 6) + "abcd", ErrorKind::truncated},
    };
    for (const auto& c : cases) {
        SocketPair connection;
        writeRaw(connection.app, c.bytes);
        connection.closeApp();
        EXPECT_EQ(readFailure(connection.service), c.expected) << c.name;
    }
}

TEST(LocalAnalysisFrameReader, KeepsAnExecuteUpToTheBlobLimitAndDropsOneByteMore)
{
    constexpr std::size_t limit = LocalAnalysisXPCRequest::maximumBlobBytes;
    SocketPair connection;
    // The writer runs on its own thread because a write blocks once the socket buffer is full, and
    // only the reader drains it.
    std::thread app([&] {
        LocalAnalysisFrameWriter writer(connection.app);
        writer.write(LocalAnalysisFrame::call(FrameKind::execute, 11, std::string(limit, 'a')));
        writer.write(LocalAnalysisFrame::call(FrameKind::execute, 12, std::string(limit + 1, 'b')));
        writer.write(LocalAnalysisFrame::call(FrameKind::diagnostic, 13));
    });
    LocalAnalysisFrameReader reader(connection.service);
    const auto kept = reader.read();
    const auto dropped = reader.read();
    const auto next = reader.read();
    app.join();

    ASSERT_TRUE(kept && dropped && next);
    EXPECT_EQ(kept->body.size(), limit);
    EXPECT_FALSE(kept->bodyTooLarge);
    EXPECT_EQ(dropped->callNumber, 12u);
    EXPECT_TRUE(dropped->bodyTooLarge);
    EXPECT_TRUE(dropped->body.empty());
    // The reader is still in step with the connection.
    EXPECT_EQ(*next, LocalAnalysisFrame::call(FrameKind::diagnostic, 13));
}

TEST(LocalAnalysisFrameReader, ReadsA4GiBExecuteWithoutAllocatingIt)
{
    // A sparse file stands in for a connection that really delivers 4 GiB after the prefix.
    testing::TemporaryDirectory folder;
    const auto path = folder / "frame";
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    // Announces 0xFFFFFFFF payload bytes for an execute; the first four are the call number 42.
    const std::string start = header(0xFFFFFFFF, 4) + std::string("\0\0\0\x2a", 4);
    writeRaw(file, start);
    // Extends the file to the full announced length, so the reader has to discard every byte
    // rather than meet an early end.
    ASSERT_EQ(ftruncate(file, static_cast<off_t>(LocalAnalysisFrame::headerBytes) + 0xFFFFFFFFll), 0);
    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);

    const long peakBefore = testing::peakResidentKilobytes();
    const auto frame = LocalAnalysisFrameReader(file).read();
    // Peak resident size is in kilobytes, so the bound below is 64 MiB, far under the 4 GiB a kept
    // body would take.
    const long growth = testing::peakResidentKilobytes() - peakBefore;
    close(file);

    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->callNumber, 42u);
    EXPECT_TRUE(frame->bodyTooLarge);
    EXPECT_LT(growth, 64 * 1024) << "kilobytes";
}

TEST(LocalAnalysisFrameReader, AnnouncedBytesThatNeverComeCostNoMemory)
{
    testing::TemporaryDirectory folder;
    const auto path = folder / "frame";
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    // The announced length equals maximumReplyBytes, which is within the reply limit, but only the
    // call number 7 and ten more bytes follow.
    writeRaw(file, header(LocalAnalysisFrame::maximumReplyBytes, 6) + std::string("\0\0\0\x07only these", 14));
    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);

    const long peakBefore = testing::peakResidentKilobytes();
    try {
        LocalAnalysisFrameReader(file).read();
        ADD_FAILURE() << "read a frame that ended early";
    } catch (const LocalAnalysisFrameError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::truncated);
    }
    // The body grows in 64 KiB pieces, so little is allocated before the end; the 2 MiB bound is
    // far below the 12,000,000 bytes an up-front allocation would take.
    const long growth = testing::peakResidentKilobytes() - peakBefore;
    close(file);
    EXPECT_LT(growth, 2 * 1024) << "kilobytes";
}

TEST(LocalAnalysisFrameWriter, RefusesAReplyTheAppWouldRefuseAndReportsAClosedConnection)
{
    SocketPair connection;
    LocalAnalysisFrameWriter writer(connection.service);
    try {
        // A body of maximumReplyBytes + 1 makes a payload one byte over the reply limit that the
        // reader enforces.
        writer.write(LocalAnalysisFrame::reply(1, std::string(LocalAnalysisFrame::maximumReplyBytes + 1, 'x')));
        ADD_FAILURE() << "written";
    } catch (const LocalAnalysisFrameError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::payloadTooLarge);
    }

    // Closing the app end leaves nobody to read, so the next write is expected to fail with EPIPE.
    connection.closeApp();
    try {
        writer.write(LocalAnalysisFrame::progress(0.5));
        ADD_FAILURE() << "written";
    } catch (const LocalAnalysisFrameError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::writeFailed);
        EXPECT_EQ(error.value(), static_cast<std::uint64_t>(EPIPE));
    }
}

} // namespace
} // namespace quillbrae
