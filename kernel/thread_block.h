// Per-thread blocks made on a thread's first use and freed when it ends. The
// thread-local part of each is one plain pointer, and every block of a thread
// is freed by one owner shared by all of them, so the library's static
// thread-local storage stays small enough for a process to open it late with
// dlopen: buffers and scratch records belong here, never in thread_local
// arrays or thread_local objects with destructors of their own.
#pragma once

#include <cstddef>
#include <new>

namespace tessel::kernel {

// A block's place in its thread's list of blocks to free at the thread's
// end. The owner sets *slot to null before it frees the block, so the
// thread's later asks see no block.
struct ThreadBlockLink {
    ThreadBlockLink *next = nullptr;
    void **slot = nullptr;
    void (*release)(ThreadBlockLink *) = nullptr;
};

// Whether the calling thread's blocks have been freed: a thread-exit step
// asking after that gets none, since nothing would free a block made then.
bool threadBlocksFreed();

// Puts the block in the calling thread's list.
void adoptThreadBlock(ThreadBlockLink *link);

namespace detail {

template <typename Holder, typename Value>
Value *makeThreadBlock(Value *&slot) {
    if (threadBlocksFreed()) return nullptr;
    auto *made = new (std::nothrow) Holder;
    if (!made) return nullptr;
    made->slot = reinterpret_cast<void **>(&slot);
    made->release = [](ThreadBlockLink *l) { delete static_cast<Holder *>(l); };
    adoptThreadBlock(made);
    slot = made->value();
    return slot;
}

} // namespace detail

// The calling thread's T (value-initialised), one per Tag; null when no
// memory could be had or the thread has ended.
template <typename T, typename Tag = T>
T *threadBlock() {
    struct Holder : ThreadBlockLink {
        T held{};
        T *value() { return &held; }
    };
    constinit thread_local T *block = nullptr;
    if (block) return block;
    return detail::makeThreadBlock<Holder>(block);
}

// The calling thread's buffer of Size bytes, one per Tag (left
// uninitialised); null when no memory could be had or the thread has ended.
template <size_t Size, typename Tag>
char *threadBuffer() {
    struct Holder : ThreadBlockLink {
        char bytes[Size];
        char *value() { return bytes; }
    };
    constinit thread_local char *buffer = nullptr;
    if (buffer) return buffer;
    return detail::makeThreadBlock<Holder>(buffer);
}

} // namespace tessel::kernel
