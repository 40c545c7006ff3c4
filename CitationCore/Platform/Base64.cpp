#include "Platform/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace quillbrae {

std::string base64Encoded(std::string_view bytes)
{
    // OpenSSL counts in int, so long inputs go in chunks; a multiple of three bytes per chunk keeps
    // padding to the last one.
    constexpr std::size_t kChunkBytes = 3 * 1024 * 1024;
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    while (!bytes.empty()) {
        const std::string_view chunk = bytes.substr(0, std::min(bytes.size(), kChunkBytes));
        // Four characters for every started group of three bytes, and a terminating zero.
        std::string encoded((chunk.size() + 2) / 3 * 4 + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                           reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<int>(chunk.size()));
        text.append(encoded, 0, static_cast<std::size_t>(length));
        bytes.remove_prefix(chunk.size());
    }
    return text;
}

} // namespace quillbrae
