// The per-module registry of named data. Records are never removed, so a
// pointer handed out stays valid; lookups and stores take one lock.
#include "graphics/resource_registry.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tessel::graphics {

namespace {
std::mutex registryMutex;
using Key = std::pair<const void *, std::string>;
std::map<Key, std::unique_ptr<std::vector<unsigned char>>> &registry() {
    static auto *table = new std::map<Key, std::unique_ptr<std::vector<unsigned char>>>; // kept for the whole run
    return *table;
}
} // namespace

void moduleResourceAdd(const void *module, const std::string &name, const void *data, size_t size) {
    auto bytes = static_cast<const unsigned char *>(data);
    auto copy = std::make_unique<std::vector<unsigned char>>(bytes, bytes + (data ? size : 0));
    std::lock_guard<std::mutex> g(registryMutex);
    auto &slot = registry()[Key(module, name)];
    // A replaced record stays allocated: a caller may still hold its data.
    if (slot) (void)slot.release();
    slot = std::move(copy);
}

bool moduleResourceFind(const void *module, const char *name, const void **data, size_t *size) {
    if (!module || !name) return false;
    std::lock_guard<std::mutex> g(registryMutex);
    auto it = registry().find(Key(module, name));
    if (it == registry().end()) return false;
    if (data) *data = it->second->data();
    if (size) *size = it->second->size();
    return true;
}

} // namespace tessel::graphics
