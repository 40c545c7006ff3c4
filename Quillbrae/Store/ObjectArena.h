#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace quillbrae {

// Memory for the many objects one listing loads. Made one at a time, ten thousand objects touch
// thousands of fresh pages, each a page fault, and in a new process those faults are most of a
// listing's time. Here they come from a few large blocks, advised as huge pages and populated in
// one call each. A block is never reused: the memory goes back to the system once the arena and
// every object made in it are gone, so an arena suits objects that live and die together.
class ObjectArena {
public:
    ObjectArena();

    // A new object in the arena, owned like one from std::make_shared.
    template <class T, class... Arguments>
    std::shared_ptr<T> make(Arguments&&... arguments)
    {
        return std::allocate_shared<T>(Allocator<T>(blocks_), std::forward<Arguments>(arguments)...);
    }

private:
    class Blocks {
    public:
        Blocks() = default;
        Blocks(const Blocks&) = delete;
        Blocks& operator=(const Blocks&) = delete;
        ~Blocks();

        void* allocate(std::size_t size, std::size_t alignment);

    private:
        struct Block {
            void* start;
            std::size_t size;
        };
        std::vector<Block> blocks_;
        std::byte* next_ = nullptr;
        std::size_t left_ = 0;
    };

    // Hands out the arena's memory; giving it back is left to the arena as a whole.
    template <class T>
    class Allocator {
    public:
        using value_type = T;

        explicit Allocator(std::shared_ptr<Blocks> blocks) : blocks_(std::move(blocks)) { }
        template <class U>
        Allocator(const Allocator<U>& other) : blocks_(other.blocks_)
        {
        }

        T* allocate(std::size_t count) { return static_cast<T*>(blocks_->allocate(count * sizeof(T), alignof(T))); }
        void deallocate(T*, std::size_t) { }

        template <class U>
        bool operator==(const Allocator<U>& other) const
        {
            return blocks_ == other.blocks_;
        }

    private:
        template <class>
        friend class Allocator;
        std::shared_ptr<Blocks> blocks_;
    };

    std::shared_ptr<Blocks> blocks_;
};

} // namespace quillbrae
