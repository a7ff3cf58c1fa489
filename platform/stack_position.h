// The current stack position, read straight from the stack pointer: cheaper
// than a frame address (which makes the function keep a frame pointer) and,
// unlike the address of a local, always on the thread's real stack, also
// when a sanitizer moves locals elsewhere.
#pragma once

namespace tessel::platform {

[[gnu::always_inline]] inline char *stackPosition() {
    char *sp;
#if defined(__x86_64__)
    asm volatile("mov %%rsp, %0" : "=r"(sp));
#elif defined(__aarch64__)
    asm volatile("mov %0, sp" : "=r"(sp));
#else
    sp = static_cast<char *>(__builtin_frame_address(0));
#endif
    return sp;
}

} // namespace tessel::platform
