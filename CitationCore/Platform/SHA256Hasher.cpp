#include "Platform/SHA256Hasher.h"

#include "Platform/Cancellation.h"
#include "Platform/SHA256Error.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>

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

// Room for the whole of a small file and one byte more, so that one read takes it all; larger files
// are read a block at a time. Most files a scan hashes are small, and filling (or even touching) a
// full block for each would cost more than hashing them.
std::size_t blockSize(int fileDescriptor)
{
    struct stat status { };
    if (::fstat(fileDescriptor, &status) != 0 || status.st_size < 0)
        return kFileBlockSize;
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(static_cast<std::uint64_t>(status.st_size) + 1, kSmallestFileBlock, kFileBlockSize));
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
    // The size is only a hint (the file may change while it is read): reading goes on to its end.
    const std::size_t size = blockSize(fileDescriptor);
    const auto block = std::make_unique_for_overwrite<std::byte[]>(size);
    off_t offset = 0;
    for (;;) {
        throwIfCancelled(stopToken);
        const ssize_t got = ::pread(fileDescriptor, block.get(), size, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw SHA256Error(SHA256Error::Kind::readFailed, errno);
        }
        if (got == 0)
            return hasher.finish();
        hasher.update(std::span{block.get(), static_cast<std::size_t>(got)});
        offset += got;
    }
}

} // namespace quillbrae
