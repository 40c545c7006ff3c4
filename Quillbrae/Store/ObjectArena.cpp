#include "Store/ObjectArena.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace quillbrae {

namespace {

// One huge page, where the system offers them.
constexpr std::size_t kBlockSize = std::size_t(2) << 20;

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// A block aligned to its size, so that the system can back it with one huge page.
void* mapBlock(std::size_t size)
{
    const std::size_t mapped = size + kBlockSize;
    void* area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    const auto address = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (address + kBlockSize - 1) & ~(kBlockSize - 1);
    if (aligned > address)
        ::munmap(area, aligned - address);
    if (const std::uintptr_t end = aligned + size; end < address + mapped)
        ::munmap(reinterpret_cast<void*>(end), address + mapped - end);
    void* block = reinterpret_cast<void*>(aligned);
    // Both are advice: a system without huge pages or without populating in advance still gives
    // the memory, page by page as it is touched.
    ::madvise(block, size, MADV_HUGEPAGE);
    ::madvise(block, size, MADV_POPULATE_WRITE);
    return block;
}

} // namespace

ObjectArena::ObjectArena() : blocks_(std::make_shared<Blocks>())
{
}

ObjectArena::Blocks::~Blocks()
{
    for (const Block& block : blocks_)
        ::munmap(block.start, block.size);
}

void* ObjectArena::Blocks::allocate(std::size_t size, std::size_t alignment)
{
    const std::size_t padding = (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
    if (!next_ || padding + size > left_) {
        const std::size_t blockSize = (size + kBlockSize - 1) / kBlockSize * kBlockSize;
        blocks_.push_back({mapBlock(blockSize), blockSize});
        next_ = static_cast<std::byte*>(blocks_.back().start);
        left_ = blockSize;
        return allocate(size, alignment);
    }
    void* result = next_ + padding;
    next_ += padding + size;
    left_ -= padding + size;
    return result;
}

} // namespace quillbrae
