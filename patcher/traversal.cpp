// Walks over trees of patchers: every patcher reachable from the windows,
// the patchers inside a patcher's boxes (pre- or post-order, skipping what
// a caller asks), the subpatchers of an object, and the small queries and
// patcher messages built on them.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "box/box_internal.h"
#include "kernel/prefetch.h"
#include "kernel/symbol.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "patcher/traversal.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;
using tessel::object::isLiveObject;

namespace tessel::patcher {

namespace {

// A pointer that asBox rejects is returned as it is, so a list entry that already is the held
// object still gets walked. A real box that holds nothing gives null, which traverseBoxes skips.
t_object *innerOf(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return box;
    return b->b_object;
}

// Tests and marks in one step: the first call for a patcher stores it and answers false, each
// later call answers true. The pointer itself is the key, cast to the symbol type the table takes.
// Without a table nothing counts as seen, so a patcher reached by two paths is handled twice.
bool seen(t_hashtab *visited, t_object *p) {
    if (!visited) return false;
    t_object *v = nullptr;
    if (hashtab_lookup(visited, reinterpret_cast<t_symbol *>(p), &v) == KERNEL_ERR_NONE) return true;
    hashtab_storeflags(visited, reinterpret_cast<t_symbol *>(p), p, COLLFLAG_REF);
    return false;
}

using Callback = t_atom_long (*)(t_object *, void *);

} // namespace

// Handles what lies below p, not p itself; callers that want p included call the function on it
// first. A non-zero answer climbs out through all levels of the recursion and becomes the result.
t_atom_long traverseBoxes(t_jpatcher *p, const TraversalRecord &r) {
    for (t_object *box : boxesOf(p)) {
        t_object *inner = innerOf(box);
        if (!inner) continue;
        t_atom_long index = 0;
        // object_subpatcher advances the index itself, so every continue below moves on to the
        // next subpatcher, and a null answer ends the loop.
        while (t_object *sub = object_subpatcher(inner, &index, r.data)) {
            t_jpatcher *sp = asPatcher(sub);
            // Leaves out the whole subtree, not just this patcher. It comes before the visited
            // test, so a patcher skipped here isn't marked.
            if ((r.flags & kTraverseSkipFiles) && sp && sp->vol != 0) continue;
            if (seen(r.visited, sub)) continue;
            auto call = reinterpret_cast<Callback>(r.callback);
            if (!(r.flags & kTraversePostOrder)) {
                if (t_atom_long res = call(sub, r.data)) {
                    // With this flag an answer prunes only the subtree under sub and the walk goes
                    // on; without it the same answer ends the whole walk. Post-order ignores the
                    // flag, since the subtree is already done when the callback answers.
                    if (r.flags & kTraverseSkipOnAnswer) continue;
                    return res;
                }
                if (sp)
                    if (t_atom_long res = traverseBoxes(sp, r)) return res;
            } else {
                if (sp)
                    if (t_atom_long res = traverseBoxes(sp, r)) return res;
                if (t_atom_long res = call(sub, r.data)) return res;
            }
        }
    }
    return 0;
}

// Unlike traverseBoxes this walk keeps no visited table, so a patcher reached twice is walked
// twice. The callback takes the data first and the object second.
t_atom_long walkBoxes(t_jpatcher *p, const BoxWalkRecord &r) {
    // The boxes lie apart in memory: each box's record up to its held
    // object, then that object's header, is asked for a few boxes ahead.
    constexpr size_t kRecordsAhead = 8, kObjectsAhead = 4;
    // The list is copied once, so boxes that the callback adds to p aren't visited in this pass.
    const std::vector<t_object *> boxes = boxesOf(p);
    for (size_t at = 0; at < boxes.size(); ++at) {
        t_object *box = boxes[at];
        // At box 0 this asks for the record of box 8 and the next step for the object of box 4.
        // The record of box 4 was itself asked for four rounds before its b_object is read, except
        // at the start of the list.
        if (at + kRecordsAhead < boxes.size())
            tessel::kernel::prefetchBytes(boxes[at + kRecordsAhead], offsetof(t_jbox, b_object) + sizeof(t_object *));
        if (at + kObjectsAhead < boxes.size())
            if (t_jbox *ahead = asBox(boxes[at + kObjectsAhead]))
                tessel::kernel::prefetchBytes(ahead->b_object, sizeof(t_object));
        t_object *inner = asBox(box) ? asBox(box)->b_object : nullptr;
        if ((r.flags & kWalkSkipEmpty) && !inner) continue;
        t_object *q = (r.flags & kWalkBoxes) ? box : inner;
        // A box without an object is passed itself when empty boxes aren't skipped, so the
        // callback can get a box even without kWalkBoxes.
        if (t_atom_long res = r.fn(r.data, q ? q : box)) return res;
        if (!(r.flags & kWalkSubpatchers) || !q) continue;
        t_atom_long index = 0;
        while (t_object *sub = object_subpatcher(q, &index, r.data)) {
            t_jpatcher *sp = asPatcher(sub);
            if (!sp) continue;
            if ((r.flags & kWalkBoxNamespaceOnly) && sp->classnamespace != gensym("box")) continue;
            // Here the callback is asked about the subpatcher itself, and a non-zero answer only
            // skips it; the same answer for a box ends the walk.
            if ((r.flags & kWalkAskFirst) && r.fn(r.data, sub)) continue;
            if (t_atom_long res = walkBoxes(sp, r)) return res;
        }
    }
    return 0;
}

namespace {

struct EachRecord {
    t_patcher_eachfn fn;
    void *arg;
    t_hashtab *visited;
    t_atom_long result;
};

// Starts by asking the window for its subpatchers, then carries on with the window's patcher while
// keeping the running index. The visited table is shared by all windows of one patcher_eachdo
// call.
t_atom_long eachWindow(t_object *window, EachRecord *r) {
    t_object *w = window;
    t_atom_long index = 0;
    while (t_object *s = object_subpatcher(w, &index, r->arg)) {
        if (s != w) {
            auto *patcher = static_cast<t_object *>(object_attr_getobj(w, ui.patcher ? ui.patcher : gensym("patcher")));
            w = patcher;
            if (s == patcher) {
                t_object *owner = nullptr;
                object_method(s, gensym("getvnewobj"), &owner);
                if (!owner) object_method(s, gensym("getparent"), &owner);
                // A patcher with an owner isn't started from its own window; the walk of the
                // patcher that holds it is what reaches it.
                if (owner) {
                    if (!w) break;
                    continue;
                }
            }
        }
        // Must start at zero: traverseuniqueMethod returns without writing the result when the
        // patcher is already in the table.
        t_atom_long result = 0;
        object_method(s, gensym("traverseunique"), reinterpret_cast<method>(r->fn), r->arg, r->visited, &result);
        if (result) {
            r->result = result;
            return result;
        }
        if (!w) break;
    }
    return 0;
}

} // namespace

// Calls fn on x first; a non-zero answer there leaves the boxes unvisited and is the result. Flags
// of 0 mean pre-order, stopping at the first non-zero answer.
void *traverseMethod(t_jpatcher *x, method fn, void *arg, t_atom_long *result) {
    if (!fn) return nullptr;
    t_atom_long r = reinterpret_cast<Callback>(fn)(&x->ob, arg);
    if (!r) r = traverseBoxes(x, TraversalRecord{fn, arg, 0, nullptr});
    if (result) *result = r;
    return nullptr;
}

void *traverseuniqueMethod(t_jpatcher *x, method fn, void *arg, t_hashtab *visited, t_atom_long *result) {
    if (!fn) return nullptr;
    if (visited) {
        t_object *v = nullptr;
        if (hashtab_lookup(visited, reinterpret_cast<t_symbol *>(x), &v) == KERNEL_ERR_NONE) return nullptr;
    }
    t_atom_long r = reinterpret_cast<Callback>(fn)(&x->ob, arg);
    // Marked before the boxes are walked, so a path leading back to x finds it in the table and
    // doesn't call fn on it again. It is marked even when fn's answer ends the walk.
    if (visited) hashtab_storeflags(visited, reinterpret_cast<t_symbol *>(x), &x->ob, COLLFLAG_REF);
    if (!r) r = traverseBoxes(x, TraversalRecord{fn, arg, 0, visited});
    if (result) *result = r;
    return nullptr;
}

// The mark of x is cleared by hand because traverseBoxes starts below it. The callback answers 0
// throughout so that no patcher cuts the walk short.
void *traverseclearMethod(t_jpatcher *x) {
    x->traversemark = 0;
    auto clear = [](t_object *p, void *) -> t_atom_long {
        if (t_jpatcher *sp = asPatcher(p)) sp->traversemark = 0;
        return 0;
    };
    traverseBoxes(x, TraversalRecord{reinterpret_cast<method>(+clear), nullptr, 0, nullptr});
    return nullptr;
}

// Answers null for every patcher; the holding box comes from getvnewobjMethod and the patcher
// around it from getvnewobjparentMethod.
void *getparentMethod(t_jpatcher *, t_object **out) {
    if (out) *out = nullptr;
    return nullptr;
}
void *getvnewobjMethod(t_jpatcher *x, t_object **out) {
    if (out) *out = x->box;
    return nullptr;
}
void *getvnewobjparentMethod(t_jpatcher *x, t_object **out) {
    t_jpatcher *holder = x->box ? patcherOfBox(x->box) : nullptr;
    if (out) *out = holder ? &holder->ob : nullptr;
    return nullptr;
}
void *getcompiledflagMethod(t_jpatcher *x, t_atom_long *out) {
    if (out) *out = x->compiledflag;
    return nullptr;
}
// Stores 1 for any non-zero value, so 5 and -1 both read back as 1.
void *setcompiledflagMethod(t_jpatcher *x, t_atom_long on) {
    x->compiledflag = on ? 1 : 0;
    return nullptr;
}
void *getfreedMethod(t_jpatcher *x, t_atom_long *out) {
    if (out) *out = x->freeing;
    return nullptr;
}
void *getlockedMethod(t_jpatcher *, t_atom_long *out) {
    if (out) *out = 0;
    return nullptr;
}
void *getassocMethod(t_jpatcher *x, t_object **out) {
    if (out) *out = x->assoc;
    return nullptr;
}
void *setassocMethod(t_jpatcher *x, t_object *assoc) {
    x->assoc = assoc;
    return nullptr;
}
// A patcher counts as its own single subpatcher: index 0 gives x, index 1 null, so a loop over
// object_subpatcher handles it once and stops.
void *subpatcherMethod(t_jpatcher *x, t_atom_long index, void *) { return index == 0 ? &x->ob : nullptr; }

void *dumpboxesMethod(t_jpatcher *x) {
    static t_symbol *const sDump = gensym("dump");
    for (t_object *b : boxesOf(x))
        if (object_getmethod(b, sDump)) object_method(b, sDump);
    return nullptr;
}

// Keeps the two chains' references in step: the old one is told to let go before the new one is
// told of x. Setting the same chain again does nothing, and null just drops the old one.
void *setdspchainMethod(t_jpatcher *x, t_object *chain) {
    if (chain == x->dspchain) return nullptr;
    if (x->dspchain && isLiveObject(x->dspchain)) object_method(x->dspchain, gensym("derefpatcher"), x);
    x->dspchain = chain;
    if (chain && isLiveObject(chain)) object_method(chain, gensym("refpatcher"), x);
    return nullptr;
}

// Climbs from x to the nearest patcher with a chain. A patcher in a box passes the question to the
// patcher around that box; the stop tests below apply only to one without a box, and stopping
// there answers null.
void *getdspchainMethod(t_jpatcher *x, t_object **out) {
    t_object *found = nullptr;
    for (t_jpatcher *p = x; p;) {
        if (p->dspchain) {
            found = p->dspchain;
            break;
        }
        if (p->box) {
            p = patcherOfBox(p->box);
            continue;
        }
        if (gensym("__poly~__")->s_thing || gensym("__pfft~__")->s_thing) break;
        if (p->assoc && isLiveObject(p->assoc) && object_attr_getlong(p->assoc, gensym("ownsdspchain"))) break;
        p = asPatcher(p->parentpatcher);
    }
    if (out) *out = found;
    return nullptr;
}

} // namespace tessel::patcher

using namespace tessel::patcher;

void patcher_eachdo(t_patcher_eachfn fn, void *arg) {
    if (!fn) return;
    t_class *wind = class_getifloaded(gensym("nobox"), gensym("jwind"));
    if (!wind) return;
    method iterate = class_method(wind, gensym("iterate"));
    if (!iterate || iterate == reinterpret_cast<method>(method_false)) return;
    EachRecord r{fn, arg, hashtab_new(0), 0};
    if (!r.visited) return;
    hashtab_flags(r.visited, COLLFLAG_REF);
    auto perWindow = [](t_object *window, void *record) -> t_atom_long {
        return eachWindow(window, static_cast<EachRecord *>(record));
    };
    // The iterator is called as a plain function with no object in front. The lambda captures
    // nothing, so it converts to a function pointer and gets its state through &r.
    reinterpret_cast<void *(*)(t_atom_long (*)(t_object *, void *), void *)>(iterate)(+perWindow, &r);
    hashtab_chuck(r.visited);
}

// Callers start the index at 0 and loop until null. The index moves on before the method is
// called, so a call with 2 asks for item 2 and leaves 3, whatever the answer.
t_object *object_subpatcher(t_object *x, t_atom_long *index, void *arg) {
    if (!x || !index || !isLiveObject(x)) return nullptr;
    static t_symbol *const sSub = gensym("subpatcher");
    t_messlist *m = class_messlist_lookup(object_class(x), sSub);
    if (!m || !m->m_fun) return nullptr;
    t_atom_long i = (*index)++;
    if (m->m_type[0] == ATOMTYPE_GIMMEBACK) {
        t_atom in, out;
        atom_setlong(&in, i);
        // Preset to a null object, so a method that writes no answer ends the caller's loop.
        atom_setobj(&out, nullptr);
        reinterpret_cast<t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *, t_atom *)>(m->m_fun)(x, sSub, 1, &in,
                                                                                                        &out);
        return out.a_type == ATOMTYPE_OBJ ? out.a_w.w_obj : nullptr;
    }
    return static_cast<t_object *>(reinterpret_cast<void *(*)(t_object *, t_atom_long, void *)>(m->m_fun)(x, i, arg));
}

t_atom_long ispatcher(t_object *x) {
    return x && isLiveObject(x) && object_classname(x) == tessel::kernel::interned<"jpatcher">();
}
t_atom_long isbpatcher(t_object *x) { return x && isLiveObject(x) && object_classname(x) == gensym("bpatcher"); }
t_atom_long isnewex(t_object *x) { return x && isLiveObject(x) && object_classname(x) == gensym("newobj"); }

t_atom_long newex_knows(t_object *box, t_symbol *selector) {
    if (!isnewex(box) || !selector) return 0;
    t_atom in, out;
    atom_setsym(&in, selector);
    atom_setlong(&out, 0);
    object_method_typed(box, gensym("understands"), 1, &in, &out);
    t_atom_long answer = 0;
    if (out.a_type == ATOMTYPE_LONG) answer = out.a_w.w_long;
    else if (out.a_type == ATOMTYPE_FLOAT) answer = t_atom_long(out.a_w.w_float);
    else if (out.a_type == ATOMTYPE_SYM) {
        long long v = 0;
        if (std::sscanf(out.a_w.w_sym->s_name, "%lld", &v) == 1) answer = v;
        else object_warn(nullptr, "%s: bad number", out.a_w.w_sym->s_name);
    }
    return answer ? -1 : 0;
}

// The error code only reports null arguments; the patcher argument is ignored.
t_max_err patcher_boxname(t_object *, t_object *box, t_symbol **name) {
    if (!box || !name) return KERNEL_ERR_GENERIC;
    *name = jbox_get_varname(box);
    return KERNEL_ERR_NONE;
}

// Takes any arguments and reads none, so a call has no effect.
void helpstring(void *, ...) {}
