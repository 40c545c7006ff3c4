#include "Platform/SHA256Hasher.h"

#include "Platform/Cancellation.h"
#include "Platform/SHA256Error.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace quillbrae {
namespace {

// Large reads keep the per-call overhead negligible next to the hashing itself.
constexpr std::size_t kFileBlockSize = std::size_t{1} << 20;
constexpr std::size_t kSmallestFileBlock = 4096;

// Fetched once: naming the algorithm at every initialisation makes OpenSSL look it up again under
// a lock that threads hashing many small files at once contend for.
const EVP_MD* sha256Algorithm()
{
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

void initialise(EVP_MD_CTX* context)
{
    const EVP_MD* algorithm = sha256Algorithm();
    if (!algorithm || EVP_DigestInit_ex(context, algorithm, nullptr) != 1)
        throw SHA256Error(SHA256Error::Kind::digestFailed);
}

// The size the file reports when hashing begins: none of a regular file's content lies past it
// unless the file grows meanwhile, or the kernel makes the content up as it is read and reports 0.
// Absent for what is not a regular file, whose reads fail or say where they end.
std::optional<std::uint64_t> reportedSize(int fileDescriptor)
{
    struct stat status { };
    if (::fstat(fileDescriptor, &status) != 0)
        throw SHA256Error(SHA256Error::Kind::readFailed, errno);
    if (!S_ISREG(status.st_mode) || status.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

// Room for the whole of a small file and one byte more, so that one read takes it all; larger files
// are read a block at a time. Most files a scan hashes are small, and filling (or even touching) a
// full block for each would cost more than hashing them.
std::size_t blockSize(std::optional<std::uint64_t> size)
{
    if (!size)
        return kFileBlockSize;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*size + 1, kSmallestFileBlock, kFileBlockSize));
}

} // namespace

void SHA256Hasher::ContextDeleter::operator()(evp_md_ctx_st* context) const noexcept
{
    EVP_MD_CTX_free(context);
}

SHA256Hasher::SHA256Hasher() : context_(EVP_MD_CTX_new())
{
    if (!context_)
        throw SHA256Error(SHA256Error::Kind::digestFailed);
    initialise(context_.get());
}

SHA256Hasher::~SHA256Hasher() = default;
SHA256Hasher::SHA256Hasher(SHA256Hasher&&) noexcept = default;
SHA256Hasher& SHA256Hasher::operator=(SHA256Hasher&&) noexcept = default;

void SHA256Hasher::update(std::span<const std::byte> bytes)
{
    if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1)
        throw SHA256Error(SHA256Error::Kind::digestFailed);
}

void SHA256Hasher::update(std::string_view bytes)
{
    update(std::as_bytes(std::span{bytes.data(), bytes.size()}));
}

std::string SHA256Hasher::finish()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1)
        throw SHA256Error(SHA256Error::Kind::digestFailed);
    initialise(context_.get());

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0x0F]);
    }
    return hex;
}

std::string SHA256Hasher::hash(std::span<const std::byte> bytes)
{
    SHA256Hasher hasher;
    hasher.update(bytes);
    return hasher.finish();
}

std::string SHA256Hasher::hash(std::string_view bytes)
{
    return hash(std::as_bytes(std::span{bytes.data(), bytes.size()}));
}

std::string SHA256Hasher::hashFile(int fileDescriptor, std::stop_token stopToken)
{
    SHA256Hasher hasher;
    const std::optional<std::uint64_t> size = reportedSize(fileDescriptor);
    const std::size_t block = blockSize(size);
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(block);
    std::uint64_t offset = 0;
    for (;;) {
        throwIfCancelled(stopToken);
        const ssize_t got = ::pread(fileDescriptor, buffer.get(), block, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw SHA256Error(SHA256Error::Kind::readFailed, errno);
        }
        if (got == 0)
            return hasher.finish();
        offset += static_cast<std::uint64_t>(got);
        // A file that gives more than it reported could go on for ever; its digest would name no
        // content that the size recorded beside it describes.
        if (size && offset > *size)
            throw SHA256Error(SHA256Error::Kind::longerThanReported);
        hasher.update(std::span{buffer.get(), static_cast<std::size_t>(got)});
    }
}

} // namespace quillbrae
