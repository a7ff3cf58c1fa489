// A small test class whose free method counts, for the ownership tests of
// the collections, and a memory block whose freeing is observable.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/memory.h"
#include "support/console_capture.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::test {

struct Counted {
    t_object ob;
    int id;
};

// Free counts of every Counted object; reset by each test that reads them.
class FreeLog {
public:
    static FreeLog &get() {
        static FreeLog log;
        return log;
    }
    void reset() {
        std::lock_guard<std::mutex> g(m_);
        ids_.clear();
    }
    void record(int id) {
        std::lock_guard<std::mutex> g(m_);
        ids_.push_back(id);
    }
    std::vector<int> ids() {
        std::lock_guard<std::mutex> g(m_);
        return ids_;
    }
    size_t count() { return ids().size(); }
    bool freed(int id) {
        for (int i : ids())
            if (i == id) return true;
        return false;
    }

private:
    std::mutex m_;
    std::vector<int> ids_;
};

inline void *countedFree(Counted *x) {
    FreeLog::get().record(x->id);
    return nullptr;
}

inline t_class *countedClass() {
    static t_class *c = class_new("collections_test_counted", nullptr, reinterpret_cast<method>(countedFree),
                                  int32_t(sizeof(Counted)), nullptr, 0);
    return c;
}

inline Counted *makeCounted(int id) {
    auto *x = static_cast<Counted *>(object_alloc(countedClass()));
    x->id = id;
    return x;
}

// A kernel memory block whose header is spoiled so that sysmem_freeptr
// reports it instead of freeing it: the report proves the call. release()
// mends and frees it.
class MemoryProbe {
public:
    MemoryProbe() : p_(sysmem_newptr(16)) { kernel::headerOf(p_)->magic = 0x1234; }
    ~MemoryProbe() {
        kernel::headerOf(p_)->magic = kernel::kBlockMagicLarge;
        sysmem_freeptr(p_);
    }
    MemoryProbe(const MemoryProbe &) = delete;
    MemoryProbe &operator=(const MemoryProbe &) = delete;
    void *ptr() const { return p_; }
    // Whether the debugger output shows a free of this block.
    bool freedIn(const std::string &output) const {
        char expected[80];
        snprintf(expected, sizeof expected, "trying to free bad ptr %p", static_cast<void *>(p_));
        return output.find(expected) != std::string::npos;
    }

private:
    char *p_;
};

template <typename F>
method asMethod(F f) {
    return reinterpret_cast<method>(+f);
}

} // namespace tessel::test
