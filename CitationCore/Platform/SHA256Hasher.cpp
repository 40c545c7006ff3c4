#include "Platform/SHA256Hasher.h"

#include "Platform/Cancellation.h"
#include "Platform/SHA256Error.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace quillbrae {
namespace {

// Large reads keep the per-call overhead negligible next to the hashing itself.
constexpr std::size_t kFileBlockSize = std::size_t{1} << 20;

void initialise(EVP_MD_CTX* context)
{
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
        throw SHA256Error(SHA256Error::Kind::digestFailed);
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
    std::vector<std::byte> block(kFileBlockSize);
    off_t offset = 0;
    for (;;) {
        throwIfCancelled(stopToken);
        const ssize_t got = ::pread(fileDescriptor, block.data(), block.size(), offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw SHA256Error(SHA256Error::Kind::readFailed, errno);
        }
        if (got == 0)
            return hasher.finish();
        hasher.update(std::span{block.data(), static_cast<std::size_t>(got)});
        offset += got;
    }
}

} // namespace quillbrae
