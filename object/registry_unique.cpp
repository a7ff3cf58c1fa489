// Unique names ("u", three random digits, then the running count) and the
// pool of released ones, which are handed out again, oldest first, once more
// than 10,000 wait there; and the sorting of symbol arrays by their text.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

#include "kernel/char_class.h"
#include "kernel/diagnostics.h"
#include "kernel/hashtab.h"
#include "kernel/pointer_map.h"
#include "kernel/posting.h"
#include "kernel/shared_random.h"
#include "kernel/symbol.h"
#include "object/registry.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/registry.h"

using tessel::kernel::postMessage;

namespace {

constexpr size_t kReuseAbove = 10000;

// Names made so far. Atomic: names are drawn on any thread, and a plain
// increment could hand two of them the same number.
std::atomic<int64_t> made{0};

// The names waiting, in release order, and by address every name that was
// ever released, with whether it waits now: once the pool holds its ten
// thousand names, every text field a load makes takes one out and every one
// it frees puts one in. A name handed out keeps its key and is marked as
// not waiting, where taking the key out moved the later keys of its run
// back, and names released together lie in one run.
struct Pool {
    std::mutex lock;
    std::deque<t_symbol *> order;
    tessel::kernel::PointerMap<bool> released;

    bool waits(t_symbol *s) {
        const bool *w = released.find(s);
        return w && *w;
    }
};
std::atomic<bool> poolMade{false};

Pool &pool() {
    static Pool p;
    return p;
}

// "u", the three digits of r, then n in at least six digits: past 999,999
// the count takes more digits and the name grows. Written by hand: every
// registered text field and box draws one, and a formatted print costs
// more than the rest of the name's making.
struct NameText {
    char text[32];
};
NameText uniqueNameText(int64_t r, int64_t n) {
    char digits[20];
    int count = 0;
    for (uint64_t v = uint64_t(n); v > 0 || count < 6; v /= 10) digits[count++] = char('0' + v % 10);
    NameText out;
    char *p = out.text;
    *p++ = 'u';
    *p++ = char('0' + r / 100);
    *p++ = char('0' + r / 10 % 10);
    *p++ = char('0' + r % 10);
    while (count > 0) *p++ = digits[--count];
    *p = 0;
    return out;
}

// The names the pool hands out are most often registered at once, as text
// fields' names, in the "nobox" table, in the order they leave the pool. A
// registration stalls on memory for the slot's entry in the table and for
// the slot's list: the list of the next name (whose entry was asked for
// one name earlier) and the entry of the name after it are asked into the
// cache now, while the caller's box is still being made.
void prefetchRegistration(t_symbol *next, t_symbol *afterNext) {
    t_hashtab *t = reg_object_namespace_lookup(tessel::kernel::interned<"nobox">());
    if (!t) return;
    if (next) tessel::kernel::hashtabPrefetchSlot(t, next, true);
    if (afterNext) tessel::kernel::hashtabPrefetchSlot(t, afterNext, false);
}

} // namespace

namespace tessel::object {

bool isUniqueName(t_symbol *s) {
    if (!s || s->s_name[0] != 'u') return false;
    size_t n = std::strlen(s->s_name);
    if (n < 10) return false;
    for (size_t i = 1; i < n; ++i)
        if (!tessel::kernel::isDigit(s->s_name[i])) return false;
    return true;
}

void releaseUniqueName(t_symbol *s, PostsAfterLock &posts) {
    Pool &p = pool();
    {
        std::lock_guard<std::mutex> g(p.lock);
        bool *w = p.released.find(s);
        if (w && *w) posts.diagnostic("object_unregister: unique sym %s is already in the unique pool", s->s_name);
        else {
            if (w) *w = true;
            else p.released.set(s, true);
            p.order.push_back(s);
        }
    }
    poolMade.store(true, std::memory_order_release);
    posts.diagnostic("object_unregister: slating unique sym %s for reuse", s->s_name);
}

size_t uniqueNamePoolSize() {
    std::lock_guard<std::mutex> g(pool().lock);
    return pool().order.size();
}

bool uniqueNamePoolHolds(t_symbol *s) {
    std::lock_guard<std::mutex> g(pool().lock);
    return pool().waits(s);
}

t_symbol *uniqueNamePoolOldest() {
    std::lock_guard<std::mutex> g(pool().lock);
    return pool().order.empty() ? nullptr : pool().order.front();
}

} // namespace tessel::object

t_symbol *symbol_unique(void) {
    if (poolMade.load(std::memory_order_acquire)) {
        Pool &p = pool();
        t_symbol *reused = nullptr, *next = nullptr, *afterNext = nullptr;
        {
            std::lock_guard<std::mutex> g(p.lock);
            if (p.order.size() > kReuseAbove) {
                reused = p.order.front();
                p.order.pop_front();
                if (bool *w = p.released.find(reused)) *w = false;
                // The names the next two calls take, if the pool gives them.
                next = p.order.size() > kReuseAbove ? p.order[0] : nullptr;
                afterNext = p.order.size() > kReuseAbove + 1 ? p.order[1] : nullptr;
                p.released.prefetch(next);
            }
        }
        if (reused) {
            prefetchRegistration(next, afterNext);
            if (tessel::kernel::diagnosticsOn()) postMessage("symbol_unique: reusing %s", reused->s_name);
            return reused;
        }
    }
    int64_t n = made.fetch_add(1, std::memory_order_relaxed) + 1;
    int64_t r = tessel::kernel::nextSharedRandom() % 1000;
    if (r < 0) r += 1000;
    return gensym(uniqueNameText(r, n).text);
}

t_max_err symbolarray_sort(t_atom_long ac, t_symbol **av) {
    if (ac <= 0) return KERNEL_ERR_NONE;
    if (!av) return KERNEL_ERR_GENERIC;
    std::stable_sort(av, av + ac, [](t_symbol *a, t_symbol *b) {
        if (!a || !b) return !a && b;
        return std::strcmp(a->s_name, b->s_name) < 0;
    });
    return KERNEL_ERR_NONE;
}
