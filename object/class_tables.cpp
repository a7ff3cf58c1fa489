// Keyed tables of the class model: the class namespaces and the class
// extras. Interim maps under one lock; lookups here are off the delivery
// path (class lookup by name happens when objects are made).
#include "object/class_tables.h"

#include <strings.h>

#include <mutex>
#include <unordered_map>

#include "kernel/memory.h"
#include "object/liveness.h"
#include "tessel/object/object.h"

namespace tessel::object {

namespace {

struct Extra {
    void *value;
    int32_t flags;
};

struct Tables {
    std::mutex lock;
    bool ready = false;
    std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, t_class *>> namespaces;
    std::unordered_map<t_class *, std::unordered_map<t_symbol *, Extra>> extras;
};

Tables &tables() {
    static auto *t = new Tables;
    return *t;
}

bool owned(int32_t flags) { return !(flags & (COLLFLAG_REF | COLLFLAG_DATA)); }

// Frees an owned value; called without the lock, since an object's free
// function may come back into the class model.
void release(const Extra &e) {
    if (!e.value || !owned(e.flags)) return;
    if (e.flags & COLLFLAG_MEMORY) sysmem_freeptr(e.value);
    else if (isLiveObject(e.value)) freeobject(static_cast<t_object *>(e.value));
}

} // namespace

bool classNamespacesInit() {
    std::lock_guard<std::mutex> g(tables().lock);
    tables().ready = true;
    return true;
}

bool classNamespacesReady() {
    std::lock_guard<std::mutex> g(tables().lock);
    return tables().ready;
}

t_class *namespaceLookup(t_symbol *ns, t_symbol *name) {
    std::lock_guard<std::mutex> g(tables().lock);
    auto n = tables().namespaces.find(ns);
    if (n == tables().namespaces.end()) return nullptr;
    auto it = n->second.find(name);
    return it == n->second.end() ? nullptr : it->second;
}

t_class *namespaceLookupCaseFree(t_symbol *ns, const char *name) {
    std::lock_guard<std::mutex> g(tables().lock);
    auto n = tables().namespaces.find(ns);
    if (n == tables().namespaces.end()) return nullptr;
    for (auto &[key, c] : n->second)
        if (c && strcasecmp(key->s_name, name) == 0) return c;
    return nullptr;
}

t_max_err namespaceStore(t_symbol *ns, t_symbol *name, t_class *c) {
    std::lock_guard<std::mutex> g(tables().lock);
    auto &table = tables().namespaces[ns];
    auto it = table.find(name);
    if (it != table.end() && it->second) return KERNEL_ERR_DUPLICATE;
    table[name] = c;
    return KERNEL_ERR_NONE;
}

bool namespaceEnsure(t_symbol *ns) {
    std::lock_guard<std::mutex> g(tables().lock);
    tables().namespaces[ns];
    return true;
}

std::vector<t_class *> namespaceClasses(t_symbol *ns) {
    std::lock_guard<std::mutex> g(tables().lock);
    std::vector<t_class *> out;
    auto n = tables().namespaces.find(ns);
    if (n != tables().namespaces.end())
        for (auto &[key, c] : n->second)
            if (c) out.push_back(c);
    return out;
}

t_max_err classExtraStore(t_class *c, t_symbol *key, void *value, int32_t flags) {
    if (!c || !key) return KERNEL_ERR_INVALID_PTR;
    Extra old{nullptr, COLLFLAG_DATA};
    {
        std::lock_guard<std::mutex> g(tables().lock);
        auto &m = tables().extras[c];
        auto it = m.find(key);
        if (it != m.end()) {
            old = it->second;
            if (old.value == value) old.value = nullptr; // storing the same value again frees nothing
        }
        m[key] = Extra{value, flags};
    }
    release(old);
    return KERNEL_ERR_NONE;
}

bool classExtraFind(t_class *c, t_symbol *key, void **value) {
    std::lock_guard<std::mutex> g(tables().lock);
    auto m = tables().extras.find(c);
    if (m == tables().extras.end()) return false;
    auto it = m->second.find(key);
    if (it == m->second.end()) return false;
    if (value) *value = it->second.value;
    return true;
}

t_max_err classExtraRemove(t_class *c, t_symbol *key, bool chuck) {
    Extra old{nullptr, COLLFLAG_DATA};
    {
        std::lock_guard<std::mutex> g(tables().lock);
        auto m = tables().extras.find(c);
        if (m == tables().extras.end()) return KERNEL_ERR_GENERIC;
        auto it = m->second.find(key);
        if (it == m->second.end()) return KERNEL_ERR_GENERIC;
        old = it->second;
        m->second.erase(it);
    }
    if (!chuck) release(old);
    return KERNEL_ERR_NONE;
}

void classExtrasReadonly(t_class *) {}

void classExtrasFree(t_class *c) {
    std::unordered_map<t_symbol *, Extra> gone;
    {
        std::lock_guard<std::mutex> g(tables().lock);
        auto m = tables().extras.find(c);
        if (m == tables().extras.end()) return;
        gone.swap(m->second);
        tables().extras.erase(m);
    }
    for (auto &[key, e] : gone) release(e);
}

} // namespace tessel::object
