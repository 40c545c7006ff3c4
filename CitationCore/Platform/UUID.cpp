/*
 * Makes, reads and writes 128-bit identifiers. random takes 16 bytes from a per-thread batch that
 * getrandom fills, then stamps in the version 4 and RFC 4122 variant bits. parse requires exactly
 * the 36-character 8-4-4-4-12 layout with hexadecimal digits of either case. Both text writers
 * share format and differ only in their digit table. The first call to random registers a
 * pthread_atfork handler that empties the batch in a forked child, so the child draws fresh bytes.
 */
#include "Platform/UUID.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

#include <pthread.h>
#include <sys/random.h>

namespace quillbrae {
namespace {

constexpr std::size_t kTextLength = 36;

// These are indexes into the text. Eight digits come before the first hyphen, then 8+1+4 gives 13,
// followed by 18 and 23.
constexpr bool isHyphenPosition(std::size_t position)
{
    return position == 8 || position == 13 || position == 18 || position == 23;
}

// Returns -1 for any character that is not a hexadecimal digit, which makes parse reject the text.
int hexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string format(const UUID::Bytes& bytes, const char* digits)
{
    std::string text;
    text.reserve(kTextLength);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The length is checked before each byte is written. After 4 bytes the text holds 8
        // characters, so a hyphen comes next. With 16 bytes that gives 32 digits and 4 hyphens, 36
        // in all.
        if (isHyphenPosition(text.size()))
            text.push_back('-');
        // The high nibble comes first, so byte 0x1a is written as "1A" or "1a".
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// Bytes from the kernel's random source, drawn a batch at a time: a scan makes an identifier for
// every document, and a system call for each cost more than everything else about it. Each thread
// has its own batch; a forked child drops the batch of the thread that forked, so that it never
// hands out the identifiers its parent goes on to make.
class RandomBytes {
public:
    void take(std::uint8_t* out, std::size_t count)
    {
        // When too few bytes are left, the remainder of the batch is thrown away and the whole
        // batch is refilled. A 16-byte draw gets 32 identifiers from each 512-byte batch.
        if (kBatch - used_ < count)
            refill();
        std::memcpy(out, batch_.data() + used_, count);
        used_ += count;
    }

    // Marks every byte as used, so the next take refills.
    void discard() noexcept { used_ = kBatch; }

private:
    static constexpr std::size_t kBatch = 512;

    void refill()
    {
        std::size_t filled = 0;
        while (filled < kBatch) {
            // getrandom may fill less than asked, so the loop continues from where it stopped. An
            // interrupted call is retried, and any other failure throws.
            const ssize_t got = getrandom(batch_.data() + filled, kBatch - filled, 0);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw std::system_error(errno, std::generic_category(), "getrandom");
            }
            filled += static_cast<std::size_t>(got);
        }
        used_ = 0;
    }

    std::array<std::uint8_t, kBatch> batch_{};
    // Starting at kBatch makes the first take on each thread refill.
    std::size_t used_ = kBatch;
};

// Each thread has its own copy, so take and refill need no lock.
thread_local RandomBytes randomBytes;

void dropBatchInForkedChildren()
{
    // A function-local static is initialised once, even when threads race, so the handler is
    // registered a single time. If pthread_atfork fails, the throw leaves the static uninitialised
    // and the next call tries again.
    [[maybe_unused]] static const bool registered = [] {
        if (const int error = pthread_atfork(nullptr, nullptr, [] { randomBytes.discard(); }); error != 0)
            throw std::system_error(error, std::generic_category(), "pthread_atfork");
        return true;
    }();
}

} // namespace

UUID UUID::random()
{
    dropBatchInForkedChildren();
    Bytes bytes{};
    randomBytes.take(bytes.data(), bytes.size());
    // Byte 6's high nibble becomes 4, which shows as the digit at text index 14.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // The top two bits of byte 8 become 10.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return UUID{bytes};
}

std::optional<UUID> UUID::parse(std::string_view text) noexcept
{
    // After the length check, every digit pair lies inside the text. The pairs start at even
    // offsets between the hyphens, so the last pair covers indexes 34 and 35, and byteIndex ends
    // at 16.
    if (text.size() != kTextLength)
        return std::nullopt;
    Bytes bytes{};
    std::size_t byteIndex = 0;
    for (std::size_t position = 0; position < kTextLength;) {
        if (isHyphenPosition(position)) {
            if (text[position] != '-')
                return std::nullopt;
            ++position;
            continue;
        }
        const int high = hexDigitValue(text[position]);
        const int low = hexDigitValue(text[position + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byteIndex++] = static_cast<std::uint8_t>(high << 4 | low);
        position += 2;
    }
    return UUID{bytes};
}

std::string UUID::uuidString() const
{
    return format(bytes_, "0123456789ABCDEF");
}

std::string UUID::lowercaseString() const
{
    return format(bytes_, "0123456789abcdef");
}

} // namespace quillbrae

std::size_t std::hash<quillbrae::UUID>::operator()(const quillbrae::UUID& uuid) const noexcept
{
    const auto& bytes = uuid.bytes();
    // Hashes the 16 raw bytes, so identifiers parsed from upper- or lower-case text hash alike.
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
