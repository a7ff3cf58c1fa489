// The load-bang queue. A queued object keeps its successor itself; the
// queue reads and writes it only through the object's "getnextloadbang" and
// "setnextloadbang" messages. Main thread only: the head and the dequeue
// flag are plain values.
#include "builtins/loadbang_queue.h"

#include <vector>

#include "box/box_internal.h"
#include "builtins/objects/builtin_class.h"
#include "files/load_services.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;

namespace {

t_object *nextOf(t_object *x);
void setNext(t_object *x, t_object *next);

t_object *head = nullptr;
bool dequeueing = false;
// The rest of each running dequeue's chain (a dequeue may start another):
// an object freed while it waits there is taken out of it too.
std::vector<t_object **> delivering;

// Unlinks x from the chain that starts at *first; true when found.
bool unlinkFrom(t_object **first, t_object *x) {
    t_object *previous = nullptr;
    for (t_object *at = *first; at; previous = at, at = nextOf(at)) {
        if (at != x) continue;
        t_object *next = nextOf(at);
        if (previous) setNext(previous, next);
        else *first = next;
        return true;
    }
    return false;
}

t_object *nextOf(t_object *x) {
    t_object *next = nullptr;
    object_method(x, gensym("getnextloadbang"), &next);
    return next;
}

void setNext(t_object *x, t_object *next) { object_method(x, gensym("setnextloadbang"), next); }

void sendInto(t_object *patcher, int depth) {
    if (depth > 256) return;
    t_atom_long count = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_boxes_toatoms(patcher, &count, &boxes) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < count; ++i) {
        auto *box = static_cast<t_object *>(boxes[i].a_w.w_obj);
        if (!box || !isLiveObject(box)) continue;
        t_jbox *b = tessel::box::asBox(box);
        t_object *holder = b && b->b_object ? b->b_object : box;
        t_atom_long index = 0;
        while (t_object *sub = object_subpatcher(holder, &index, nullptr)) {
            if (sub == patcher || !ispatcher(sub)) continue;
            sendInto(sub, depth + 1);
            object_method(sub, gensym("loadbang"));
        }
    }
    sysmem_freeptr(boxes);
}

} // namespace

void loadbang_queueobject(t_object *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !isLiveObject(x)) return;
    setNext(x, head);
    head = x;
}

void loadbang_dequeue(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_object *chain = head;
    head = nullptr;
    // Reversed in place, so the object queued first comes first.
    t_object *reversed = nullptr;
    while (chain) {
        t_object *next = nextOf(chain);
        setNext(chain, reversed);
        reversed = chain;
        chain = next;
    }
    bool outer = !dequeueing;
    dequeueing = true;
    if (tessel::builtins::debuggingOn()) post("loadbang_dequeue...");
    t_object *rest = reversed;
    delivering.push_back(&rest);
    while (rest) {
        t_object *x = rest;
        // The successor is read first: x may go during its own loadbang.
        rest = nextOf(x);
        object_method(x, gensym("loadbang"));
        if (isLiveObject(x)) object_method(x, gensym("clean"));
    }
    delivering.pop_back();
    if (outer) dequeueing = false;
}

void loadbang_clearqueue(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (dequeueing) return;
    if (tessel::builtins::debuggingOn()) post("loadbang_clearqueue");
    head = nullptr;
}

void loadbang_removefromqueue(t_object *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || unlinkFrom(&head, x)) return;
    for (t_object **rest : delivering)
        if (unlinkFrom(rest, x)) return;
}

void loadbang_sendtopatcher(t_object *patcher) {
    if (!patcher || !ispatcher(patcher)) return;
    sendInto(patcher, 0);
    object_method(patcher, gensym("loadbang"));
}

bool loadbang_isdequeueing(void) { return dequeueing; }

void loadbang_installqueue(void) {
    static const tessel::files::LoadbangQueue queue{loadbang_isdequeueing, loadbang_clearqueue,
                                                    loadbang_sendtopatcher, loadbang_dequeue,
                                                    loadbang_queueobject,   loadbang_removefromqueue};
    tessel::files::installLoadbangQueue(&queue);
}
