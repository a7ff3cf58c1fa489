// Class records, their message lists and the class namespaces.
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "kernel/memory.h"
#include "object/class_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::object;

namespace {

// Namespace symbol -> (class name -> class). Lookups and stores hold the lock.
std::mutex namespacesMutex;
std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, t_class *>> &namespaces() {
    static auto *m = new std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, t_class *>>;
    return *m;
}

t_symbol *resolveNamespace(t_symbol *ns) { return ns ? ns : gensym("nobox"); }

t_max_err namespaceInsert(t_symbol *ns, t_class *c) {
    std::lock_guard<std::mutex> g(namespacesMutex);
    auto &table = namespaces()[ns];
    auto it = table.find(c->name);
    if (it != table.end() && it->second) return KERNEL_ERR_DUPLICATE;
    table[c->name] = c;
    return KERNEL_ERR_NONE;
}

} // namespace

t_class *class_new(const char *name, method mnew, method mfree, int32_t size, method mmenu, int16_t type, ...) {
    auto *c = reinterpret_cast<t_class *>(sysmem_newptrclear(sizeof(t_class)));
    if (!c) return nullptr;
    c->name = gensym(name);
    c->free_method = mfree;
    c->instance_size = size;
    c->menu_method = mmenu;
    c->file_name = c->name;

    c->constructor = reinterpret_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
    if (c->constructor) {
        c->constructor->m_sym = c->name;
        c->constructor->m_fun = mnew;
        va_list ap;
        va_start(ap, type);
        int code = type;
        for (int i = 0; i < 6 && code != 0; ++i) {
            c->constructor->m_type[i] = int8_t(code);
            if (code == ATOMTYPE_GIMME || code == ATOMTYPE_CANT || code == ATOMTYPE_GIMMEBACK) break;
            code = va_arg(ap, int);
        }
        va_end(ap);
    }

    c->messages = reinterpret_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist) * 3));
    if (!c->messages) {
        post_bug("class_new: could not allocate messlist handle");
        sysmem_freeptr(c->constructor);
        sysmem_freeptr(c);
        return nullptr;
    }
    c->messages[0].m_sym = reinterpret_cast<t_symbol *>(c);
    std::memcpy(c->messages[0].m_type, &kObexMarker, sizeof kObexMarker);
    c->messages[1].m_sym = gensym("classname");
    c->messages[1].m_fun = reinterpret_cast<method>(object_classname);
    c->messages[1].m_type[0] = ATOMTYPE_CANT;
    c->message_count = 3;
    return c;
}

t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    t_symbol *sel = gensym(name);
    int8_t types[8] = {0};
    va_list ap;
    va_start(ap, name);
    for (int i = 0;; ++i) {
        int code = va_arg(ap, int);
        if (code == 0) break;
        if (i == 7) {
            post_bug("class_addmethod: too many args!");
            break;
        }
        types[i] = int8_t(code);
    }
    va_end(ap);
    types[7] = 0;

    // A second method with the same selector replaces the entry in place.
    for (t_messlist *e = c->messages + 1; e->m_sym; ++e) {
        if (e->m_sym == sel) {
            e->m_fun = m;
            std::memcpy(e->m_type, types, sizeof types);
            return KERNEL_ERR_NONE;
        }
    }
    auto *grown = reinterpret_cast<t_messlist *>(
        sysmem_resizeptrclear(c->messages, sizeof(t_messlist) * uint64_t(c->message_count + 1)));
    if (!grown) return KERNEL_ERR_OUT_OF_MEM;
    c->messages = grown;
    t_messlist *slot = &c->messages[c->message_count - 1]; // the old terminator
    slot->m_sym = sel;
    slot->m_fun = m;
    std::memcpy(slot->m_type, types, sizeof types);
    c->messages[c->message_count] = t_messlist{};
    ++c->message_count;
    return KERNEL_ERR_NONE;
}

t_max_err class_addattr(t_class *c, t_object *attr) {
    if (!c || !attr) return KERNEL_ERR_INVALID_PTR;
    return KERNEL_ERR_GENERIC; // attributes arrive with the attribute layer
}

t_max_err class_register(t_symbol *ns, t_class *c) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    if (!objectSystemReady()) return KERNEL_ERR_GENERIC;
    ns = resolveNamespace(ns);
    if (ns == gensym("box")) c->flags |= CLASS_FLAG_BOX;
    return namespaceInsert(ns, c);
}

t_max_err class_free(t_class *c) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    sysmem_freeptr(c->messages);
    sysmem_freeptr(c->constructor);
    sysmem_freeptr(c);
    return KERNEL_ERR_NONE;
}

t_class *class_getifloaded(t_symbol *ns, t_symbol *name) {
    if (!name) return nullptr;
    std::lock_guard<std::mutex> g(namespacesMutex);
    auto nit = namespaces().find(resolveNamespace(ns));
    if (nit == namespaces().end()) return nullptr;
    auto it = nit->second.find(name);
    return it == nit->second.end() ? nullptr : it->second;
}

t_class *class_findbyname(t_symbol *ns, t_symbol *name) { return class_getifloaded(ns, name); }

t_symbol *class_nameget(t_class *c) { return c ? c->name : nullptr; }
int32_t class_is_box(t_class *c) { return c && (c->flags & CLASS_FLAG_BOX) ? 1 : 0; }
int32_t class_is_ui(t_class *c) { return c && (c->flags & CLASS_FLAG_UIOBJECT) ? 1 : 0; }

t_messlist *class_messlist_lookup(t_class *c, t_symbol *s) {
    if (!c || !c->messages) return nullptr;
    for (t_messlist *e = c->messages + 1; e->m_sym; ++e)
        if (e->m_sym == s) return e;
    return nullptr;
}

namespace {
t_messlist freeEntry = {nullptr, reinterpret_cast<method>(object_free), {ATOMTYPE_CANT}};
t_messlist nonMethodEntry = {nullptr, reinterpret_cast<method>(method_false), {ATOMTYPE_CANT}};
} // namespace

t_messlist *class_mess(t_class *c, t_symbol *s) {
    if (!freeEntry.m_sym) {
        freeEntry.m_sym = gensym("free");
        nonMethodEntry.m_sym = gensym("nonmethod");
    }
    if (s == freeEntry.m_sym) return &freeEntry;
    if (!c || !c->messages) return &nonMethodEntry;
    return class_messlist_lookup(c, s);
}

method class_method(t_class *c, t_symbol *s) {
    if (!c) return reinterpret_cast<method>(method_false);
    if (s == gensym("free")) return reinterpret_cast<method>(object_free);
    t_messlist *e = class_messlist_lookup(c, s);
    return e ? e->m_fun : reinterpret_cast<method>(method_false);
}

void class_obexoffset_set(t_class *c, int32_t offset) {
    if (c) c->obex_offset = offset;
}

int32_t class_obexoffset_get(t_class *c) { return c ? c->obex_offset : 0; }
