#pragma once

#include "Platform/UUID.h"

#include <cstdint>

namespace quillbrae::testing {

// The identifier numbered `n` in a test: every byte zero but the last, which is `n`. Such
// identifiers are told apart at a glance ("00000000-0000-0000-0000-000000000002") and sort by their
// numbers.
inline UUID testID(std::uint8_t n)
{
    UUID::Bytes bytes{};
    bytes[15] = n;
    return UUID(bytes);
}

} // namespace quillbrae::testing
