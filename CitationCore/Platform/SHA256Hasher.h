#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace quillbrae {

// SHA-256 digests as 64 lower-case hexadecimal characters, computed by OpenSSL (which uses the
// processor's SHA instructions where present). Failures throw SHA256Error.
class SHA256Hasher {
public:
    SHA256Hasher();
    ~SHA256Hasher();
    SHA256Hasher(SHA256Hasher&&) noexcept;
    SHA256Hasher& operator=(SHA256Hasher&&) noexcept;
    SHA256Hasher(const SHA256Hasher&) = delete;
    SHA256Hasher& operator=(const SHA256Hasher&) = delete;

    void update(std::span<const std::byte> bytes);
    void update(std::string_view bytes);

    // The digest of everything given since construction or the previous finish; the hasher then
    // starts over with an empty message.
    std::string finish();

    static std::string hash(std::span<const std::byte> bytes);
    static std::string hash(std::string_view bytes);

    // Hashes the whole content of an open regular file, whatever the descriptor's offset (which is
    // left unchanged), reading 1 MiB at a time and checking the stop token before each block. A
    // file that gives more bytes than the size it reports when hashing begins is stopped with
    // SHA256Error::Kind::longerThanReported.
    static std::string hashFile(int fileDescriptor, std::stop_token stopToken);

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const noexcept;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> context_;
};

} // namespace quillbrae
