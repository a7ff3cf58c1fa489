// The message stack: one stack object per thread that asks for it, kept in
// a table keyed by thread id, with its node and statistics classes. The
// message tracer (kernel/tracer.cpp) records the deliveries of trace mode on
// them; outside trace mode every stack stays empty.
//
// Each stack is reachable through "__MSG_STACK_CURRENT__" and registered in
// the namespace "stack" under a unique name; a node shows what it records as
// read-only labelled attributes ("classsym", "messagesym", "arguments",
// "patchersym", "breakpoint", "senderclasssym") computed by their getters.
#include "kernel/message_stack.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "object/attribute.h"
#include "object/liveness.h"
#include "object/patcher_place.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/registry.h"
#include "tessel/object/object.h"

namespace tessel::kernel {

const char *const kTraceMessages[7] = {"traceenable", "tracedisable", "tracestep", "tracecontinue",
                                       "traceabort",  "tracepause",   "traceautostep"};

void *traceMessage(t_object *, ...) { return nullptr; }

namespace {

// msg_stack_current may be the first call on several threads at once. One of them runs setup and
// the others wait, so the classes and the table are complete before use.
std::once_flag setupOnce;
t_class *stackClass = nullptr;
t_class *nodeClass = nullptr;
t_class *statsClass = nullptr;
t_hashtab *stacks = nullptr;

// --- msg_stack ---

void stackFree(MsgStack *x) {
    // The statistics list may already have been freed elsewhere, so it is freed only if it is
    // still a live object.
    if (x->finishedStats && tessel::object::isLiveObject(x->finishedStats))
        freeobject(reinterpret_cast<t_object *>(x->finishedStats));
    x->finishedStats = nullptr;
    if (x->lock) critical_free(x->lock);
    x->lock = nullptr;
}

void *stackBase(MsgStack *x) { return x->bottom; }
void *stackTop(MsgStack *x) { return x->top; }
// The new client count travels in the pointer-sized return value and must not be dereferenced. The
// first call on a count of 0 returns 1, and removing that client returns 0, which reads as null.
void *stackAddClient(MsgStack *x) { return reinterpret_cast<void *>(intptr_t(++x->clients)); }
void *stackRemoveClient(MsgStack *x) { return reinterpret_cast<void *>(intptr_t(--x->clients)); }

// --- msg_stack_node ---

void nodeFree(MsgStackNode *) {}

// Counts from this node up to the newest, so only the bottom node gives the depth of the whole
// stack.
void *nodeSize(MsgStackNode *x) {
    intptr_t n = 0;
    for (MsgStackNode *p = x; p; p = p->newer) ++n;
    return reinterpret_cast<void *>(n);
}

// Index 0 is the node itself and higher indexes are newer nodes. From the bottom of a stack of
// three, 2 gives the top and 3 gives null, as does a negative index.
void *nodeIndex(MsgStackNode *x, t_atom_long n) {
    MsgStackNode *p = x;
    for (; p && n > 0; --n) p = p->newer;
    return n < 0 ? nullptr : p;
}

void *nodeSource(MsgStackNode *x) { return x->source; }
void *nodeDestination(MsgStackNode *x) { return x->destination; }

// The node's attributes: read-only views of what it records.
t_symbol *noneSymbol() { return gensym("<none>"); }

// A node holds bare pointers to its sender and receiver, which may be freed while it exists. The
// liveness test comes before the object is asked for its class.
t_symbol *classNameOf(t_object *x) {
    t_symbol *name = x && tessel::object::isLiveObject(x) ? object_classname(x) : nullptr;
    return name ? name : noneSymbol();
}

// Shared ending of the single-valued getters: attrGetterOut settles the output array, and the
// value is written only if it reports success and at least one slot.
t_max_err oneAtom(const t_atom &value, t_atom_long *ac, t_atom **av) {
    t_atom_long n = 0;
    t_max_err err = tessel::object::attrGetterOut(1, ac, av, &n);
    if (err == KERNEL_ERR_NONE && n > 0) **av = value;
    return err;
}

t_max_err oneSymbol(t_symbol *s, t_atom_long *ac, t_atom **av) {
    t_atom a;
    atom_setsym(&a, s);
    return oneAtom(a, ac, av);
}

t_max_err getClassSym(MsgStackNode *x, t_object *, t_atom_long *ac, t_atom **av) {
    return oneSymbol(classNameOf(x->destination), ac, av);
}

t_max_err getMessageSym(MsgStackNode *x, t_object *, t_atom_long *ac, t_atom **av) {
    return oneSymbol(x->selector ? x->selector : gensym(""), ac, av);
}

t_max_err getArguments(MsgStackNode *x, t_object *, t_atom_long *ac, t_atom **av) {
    // The count is bounded to the node's fixed array again, so the loop below cannot read outside
    // argv.
    t_atom_long have = x->argc < 0 ? 0 : std::min<t_atom_long>(x->argc, kMsgStackMaxAtoms), n = 0;
    t_max_err err = tessel::object::attrGetterOut(have, ac, av, &n);
    // The loop runs to the count attrGetterOut reported, not to the count asked for.
    for (t_atom_long i = 0; err == KERNEL_ERR_NONE && i < n; ++i) (*av)[i] = x->argv[i];
    return err;
}

t_max_err getPatcherSym(MsgStackNode *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_symbol *name = nullptr;
    if (t_object *patcher = tessel::object::obexPatcher(x->destination))
        name = object_attr_getsym(patcher, gensym("name"));
    return oneSymbol(name && name->s_name && *name->s_name ? name : noneSymbol(), ac, av);
}

t_max_err getBreakpoint(MsgStackNode *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom a;
    // Watchpoint 0 stands for no watchpoint and shows as an empty symbol; any other number shows
    // as an integer.
    if (x->watchpoint) atom_setlong(&a, x->watchpoint);
    else atom_setsym(&a, gensym(""));
    return oneAtom(a, ac, av);
}

t_max_err getSenderClassSym(MsgStackNode *x, t_object *, t_atom_long *ac, t_atom **av) {
    return oneSymbol(classNameOf(x->source), ac, av);
}

// What a node records is never changed through its attributes.
t_max_err refuseSet(MsgStackNode *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

// Builds the attributes from one table, so adding a view takes a getter and a row. Writing is
// barred twice, by the no-set flags and by a setter that returns an error.
void addNodeAttributes(t_class *c) {
    struct ReadOnly {
        const char *name, *type, *label;
        t_max_err (*get)(MsgStackNode *, t_object *, t_atom_long *, t_atom **);
    };
    const ReadOnly attrs[] = {
        {"classsym", "symbol", "Target Class", getClassSym},
        {"messagesym", "symbol", "Message Name", getMessageSym},
        {"arguments", "atom", "Message Arguments", getArguments},
        {"patchersym", "symbol", "Patcher Name", getPatcherSym},
        {"breakpoint", "atom", "Watchpoint Number", getBreakpoint},
        {"senderclasssym", "symbol", "Sender Class", getSenderClassSym},
    };
    for (const ReadOnly &a : attrs) {
        t_object *attr = attribute_new(a.name, gensym(a.type), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET,
                                       reinterpret_cast<method>(a.get), reinterpret_cast<method>(refuseSet));
        // An attribute that cannot be made or added is skipped without a label, and the rest are
        // still added.
        if (!attr || class_addattr(c, attr) != KERNEL_ERR_NONE) continue;
        // The label is parsed as text, so the quotes keep a name with a space, such as "Target
        // Class", together as one value.
        std::string label = std::string("\"") + a.label + "\"";
        class_attr_addattr_parse(c, a.name, "label", gensym("symbol"), 0, label.c_str());
    }
}

// --- msg_stack_stats ---

void statsFree(MsgStackStats *x) {
    // The children follow the same rule as the stack's finishedStats: freed only while still live,
    // then cleared.
    if (x->children && tessel::object::isLiveObject(x->children))
        freeobject(reinterpret_cast<t_object *>(x->children));
    x->children = nullptr;
}

// Runs once, under setupOnce. A class that cannot be made leaves its pointer null, and the code
// that allocates from it checks for that. Methods marked ATOMTYPE_CANT take raw C arguments and
// cannot be reached by a typed message.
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
        // The attributes are added before the class is registered, so the class is complete once
        // it can be found by name.
        addNodeAttributes(nodeClass);
        class_register(nobox, nodeClass);
    }
    statsClass = class_new("msg_stack_stats", nullptr, reinterpret_cast<method>(statsFree),
                           int32_t(sizeof(MsgStackStats)), nullptr, 0);
    if (statsClass) class_register(nobox, statsClass);
    stacks = hashtab_new(0);
    // The symbol holds the function, not a stack. Code that finds it must cast it and call it, and
    // then gets the stack of the thread it calls from.
    gensym("__MSG_STACK_CURRENT__")->s_thing = reinterpret_cast<void *>(msg_stack_current);
}

// Thread ids as integer keys of the table, never the null key.
t_symbol *keyOf(t_systhread id) { return reinterpret_cast<t_symbol *>(uintptr_t(id) | (uintptr_t(1) << 40)); }

// Allocates a stack with its own lock and an empty statistics list, both of which stackFree
// releases. It is not yet in the table; msg_stack_current stores it.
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

// Finds or makes the calling thread's stack. The table keeps the pointer for later calls, so the
// caller must not free what it gets. Null means that the table or the stack could not be made.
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
        // A stack that is not in the table would never be found again, so it is freed at once,
        // before it is registered under any name.
        freeobject(&x->ob);
        return nullptr;
    }
    // Others find the stacks by name too; a unique name never clashes.
    object_register(gensym("stack"), symbol_unique(), &x->ob);
    return &x->ob;
}

namespace tessel::kernel {

// Adds a node on top and returns it for the matching msgStackPop. The arguments are copied, so the
// caller's array may change or go afterwards, and those beyond kMsgStackMaxAtoms are cut off. Null
// means that nothing was pushed, and msgStackPop accepts that null.
MsgStackNode *msgStackPush(t_object *stack, t_symbol *s, int16_t argc, const t_atom *argv, t_object *source,
                           t_object *destination, int32_t outletIndex, int32_t watchpoint) {
    auto *x = reinterpret_cast<MsgStack *>(stack);
    auto *n = x && nodeClass ? static_cast<MsgStackNode *>(object_alloc(nodeClass)) : nullptr;
    if (!n) return nullptr;
    n->selector = s;
    n->argc = int16_t(std::clamp<int>(argc, 0, kMsgStackMaxAtoms));
    // A count without an array is recorded as no arguments, so argc never promises atoms that were
    // not copied.
    if (n->argc > 0 && argv) std::copy(argv, argv + n->argc, n->argv);
    else n->argc = 0;
    n->source = source;
    n->destination = destination;
    n->outletIndex = outletIndex;
    n->watchpoint = watchpoint;
    // The node is filled before the lock is taken, so a reader that holds the lock never meets a
    // half-filled one.
    critical_enter(x->lock);
    n->older = x->top;
    n->newer = nullptr;
    // The first node becomes both bottom and top; later ones move only the top.
    if (x->top) x->top->newer = n;
    else x->bottom = n;
    x->top = n;
    critical_exit(x->lock);
    return n;
}

// Unlinks a node from any position, not only the top. With A, B and C stacked, popping B joins A
// to C, while popping A makes B the bottom. The node must belong to this stack, because a missing
// neighbour moves this stack's own bottom or top.
void msgStackPop(t_object *stack, MsgStackNode *node) {
    auto *x = reinterpret_cast<MsgStack *>(stack);
    if (!x || !node) return;
    critical_enter(x->lock);
    if (node->older) node->older->newer = node->newer;
    else x->bottom = node->newer;
    if (node->newer) node->newer->older = node->older;
    else x->top = node->older;
    critical_exit(x->lock);
    // Once unlinked, the node can no longer be reached by walking the stack, so it is freed
    // outside the lock.
    freeobject(&node->ob);
}

bool msgStackEmpty(t_object *stack) {
    auto *x = reinterpret_cast<MsgStack *>(stack);
    if (!x) return true;
    critical_enter(x->lock);
    // Push and pop keep bottom and top both null or both set, so testing one of them is enough.
    bool empty = !x->bottom;
    critical_exit(x->lock);
    return empty;
}

} // namespace tessel::kernel

// Tells whether an object takes part in the deliveries recorded for the calling thread; other
// threads' stacks are not searched. Pointers are only compared, so obj itself is never read.
t_atom_long msg_stack_contains(t_object *obj) {
    auto *x = reinterpret_cast<MsgStack *>(msg_stack_current());
    if (!x || !obj) return 0;
    critical_enter(x->lock);
    // Only the bottom node's source is tested. When A sends to B and B sends to C, A is found here
    // and B and C are found as destinations, since each later sender was an earlier receiver.
    bool found = x->bottom && x->bottom->source == obj;
    for (MsgStackNode *n = x->bottom; n && !found; n = n->newer) found = n->destination == obj;
    critical_exit(x->lock);
    return found ? 1 : 0;
}
