// Per-thread blocks made on a thread's first use and freed when it ends. The
// thread-local part is one pointer, so the library's static thread-local
// storage stays small enough for a process to open it late with dlopen:
// buffers and scratch records belong here, never in thread_local arrays.
#pragma once

#include <memory>
#include <new>

namespace tessel::kernel {

// The calling thread's T (value-initialised), one per Tag; null when no
// memory could be had.
template <typename T, typename Tag = T>
T *threadBlock() {
    thread_local std::unique_ptr<T> block;
    if (!block) block.reset(new (std::nothrow) T());
    return block.get();
}

// The calling thread's buffer of Size bytes, one per Tag (left
// uninitialised); null when no memory could be had.
template <size_t Size, typename Tag>
char *threadBuffer() {
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new (std::nothrow) char[Size]);
    return buffer.get();
}

} // namespace tessel::kernel
