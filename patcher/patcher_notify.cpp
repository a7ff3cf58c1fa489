// How a patcher reacts to its clients' notifications: its project going
// away, changed object defaults and parameter values (handed to the
// services that own them, once they set their hooks), and its views' drags and box moves, which tinge the selection in
// the patcher's other views (those in the other mode, not locked).
#include <cstdint>
#include <string_view>
#include <vector>

#include "patcher/arrangement.h"
#include "object/liveness.h"
#include "patcher/param_hooks.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::patcher;

namespace {

// The tinge pairs (view, value) of the box move in progress: one move at a
// time can keep a tinge.
std::vector<std::pair<t_object *, void *>> tingePairs;
bool tingeKept = false;

bool isViewOf(t_jpatcher *p, t_object *x) {
    for (t_object *v : viewsOf(p))
        if (v == x) return true;
    return false;
}

// Sends the sender's selected boxes to the other views as a tinge; with
// persistence the views' answers are kept for "fadetinge".
void tingeOthers(t_jpatcher *p, t_object *sender, bool persist) {
    const t_atom_long mode = object_attr_getlong(sender, gensym("presentation"));
    std::vector<t_object *> targets;
    for (t_object *v : viewsOf(p))
        if (v != sender && !object_attr_getlong(v, gensym("locked")) &&
            object_attr_getlong(v, gensym("presentation")) != mode)
            targets.push_back(v);
    if (targets.empty()) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(sender, gensym("selectedboxes"), &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) {
        sysmem_freeptr(av);
        return;
    }
    for (t_object *v : targets) {
        void *answer = object_method_imp(v, gensym("tinge"), reinterpret_cast<void *>(intptr_t(ac)), av, nullptr,
                                         nullptr, nullptr, reinterpret_cast<void *>(intptr_t(persist ? 1 : 0)), nullptr,
                                         nullptr);
        if (persist) tingePairs.emplace_back(v, answer);
    }
    if (persist) tingeKept = true;
    sysmem_freeptr(av);
}

} // namespace

t_max_err jpatcher_notify(t_object *po, t_symbol *, t_symbol *msg, void *from, void *data) {
    t_jpatcher *p = asPatcher(po);
    auto *sender = static_cast<t_object *>(from);
    if (!p || !msg || sender == &p->ob) return KERNEL_ERR_NONE;
    const std::string_view m = msg->s_name;
    if (m == "free") {
        if (sender && sender == p->project) {
            if (tessel::object::isLiveObject(sender)) object_detach_byptr(p, sender);
            p->project = nullptr;
        }
        return KERNEL_ERR_NONE;
    }
    if (m == "defaultvaluechanged") {
        if (notifyHooks().defaultValueChanged) notifyHooks().defaultValueChanged(&p->ob, sender, data);
        return KERNEL_ERR_NONE;
    }
    if (m == "param_valuechanged") {
        // A parameter moved by hand: the current snapshot no longer holds.
        if (data == reinterpret_cast<void *>(1)) snapshotDevalidate(p);
        return KERNEL_ERR_NONE;
    }
    if (!sender || !isViewOf(p, sender) || linklist_getsize(p->views) < 2) return KERNEL_ERR_NONE;
    if (m == "attr_modified") {
        auto *name = static_cast<t_symbol *>(object_method_imp(data, gensym("getname"), nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, nullptr, nullptr));
        if (name == gensym("selectedboxes") && !p->dragging) tingeOthers(p, sender, false);
    } else if (m == "startdrag") {
        p->dragging = 1;
    } else if (m == "enddrag") {
        p->dragging = 0;
        tingeOthers(p, sender, false);
    } else if (m == "startmoveboxes") {
        tingePairs.clear();
        tingeOthers(p, sender, true);
    } else if (m == "endmoveboxes") {
        // Only views still showing this patcher: one closed meanwhile is gone.
        if (tingeKept)
            for (auto &[view, value] : tingePairs)
                if (isViewOf(p, view))
                    object_method_imp(view, gensym("fadetinge"), value, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
        tingePairs.clear();
        tingeKept = false;
    }
    return KERNEL_ERR_NONE;
}

namespace tessel::patcher {
NotifyHooks &notifyHooks() {
    static NotifyHooks hooks;
    return hooks;
}

void addNotifyMessage(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(jpatcher_notify), "notify", ATOMTYPE_CANT, 0);
}
} // namespace tessel::patcher
