// Fifos of symbols: a linked list, most recent first, trimmed to its
// capacity. The list holds symbols, not objects: it is flagged so that
// nothing it drops is ever freed.
#include "tessel/kernel/atom.h"
#include "kernel/main_thread.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/fifo.h"

struct _fifo {
    t_object ob;
    t_linklist *list;
    int32_t capacity;
    int32_t keep; // removed elements are taken out, never freed (the only kind fifo_new makes)
};

namespace {

t_class *fifoClass = nullptr;

void fifo_destroy(t_fifo *x) {
    if (x->list) linklist_chuck(x->list);
    x->list = nullptr;
}

void fifo_initclass() {
    if (fifoClass) return;
    t_class *c = class_new("fifo", reinterpret_cast<method>(fifo_new), reinterpret_cast<method>(fifo_destroy),
                           int32_t(sizeof(t_fifo)), nullptr, ATOMTYPE_LONG, 0);
    if (c && class_register(gensym("nobox"), c) == 0) fifoClass = c;
}

// The oldest element goes while the list is longer than the capacity; the
// last one to go is returned.
t_symbol *trim(t_fifo *x) {
    t_symbol *out = nullptr;
    while (linklist_getsize(x->list) > x->capacity) {
        void *last = nullptr;
        linklist_last(x->list, &last);
        linklist_chuckindex(x->list, linklist_getsize(x->list) - 1);
        out = static_cast<t_symbol *>(last);
    }
    return out;
}

} // namespace

t_fifo *fifo_new(int32_t capacity) {
    TESSEL_ASSERT_MAIN_THREAD();
    fifo_initclass();
    auto *x = fifoClass ? static_cast<t_fifo *>(object_alloc(fifoClass)) : nullptr;
    if (!x) return nullptr;
    x->list = linklist_new();
    if (!x->list) {
        object_free(x);
        return nullptr;
    }
    linklist_flags(x->list, COLLFLAG_DATA);
    x->capacity = capacity < 0 ? 0 : capacity;
    x->keep = 1;
    return x;
}

t_symbol *fifo_push(t_fifo *x, t_symbol *s) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !s) return nullptr;
    linklist_insertindex(x->list, s, 0);
    return trim(x);
}

t_symbol *fifo_touch(t_fifo *x, t_symbol *s) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !s) return nullptr;
    if (linklist_getsize(x->list) > 0 && linklist_getindex(x->list, 0) == s) return nullptr;
    t_atom_long at = linklist_objptr2index(x->list, s);
    if (at >= 0) linklist_chuckindex(x->list, at);
    return fifo_push(x, s);
}

void fifo_putatoms(t_fifo *x, t_atom_long ac, const t_atom *av, int32_t flags) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !av || ac <= 0) return;
    bool forward = (flags & FIFO_FLAG_FORWARD) != 0;
    for (t_atom_long n = 0; n < ac; ++n) {
        const t_atom *a = av + (forward ? n : ac - 1 - n);
        t_symbol *s = atom_getsym(a);
        if (flags & FIFO_FLAG_TOUCH) fifo_touch(x, s);
        else fifo_push(x, s);
    }
}

t_max_err fifo_getatoms(t_fifo *x, t_atom_long *ac, t_atom **av) {
    if (!x || !ac || !av) return -1;
    *ac = 0;
    *av = nullptr;
    t_atom_long n = linklist_getsize(x->list);
    if (n <= 0) return 0;
    auto *out = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n) * sizeof(t_atom)));
    if (!out) return KERNEL_ERR_OUT_OF_MEM;
    for (t_atom_long i = 0; i < n; ++i) atom_setsym(out + i, static_cast<t_symbol *>(linklist_getindex(x->list, i)));
    *ac = n;
    *av = out;
    return 0;
}
