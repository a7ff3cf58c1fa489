// Weak references: a table from each referenced object to the references
// that name it, which the object layer asks to forget an object as it
// frees it. The table's lock is held only to change or clear entries;
// nothing is called out under it.
#include "builtins/weak_object.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "object/object_services.h"

namespace tessel::builtins {

namespace {

std::mutex weakTableMutex;
std::unordered_multimap<const t_object *, WeakObject *> &weakTable() {
    static auto *table = new std::unordered_multimap<const t_object *, WeakObject *>;
    return *table;
}
// How many references exist: freeing an object takes the lock only then.
std::atomic<size_t> weakCount{0};

// References per bucket of object addresses, changed under the lock: an
// object whose bucket holds none has no reference, and its free takes no
// lock (most freed objects were never referenced).
constexpr size_t kBuckets = 1024;
std::atomic<uint32_t> bucketCounts[kBuckets];
std::atomic<uint32_t> &bucketOf(const t_object *x) {
    static_assert(kBuckets == 1024, "the bucket is the top ten bits of the product");
    return bucketCounts[(uint64_t(reinterpret_cast<uintptr_t>(x)) * 0x9E3779B97F4A7C15ull) >> 54];
}
void countInBucket(const t_object *x, int delta) {
    std::atomic<uint32_t> &b = bucketOf(x);
    b.store(uint32_t(b.load(std::memory_order_relaxed) + delta), std::memory_order_relaxed);
}

void weakTableRemove(const t_object *x, WeakObject *ref) {
    auto &table = weakTable();
    auto [from, to] = table.equal_range(x);
    for (auto it = from; it != to; ++it) {
        if (it->second != ref) continue;
        table.erase(it);
        weakCount.fetch_sub(1, std::memory_order_relaxed);
        countInBucket(x, -1);
        return;
    }
}

} // namespace

WeakObject::WeakObject(t_object *x) { reset(x); }

WeakObject::~WeakObject() { reset(nullptr); }

void WeakObject::reset(t_object *x) {
    // The first reference installs the forgetting, whatever made it first.
    static const bool installed = (installWeakReferences(), true);
    (void)installed;
    std::lock_guard<std::mutex> g(weakTableMutex);
    if (object_) weakTableRemove(object_, this);
    object_ = x;
    lost_ = false;
    if (x) {
        weakTable().emplace(x, this);
        weakCount.fetch_add(1, std::memory_order_relaxed);
        countInBucket(x, 1);
    }
}

t_object *WeakObject::get() const {
    std::lock_guard<std::mutex> g(weakTableMutex);
    return object_;
}

bool WeakObject::lost() const {
    std::lock_guard<std::mutex> g(weakTableMutex);
    return lost_;
}

void forgetWeakReferencesTo(t_object *x) {
    if (!x || weakCount.load(std::memory_order_relaxed) == 0) return;
    if (bucketOf(x).load(std::memory_order_relaxed) == 0) return;
    std::lock_guard<std::mutex> g(weakTableMutex);
    auto &table = weakTable();
    auto [from, to] = table.equal_range(x);
    for (auto it = from; it != to; ++it) {
        it->second->object_ = nullptr;
        it->second->lost_ = true;
        weakCount.fetch_sub(1, std::memory_order_relaxed);
        countInBucket(x, -1);
    }
    table.erase(x);
}

void installWeakReferences() {
    tessel::object::ObjectServices &svc = tessel::object::objectServices();
    svc.forgetWeakReferences = forgetWeakReferencesTo;
    svc.weakReferenceCount = &weakCount;
}

} // namespace tessel::builtins
