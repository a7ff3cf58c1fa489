// The symbol table. Static symbols sit in a fixed open-addressed table built
// once at start-up; run-time symbols hang in hash chains that only grow, are
// read without a lock and extended under the symbol-table lock.
#include "kernel/symbol.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "builtins/static_symbols.h"
#include "kernel/memory.h"
#include "kernel/thread_block.h"
#include "platform/mutex.h"
#include "runtime/common_symbols.h"
#include "tessel/runtime/post.h"

namespace tessel::kernel {

namespace {

constexpr size_t kStaticSlots = 1973;
constexpr size_t kBucketHeads = 32768;
constexpr size_t kBucketsUsed = 32749;
constexpr size_t kNameBlockSize = 32768;
constexpr size_t kSymbolsPerBlock = 160;

// A run-time symbol: the two public words, then the chain link. Records are
// completely written before they are published in a bucket head, and never
// change afterwards, so readers that find them need no lock.
struct DynamicSymbol {
    t_symbol sym;
    DynamicSymbol *next;
};
static_assert(sizeof(DynamicSymbol) * kSymbolsPerBlock == 3840);

const char *const kStaticNames[kStaticSymbolCount] = {
#include "kernel/static_symbol_names.inc"
};

t_symbol staticRecords[kStaticSymbolCount];
t_symbol *staticTable[kStaticSlots];

std::atomic<DynamicSymbol *> *buckets = nullptr;
DynamicSymbol *symbolPool = nullptr, *symbolPoolEnd = nullptr;
char *namePool = nullptr, *namePoolEnd = nullptr;

platform::RecursiveMutex &tableLock() {
    static auto *m = new platform::RecursiveMutex; // never destroyed: symbols outlive everything
    return *m;
}

std::atomic<bool> initialised{false};
std::once_flag initOnce;

std::atomic<int16_t> contextFlag{0};
std::atomic<char> contextDigits[3] = {{'0'}, {'0'}, {'0'}};

bool namesEqual(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

t_symbol *lookupStatic(const char *name, uint32_t h) {
    for (size_t slot = h % kStaticSlots;; slot = (slot + 1) % kStaticSlots) {
        t_symbol *s = staticTable[slot];
        if (!s) return nullptr;
        if (namesEqual(s->s_name, name)) return s;
    }
}

t_symbol *lookupDynamic(const char *name, size_t bucket) {
    for (DynamicSymbol *d = buckets[bucket].load(std::memory_order_acquire); d; d = d->next)
        if (namesEqual(d->sym.s_name, name)) return &d->sym;
    return nullptr;
}

// Called with the table lock held; name is at most kMaxSymbolLength long.
t_symbol *insert(const char *name, size_t len, size_t bucket) {
    if (symbolPool == symbolPoolEnd) {
        auto *block = reinterpret_cast<DynamicSymbol *>(sysmem_newptrclear(sizeof(DynamicSymbol) * kSymbolsPerBlock));
        if (!block) return nullptr;
        symbolPool = block;
        symbolPoolEnd = block + kSymbolsPerBlock;
    }
    size_t need = len + 1;
    if (size_t(namePoolEnd - namePool) < need) {
        char *block = sysmem_newptrclear(kNameBlockSize);
        if (!block) return nullptr;
        namePool = block; // the rest of the old block is abandoned
        namePoolEnd = block + kNameBlockSize;
    }
    std::memcpy(namePool, name, len);
    namePool[len] = 0;
    DynamicSymbol *d = symbolPool;
    d->sym.s_name = namePool;
    d->sym.s_thing = nullptr;
    d->next = buckets[bucket].load(std::memory_order_relaxed);
    buckets[bucket].store(d, std::memory_order_release);
    ++symbolPool;
    namePool += need;
    return &d->sym;
}

void initialise() {
    buckets = reinterpret_cast<std::atomic<DynamicSymbol *> *>(
        sysmem_newptrclear(sizeof(std::atomic<DynamicSymbol *>) * kBucketHeads));
    namePool = sysmem_newptrclear(kNameBlockSize);
    namePoolEnd = namePool ? namePool + kNameBlockSize : nullptr;
    auto *block = reinterpret_cast<DynamicSymbol *>(sysmem_newptrclear(sizeof(DynamicSymbol) * kSymbolsPerBlock));
    symbolPool = block;
    symbolPoolEnd = block ? block + kSymbolsPerBlock : nullptr;

    for (size_t i = 0; i < kStaticSymbolCount; ++i) staticRecords[i] = t_symbol{kStaticNames[i], nullptr};
    static_symbols_publish();
    for (size_t i = 0; i < kStaticSymbolCount; ++i) {
        size_t slot = symbolHash(staticRecords[i].s_name) % kStaticSlots;
        while (staticTable[slot]) slot = (slot + 1) % kStaticSlots;
        staticTable[slot] = &staticRecords[i];
    }
    initialised.store(true, std::memory_order_release);
    common_symbols_build();
}

struct NameWorkTag;
char *nameWorkBuffer() { return threadBuffer<kMaxSymbolLength + 1, NameWorkTag>(); }

void ensureInitialised() {
    if (!initialised.load(std::memory_order_acquire)) std::call_once(initOnce, initialise);
}

} // namespace

uint32_t symbolHash(const char *name) {
    const char *p = name;
    if (std::strncmp(name, "obj:", 4) == 0) {
        // Registered-object references differ at their end.
        size_t len = std::strlen(name);
        if (len > 8) p = name + len - 8;
    }
    uint32_t h = 1;
    for (int i = 0; i < 8 && p[i]; ++i) {
        uint32_t c = uint32_t(int32_t(static_cast<signed char>(p[i])));
        h += c;
        h *= c;
    }
    return h;
}

t_symbol *staticSymbols() {
    ensureInitialised();
    return staticRecords;
}

t_symbol *staticSymbolRecords() { return staticRecords; }

t_symbol *findStaticSymbol(const char *name) {
    ensureInitialised();
    return lookupStatic(name, symbolHash(name));
}

bool isStaticSymbol(const t_symbol *s) {
    return s >= staticRecords && s < staticRecords + kStaticSymbolCount;
}

} // namespace tessel::kernel

using namespace tessel::kernel;

void gensym_init(void) { ensureInitialised(); }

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

    uint32_t h = symbolHash(name);
    if (t_symbol *s = lookupStatic(name, h)) return s;
    size_t bucket = h % kBucketsUsed;
    if (t_symbol *s = lookupDynamic(name, bucket)) return s;

    std::lock_guard<tessel::platform::RecursiveMutex> guard(tableLock());
    if (t_symbol *s = lookupDynamic(name, bucket)) return s;
    return insert(name, len, bucket);
}

t_atom_long gensym_count(void) {
    ensureInitialised();
    std::lock_guard<tessel::platform::RecursiveMutex> guard(tableLock());
    post("%lld static symbols", (long long)kStaticSymbolCount);
    t_atom_long count = 0;
    for (size_t i = 0; i < kBucketHeads; ++i)
        for (DynamicSymbol *d = buckets[i].load(std::memory_order_acquire); d; d = d->next) ++count;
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
