#include "Platform/SHA256Hasher.h"

#include "Platform/Cancellation.h"
#include "Platform/SHA256Error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quillbrae {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A pattern that does not repeat on block boundaries, so a misplaced block changes the digest.
std::vector<std::byte> patternBytes(std::size_t count)
{
    std::vector<std::byte> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::byte>((i * 131 + 17) % 251);
    return bytes;
}

// Expected digests from sha256sum over the same bytes.
struct DigestCase {
    const char* name;
    std::vector<std::byte> bytes;
    const char* digest;
};

std::vector<DigestCase> digestCases()
{
    return {
        {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc",
         {std::byte{'a'}, std::byte{'b'}, std::byte{'c'}},
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Files up to a block are read whole into a buffer of their size and one byte more.
        {"4 KiB - 1", patternBytes(4095), "7c15a8742b9f9f1bfdc7663f777807d18cc14ceaf49bcba8f37830267c5414bb"},
        {"4 KiB", patternBytes(4096), "432f51b0d64d9bcdf2e738ee846a9f5740646e0bb1cc095616293e6cac8bfe40"},
        {"4 KiB + 1", patternBytes(4097), "631b87db8fb9ff3ec5ce4e90425a9c619369350a459a51d62810cf17f776f20b"},
        {"100 KiB + 3", patternBytes(100 * 1024 + 3),
         "19f99e0a969bd265ba63293e66082ef7d737e344749fdc3b4f7b87e85b17b3a8"},
        {"1 MiB", patternBytes(kMiB), "3f8a853cfd1416af3ab78fd914f7574dd86045f3f132294cf9ba47717130d3a8"},
        {"1 MiB + 1", patternBytes(kMiB + 1), "b3c491458984aab565f7556dbd3f2c53fda8f59e0748c2798e2277606be3134c"},
    };
}

class MemoryFile {
public:
    explicit MemoryFile(const std::vector<std::byte>& bytes) : fd_(memfd_create("sha256-test", MFD_CLOEXEC))
    {
        if (fd_ < 0 || ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("cannot create the test file");
    }
    ~MemoryFile() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

TEST(SHA256Hasher, MatchesKnownDigests)
{
    for (const DigestCase& c : digestCases()) {
        EXPECT_EQ(SHA256Hasher::hash(c.bytes), c.digest) << c.name;

        SHA256Hasher streaming;
        const std::size_t half = c.bytes.size() / 2;
        streaming.update(std::span{c.bytes}.first(half));
        streaming.update(std::span{c.bytes}.subspan(half));
        EXPECT_EQ(streaming.finish(), c.digest) << c.name;

        const MemoryFile file(c.bytes);
        EXPECT_EQ(SHA256Hasher::hashFile(file.fd(), {}), c.digest) << c.name;
        EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), static_cast<off_t>(c.bytes.size())) << c.name;
    }
}

TEST(SHA256Hasher, FinishStartsANewMessage)
{
    SHA256Hasher hasher;
    hasher.update(std::string_view{"first"});
    hasher.finish();
    hasher.update(std::string_view{"abc"});
    EXPECT_EQ(hasher.finish(), SHA256Hasher::hash(std::string_view{"abc"}));
}

TEST(SHA256Hasher, FileHashingStopsWhenCancelled)
{
    const MemoryFile file(patternBytes(kMiB + 1));
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(SHA256Hasher::hashFile(file.fd(), source.get_token()), CancellationError);
}

// A file that gives more than the size it reports could go on for ever (/proc/self/pagemap reports
// 0 and does); hashing stops at the first byte past that size. Files of the same kind that do end
// show it without risking a test that never does.
TEST(SHA256Hasher, FileHashingStopsPastTheReportedSize)
{
    for (const char* path : {"/proc/self/status", "/proc/self/maps"}) {
        const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0) << path;
        try {
            SHA256Hasher::hashFile(descriptor, {});
            ADD_FAILURE() << path << " was hashed";
        } catch (const SHA256Error& error) {
            EXPECT_EQ(error.kind(), SHA256Error::Kind::longerThanReported) << path;
        }
        ::close(descriptor);
    }
}

TEST(SHA256Hasher, FileHashingReportsReadErrors)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    try {
        SHA256Hasher::hashFile(pipeEnds[0], {});
        ADD_FAILURE() << "a pipe was hashed";
    } catch (const SHA256Error& error) {
        EXPECT_EQ(error.kind(), SHA256Error::Kind::readFailed);
        EXPECT_EQ(error.errorNumber(), ESPIPE);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace
} // namespace quillbrae
