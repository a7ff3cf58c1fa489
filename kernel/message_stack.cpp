// The message stack: one stack object per thread that asks for it, kept in
// a table keyed by thread id, with its node and statistics classes. Nothing
// in this runtime records messages on them, so every stack stays empty.
#include "kernel/message_stack.h"

#include <mutex>

#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::kernel {

const char *const kTraceMessages[7] = {"traceenable", "tracedisable", "tracestep", "tracecontinue",
                                       "traceabort",  "tracepause",   "traceautostep"};

void *traceMessage(t_object *, ...) { return nullptr; }

namespace {

std::once_flag setupOnce;
t_class *stackClass = nullptr;
t_class *nodeClass = nullptr;
t_class *statsClass = nullptr;
t_hashtab *stacks = nullptr;

// --- msg_stack ---

void stackFree(MsgStack *x) {
    if (x->finishedStats && tessel::object::isLiveObject(x->finishedStats))
        freeobject(reinterpret_cast<t_object *>(x->finishedStats));
    x->finishedStats = nullptr;
    if (x->lock) critical_free(x->lock);
    x->lock = nullptr;
}

void *stackBase(MsgStack *x) { return x->bottom; }
void *stackTop(MsgStack *x) { return x->top; }
void *stackAddClient(MsgStack *x) { return reinterpret_cast<void *>(intptr_t(++x->clients)); }
void *stackRemoveClient(MsgStack *x) { return reinterpret_cast<void *>(intptr_t(--x->clients)); }

// --- msg_stack_node ---

void nodeFree(MsgStackNode *) {}

void *nodeSize(MsgStackNode *x) {
    intptr_t n = 0;
    for (MsgStackNode *p = x; p; p = p->newer) ++n;
    return reinterpret_cast<void *>(n);
}

void *nodeIndex(MsgStackNode *x, t_atom_long n) {
    MsgStackNode *p = x;
    for (; p && n > 0; --n) p = p->newer;
    return n < 0 ? nullptr : p;
}

void *nodeSource(MsgStackNode *x) { return x->source; }
void *nodeDestination(MsgStackNode *x) { return x->destination; }

// --- msg_stack_stats ---

void statsFree(MsgStackStats *x) {
    if (x->children && tessel::object::isLiveObject(x->children))
        freeobject(reinterpret_cast<t_object *>(x->children));
    x->children = nullptr;
}

void setup() {
    t_symbol *nobox = gensym("nobox");
    stackClass = class_new("msg_stack", nullptr, reinterpret_cast<method>(stackFree), int32_t(sizeof(MsgStack)),
                           nullptr, 0);
    if (stackClass) {
        class_addmethod(stackClass, reinterpret_cast<method>(stackBase), "getstackbase", ATOMTYPE_CANT, 0);
        class_addmethod(stackClass, reinterpret_cast<method>(stackTop), "getstacktop", ATOMTYPE_CANT, 0);
        class_addmethod(stackClass, reinterpret_cast<method>(stackAddClient), "addclient", ATOMTYPE_CANT, 0);
        class_addmethod(stackClass, reinterpret_cast<method>(stackRemoveClient), "removeclient", ATOMTYPE_CANT, 0);
        class_register(nobox, stackClass);
    }
    nodeClass = class_new("msg_stack_node", nullptr, reinterpret_cast<method>(nodeFree),
                          int32_t(sizeof(MsgStackNode)), nullptr, 0);
    if (nodeClass) {
        class_addmethod(nodeClass, reinterpret_cast<method>(nodeSize), "getsize", ATOMTYPE_CANT, 0);
        class_addmethod(nodeClass, reinterpret_cast<method>(nodeIndex), "getindex", ATOMTYPE_CANT, 0);
        class_addmethod(nodeClass, reinterpret_cast<method>(nodeSource), "getsrc", ATOMTYPE_CANT, 0);
        class_addmethod(nodeClass, reinterpret_cast<method>(nodeDestination), "getdst", ATOMTYPE_CANT, 0);
        class_register(nobox, nodeClass);
    }
    statsClass = class_new("msg_stack_stats", nullptr, reinterpret_cast<method>(statsFree),
                           int32_t(sizeof(MsgStackStats)), nullptr, 0);
    if (statsClass) class_register(nobox, statsClass);
    stacks = hashtab_new(0);
    gensym("__MSG_STACK_CURRENT__")->s_thing = reinterpret_cast<void *>(msg_stack_current);
}

// Thread ids as integer keys of the table, never the null key.
t_symbol *keyOf(t_systhread id) { return reinterpret_cast<t_symbol *>(uintptr_t(id) | (uintptr_t(1) << 40)); }

MsgStack *makeStack(t_systhread id) {
    auto *x = stackClass ? static_cast<MsgStack *>(object_alloc(stackClass)) : nullptr;
    if (!x) return nullptr;
    x->threadId = id;
    critical_new(&x->lock);
    x->finishedStats = linklist_new();
    return x;
}

} // namespace

} // namespace tessel::kernel

using namespace tessel::kernel;

void msg_stack_setup(void) { std::call_once(setupOnce, setup); }

t_object *msg_stack_current(void) {
    msg_stack_setup();
    if (!stacks) return nullptr;
    t_systhread id = systhread_self();
    t_object *found = nullptr;
    // Only the calling thread makes the stack under its own key, so the
    // lookup and the store need not be one step.
    if (hashtab_lookup(stacks, keyOf(id), &found) == KERNEL_ERR_NONE && found) return found;
    MsgStack *x = makeStack(id);
    if (!x) return nullptr;
    if (hashtab_store(stacks, keyOf(id), &x->ob) != KERNEL_ERR_NONE) {
        freeobject(&x->ob);
        return nullptr;
    }
    return &x->ob;
}

t_atom_long msg_stack_contains(t_object *obj) {
    auto *x = reinterpret_cast<MsgStack *>(msg_stack_current());
    if (!x || !obj) return 0;
    critical_enter(x->lock);
    bool found = x->bottom && x->bottom->source == obj;
    for (MsgStackNode *n = x->bottom; n && !found; n = n->newer) found = n->destination == obj;
    critical_exit(x->lock);
    return found ? 1 : 0;
}
