#pragma once

#include <cstdint>

namespace quillbrae {

// The memory this computer reports as installed, in bytes: the kernel's count of physical pages
// times the page size. Linux keeps back what the firmware and the kernel reserve, so this is a
// little less than the memory fitted. 0 when the system does not say.
std::uint64_t physicalMemoryBytes();

} // namespace quillbrae
