// The symbol table. Static symbols sit in a fixed open-addressed table built
// once at start-up; run-time symbols hang in hash chains that only grow, are
// read without a lock and extended under the symbol-table lock.
#include "kernel/symbol.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "kernel/common_symbol_names.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "kernel/thread_block.h"
#include "platform/mutex.h"

namespace tessel::kernel {

namespace {

constexpr size_t kStaticSlots = 1973;
constexpr size_t kBucketHeads = 32768;
constexpr size_t kBucketsUsed = 32749;
constexpr size_t kPoolBlockSize = 32768;

// What a lookup knows of a name before it reads any stored one: its length,
// its first and last eight bytes, and a hash of all of it, whose low half
// picks the chain and whose high half is the tag that tells most other
// names apart without reading them.
struct Key {
    const char *name;
    size_t length;
    uint64_t first, last; // the first and the last eight bytes (zero-filled when shorter)
    uint64_t hash;
    uint32_t bucket() const { return uint32_t(hash); }
    uint32_t tag() const { return uint32_t(hash >> 32) | 1u; }
};

// A run-time symbol: the two public words, the chain link, the tag and the
// length that tell most other names apart without reading this one, then
// the name itself (zero-filled to at least eight bytes, so it compares as
// words), so that a hit reads one record. Records are completely
// written before they are published in a bucket head, and never change
// afterwards, so readers that find them need no lock.
struct DynamicSymbol {
    t_symbol sym;
    DynamicSymbol *next;
    uint32_t tag;
    uint32_t length;
    char *text() { return reinterpret_cast<char *>(this + 1); }
};
static_assert(sizeof(DynamicSymbol) == 32);

const char *const kStaticNames[kStaticSymbolCount] = {
#include "kernel/static_symbol_names.inc"
};

t_symbol staticRecords[kStaticSymbolCount];
t_symbol *staticTable[kStaticSlots];
// The tag of each static slot's symbol, 0 for an empty slot (tags are never
// 0): a probe reads names only where the tag matches.
uint32_t staticTags[kStaticSlots];

// Bucket heads: the newest record of the chain, and in bit 0 whether a
// static symbol's hash falls into this bucket. Static symbols are never in
// a chain, so only a name of a marked bucket can be one: the others skip the
// static table.
std::atomic<uintptr_t> *buckets = nullptr;
constexpr uintptr_t kStaticHere = 1;

inline DynamicSymbol *chainOf(uintptr_t head) { return reinterpret_cast<DynamicSymbol *>(head & ~kStaticHere); }
// Symbol records with their names are carved from blocks of 32 KB; a name
// too long for one gets a block of its own. Blocks are never freed.
char *pool = nullptr, *poolEnd = nullptr;

platform::RecursiveMutex &tableLock() {
    static auto *m = new platform::RecursiveMutex; // never destroyed: symbols outlive everything
    return *m;
}

std::atomic<bool> initialised{false};
std::once_flag initOnce;

std::atomic<int16_t> contextFlag{0};
std::atomic<char> contextDigits[3] = {{'0'}, {'0'}, {'0'}};

inline uint64_t loadWord(const char *p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The first min(n, 8) bytes as a little-endian word, zero above them.
inline uint64_t loadPrefix(const char *p, size_t n) {
    if (n >= 8) return loadWord(p);
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i) w |= uint64_t(uint8_t(p[i])) << (8 * i);
    return w;
}

// h = 1, then h = (h + c) * c for each of the (at most eight, nonzero)
// bytes of the word taken as signed characters, wrapping. Each step is the
// affine map h -> c h + c^2; composing the maps in pairs, as a tree, lets
// the multiplications run side by side instead of in one chain of eight.
struct Step {
    uint32_t a, b; // h -> a h + b
};

inline Step stepOf(uint64_t w, int i) {
    auto c = uint32_t(int32_t(int8_t(uint8_t(w >> (8 * i)))));
    return Step{c ? c : 1, c * c}; // past the end: the identity map
}

// The step `later` after the step `earlier`: a' (a h + b) + b'.
inline Step then(Step earlier, Step later) { return Step{later.a * earlier.a, later.a * earlier.b + later.b}; }

inline uint32_t hashWord(uint64_t w) {
    Step s01 = then(stepOf(w, 0), stepOf(w, 1)), s23 = then(stepOf(w, 2), stepOf(w, 3));
    Step s45 = then(stepOf(w, 4), stepOf(w, 5)), s67 = then(stepOf(w, 6), stepOf(w, 7));
    Step all = then(then(s01, s23), then(s45, s67));
    return all.a + all.b;
}

// Inlined into gensym: a call here costs as much as the work. Names that
// begin alike (box texts, numbered names) must not share a chain, so every
// byte counts: the first and last words, then the words between.
__attribute__((always_inline)) inline Key makeKey(const char *name, size_t length) {
    uint64_t first = loadPrefix(name, length);
    uint64_t last = length >= 8 ? loadWord(name + length - 8) : first;
    uint64_t h = (first * 0x9E3779B97F4A7C15ull) ^ (last * 0xC2B2AE3D27D4EB4Full) ^ length;
    for (size_t i = 8; i + 8 < length; i += 8) h = (h ^ loadWord(name + i)) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return Key{name, length, first, last, h};
}

// The hash of the table's contract: h = 1, then h = (h + c) * c over the
// first eight characters (the last eight of an "obj:" reference).
uint32_t eightCharacterHash(const char *name, size_t length) {
    uint64_t first = loadPrefix(name, length);
    uint64_t last = length >= 8 ? loadWord(name + length - 8) : first;
    // Registered-object references differ at their end.
    bool objectReference = length > 8 && (first & 0xFFFFFFFFu) == 0x3A6A626Fu; // "obj:"
    return hashWord(objectReference ? last : first);
}

inline t_symbol *lookupStatic(const Key &k) {
    for (size_t slot = k.bucket() % kStaticSlots;; slot = slot + 1 == kStaticSlots ? 0 : slot + 1) {
        uint32_t tag = staticTags[slot];
        if (!tag) return nullptr;
        if (tag == k.tag() && std::memcmp(staticTable[slot]->s_name, k.name, k.length + 1) == 0)
            return staticTable[slot];
    }
}

// Whether a stored name of the key's length is the key's, compared as
// words: the first and the last eight bytes, then the bytes between.
inline bool sameName(DynamicSymbol *d, const Key &k) {
    const char *t = d->text();
    if (loadWord(t) != k.first) return false;
    if (k.length <= 8) return true;
    if (loadWord(t + k.length - 8) != k.last) return false;
    if (k.length <= 16) return true;
    if (k.length <= 32)
        return loadWord(t + 8) == loadWord(k.name + 8) &&
               (k.length <= 24 || loadWord(t + 16) == loadWord(k.name + 16));
    return std::memcmp(t + 8, k.name + 8, k.length - 16) == 0;
}

inline t_symbol *lookupChain(DynamicSymbol *d, const Key &k) {
    const uint32_t tag = k.tag();
    for (; d; d = d->next)
        if (d->tag == tag && d->length == k.length && sameName(d, k)) return &d->sym;
    return nullptr;
}

// Called with the table lock held; the name is at most kMaxSymbolLength long.
t_symbol *insert(const Key &k, size_t bucket) {
    size_t textBytes = k.length + 1 < 8 ? 8 : k.length + 1;
    size_t need = (sizeof(DynamicSymbol) + textBytes + 7) & ~size_t(7);
    char *at;
    if (need > kPoolBlockSize) {
        if (!(at = sysmem_newptr(need))) return nullptr;
        if (tessel::kernel::allocationsWatched()) [[unlikely]]
            tessel::kernel::noteLastingBlock(at); // symbols are never freed
    } else {
        if (size_t(poolEnd - pool) < need) {
            char *block = sysmem_newptr(kPoolBlockSize);
            if (!block) return nullptr;
            if (tessel::kernel::allocationsWatched()) [[unlikely]]
                tessel::kernel::noteLastingBlock(block);
            pool = block; // the rest of the old block is abandoned
            poolEnd = block + kPoolBlockSize;
        }
        at = pool;
        pool += need;
    }
    auto *d = reinterpret_cast<DynamicSymbol *>(at);
    std::memcpy(d->text(), k.name, k.length);
    std::memset(d->text() + k.length, 0, textBytes - k.length);
    d->sym.s_name = d->text();
    d->sym.s_thing = nullptr;
    d->tag = k.tag();
    d->length = uint32_t(k.length);
    uintptr_t head = buckets[bucket].load(std::memory_order_relaxed);
    d->next = chainOf(head);
    buckets[bucket].store(reinterpret_cast<uintptr_t>(d) | (head & kStaticHere), std::memory_order_release);
    return &d->sym;
}

void initialise() {
    buckets = reinterpret_cast<std::atomic<uintptr_t> *>(sysmem_newptrclear(sizeof(std::atomic<uintptr_t>) * kBucketHeads));
    pool = sysmem_newptr(kPoolBlockSize);
    poolEnd = pool ? pool + kPoolBlockSize : nullptr;

    for (size_t i = 0; i < kStaticSymbolCount; ++i) staticRecords[i] = t_symbol{kStaticNames[i], nullptr};
    static_symbols_publish();
    for (size_t i = 0; i < kStaticSymbolCount; ++i) {
        const char *name = staticRecords[i].s_name;
        Key k = makeKey(name, std::strlen(name));
        size_t slot = k.bucket() % kStaticSlots;
        while (staticTable[slot]) slot = (slot + 1) % kStaticSlots;
        staticTable[slot] = &staticRecords[i];
        staticTags[slot] = k.tag();
        if (buckets) buckets[k.bucket() % kBucketsUsed].fetch_or(kStaticHere, std::memory_order_relaxed);
    }
    initialised.store(true, std::memory_order_release);
    for (const char *name : kCommonSymbolNames) gensym(name);
}

void ensureInitialised() {
    if (!initialised.load(std::memory_order_acquire)) std::call_once(initOnce, initialise);
}

struct NameWorkTag;
char *nameWorkBuffer() { return threadBuffer<kMaxSymbolLength + 1, NameWorkTag>(); }

} // namespace

uint32_t symbolHash(const char *name) { return eightCharacterHash(name, std::strlen(name)); }

t_symbol *staticSymbols() {
    ensureInitialised();
    return staticRecords;
}

t_symbol *staticSymbolRecords() { return staticRecords; }

t_symbol *findStaticSymbol(const char *name) {
    ensureInitialised();
    return lookupStatic(makeKey(name, std::strlen(name)));
}

bool isStaticSymbol(const t_symbol *s) {
    return s >= staticRecords && s < staticRecords + kStaticSymbolCount;
}

} // namespace tessel::kernel

using namespace tessel::kernel;

void gensym_init(void) { ensureInitialised(); }

void tessel::kernel::prefetchSymbol(const char *name, bool chain) {
    if (!name || !initialised.load(std::memory_order_acquire) || !buckets) return;
    const size_t len = strnlen(name, kMaxSymbolLength + 1);
    if (len > kMaxSymbolLength) return;
    const std::atomic<uintptr_t> &head = buckets[makeKey(name, len).bucket() % kBucketsUsed];
    if (!chain) __builtin_prefetch(&head);
    else if (DynamicSymbol *d = chainOf(head.load(std::memory_order_acquire))) __builtin_prefetch(d);
}

t_symbol *gensym(const char *name) {
    ensureInitialised();
    if (!name) name = "";

    // Rewrites and cuts go into a buffer of this call's thread, so callers on
    // other threads never see each other's text.
    char *work = nullptr;
    if (contextFlag.load(std::memory_order_relaxed) && name[0] == '-' && name[1] == '-' && name[2] == '-' &&
        name[3] != '-') {
        if (!(work = nameWorkBuffer())) return nullptr;
        work[0] = contextDigits[0].load(std::memory_order_relaxed);
        work[1] = contextDigits[1].load(std::memory_order_relaxed);
        work[2] = contextDigits[2].load(std::memory_order_relaxed);
        size_t rest = strnlen(name + 3, kMaxSymbolLength - 3);
        std::memcpy(work + 3, name + 3, rest);
        work[3 + rest] = 0;
        name = work;
    }
    size_t len = strnlen(name, kMaxSymbolLength + 1);
    if (len > kMaxSymbolLength) {
        // Cut before the lookup, so every gensym of an over-long name finds
        // the one symbol of its first kMaxSymbolLength characters.
        if (name != work) {
            if (!(work = nameWorkBuffer())) return nullptr;
            std::memcpy(work, name, kMaxSymbolLength);
        }
        work[kMaxSymbolLength] = 0;
        name = work;
        len = kMaxSymbolLength;
    }

    Key k = makeKey(name, len);
    size_t bucket = k.bucket() % kBucketsUsed;
    uintptr_t head = buckets[bucket].load(std::memory_order_acquire);
    if (head & kStaticHere)
        if (t_symbol *s = lookupStatic(k)) return s;
    if (t_symbol *s = lookupChain(chainOf(head), k)) return s;

    std::lock_guard<tessel::platform::RecursiveMutex> guard(tableLock());
    if (t_symbol *s = lookupChain(chainOf(buckets[bucket].load(std::memory_order_acquire)), k)) return s;
    return insert(k, bucket);
}

t_atom_long gensym_count(void) {
    ensureInitialised();
    std::lock_guard<tessel::platform::RecursiveMutex> guard(tableLock());
    postMessage("%lld static symbols", (long long)kStaticSymbolCount);
    t_atom_long count = 0;
    for (size_t i = 0; i < kBucketHeads; ++i)
        for (DynamicSymbol *d = chainOf(buckets[i].load(std::memory_order_acquire)); d; d = d->next) ++count;
    return t_atom_long(kStaticSymbolCount) + count;
}

int16_t utils_usecontext(int32_t flag) {
    return contextFlag.exchange((flag & 0xFFFF) ? 1 : 0, std::memory_order_relaxed);
}

int16_t utils_contextinuse(void) { return contextFlag.load(std::memory_order_relaxed); }

void utils_setcontext(t_atom_long n) {
    auto digit = [](t_atom_long v) { return char('0' + ((v % 10) + 10) % 10); };
    contextDigits[0].store(digit(n / 100), std::memory_order_relaxed);
    contextDigits[1].store(digit(n / 10), std::memory_order_relaxed);
    contextDigits[2].store(digit(n), std::memory_order_relaxed);
}

t_atom_long utils_getcontextnumber(void) {
    return (contextDigits[0].load() - '0') * 100 + (contextDigits[1].load() - '0') * 10 +
           (contextDigits[2].load() - '0');
}
