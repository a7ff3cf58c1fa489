// Per-object methods: method objects kept in an object's obex ("methods"),
// which dispatch consults before the class once the class carries the
// per-object-methods flag. The flag is never cleared.
#include "tessel/object/object_methods.h"

#include <atomic>
#include <cstdarg>

#include "kernel/connection.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/method_object.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using namespace tessel::object;

namespace {

t_symbol *sMethods() {
    static t_symbol *const s = gensym("methods");
    return s;
}

t_hashtab *ownMethods(void *x) {
    void *t = nullptr;
    object_obex_lookup(x, sMethods(), &t);
    return t && isLiveObject(t) ? static_cast<t_hashtab *>(t) : nullptr;
}

t_max_err removeMethod(void *x, t_symbol *s, bool freeIt) {
    if (!x || !s) return KERNEL_ERR_INVALID_PTR;
    t_hashtab *t = ownMethods(x);
    if (!t) return KERNEL_ERR_GENERIC;
    if (freeIt) hashtab_delete(t, s);
    else hashtab_chuckkey(t, s);
    return KERNEL_ERR_NONE;
}

} // namespace

t_max_err object_addmethod(void *obj, method m, const char *name, ...) {
    auto *x = static_cast<t_object *>(obj);
    if (!x || !isLiveObject(x)) return KERNEL_ERR_INVALID_PTR;
    t_messlist entry{gensym(name ? name : ""), m, {}};
    va_list ap;
    va_start(ap, name);
    collectTypes(ap, entry.m_type, 7);
    va_end(ap);
    // Other threads read the flags while they dispatch to the class's
    // objects; the flag only ever goes on.
    uint32_t was =
        std::atomic_ref<uint32_t>(classOf(x)->flags).fetch_or(CLASS_FLAG_OBJECT_METHODS, std::memory_order_release);
    // Connections made before cached the class's entries for their sends.
    if (!(was & CLASS_FLAG_OBJECT_METHODS)) tessel::kernel::connectionsForgetEntriesOf(classOf(x));
    t_object *mo = methodObjectFromEntry(entry);
    if (!mo) return KERNEL_ERR_GENERIC;
    void *sticky = nullptr;
    object_obex_lookup(x, gensym("sticky_method"), &sticky);
    if (sticky && isLiveObject(sticky)) object_attrhash_apply(mo, static_cast<t_hashtab *>(sticky));
    if (object_sticky(x, sMethods(), entry.m_sym, mo) != KERNEL_ERR_NONE) {
        freeobject(mo);
        return KERNEL_ERR_GENERIC;
    }
    return KERNEL_ERR_NONE;
}

t_max_err object_deletemethod(void *x, t_symbol *s) { return removeMethod(x, s, true); }
t_max_err object_chuckmethod(void *x, t_symbol *s) { return removeMethod(x, s, false); }
