// The obex entries and symbol bindings that say where an object lives
// (object/patcher_place.h), each checked for life before it is handed out.
#include "object/patcher_place.h"

#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/obex.h"

namespace tessel::object {

namespace {

t_object *liveOrNull(void *p) { return isLiveObject(p) ? static_cast<t_object *>(p) : nullptr; }

t_object *obexEntry(const void *x, t_symbol *key) {
    void *v = nullptr;
    if (!isLiveObject(x) || object_obex_lookup(const_cast<void *>(x), key, &v) != KERNEL_ERR_NONE) return nullptr;
    return liveOrNull(v);
}

// Interned once: a box asks for its patcher on many of its messages.
t_symbol *symbolP() {
    static t_symbol *const s = gensym("#P");
    return s;
}
t_symbol *symbolB() {
    static t_symbol *const s = gensym("#B");
    return s;
}

} // namespace

t_object *obexPatcher(const void *x) { return obexEntry(x, symbolP()); }
t_object *obexBox(const void *x) { return obexEntry(x, symbolB()); }
t_object *patcherBeingBuilt() { return liveOrNull(symbolP()->s_thing); }
t_object *boxBeingMade() { return liveOrNull(symbolB()->s_thing); }

} // namespace tessel::object
