// Removing every watchpoint. Each cord's "wiretap_info" is set to no
// watchpoint, which makes the cord remove its own; the cords of one patcher
// change in one step of that patcher's history, so one Undo there brings
// its watchpoints back with their numbers and modes. A cord whose patcher
// has no controller is told "removewiretap" directly. Main thread only.
#include "inspector/watchpoints/remove_all.h"

#include <vector>

#include "editing/controller_edits.h"
#include "editing/patcher_controller.h"
#include "inspector/watchpoints/wiretap.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::inspector {

namespace {

struct PatcherCords {
    t_object *patcher;
    std::vector<t_atom> cords;
};

// The watched cords by patcher, in the order of the watchpoints' numbers.
// Taken before anything is removed: each removal changes the list.
std::vector<PatcherCords> watchedCords() {
    std::vector<PatcherCords> out;
    t_linklist *list = watchpointList();
    for (t_atom_long i = 0, n = list ? linklist_getsize(list) : 0; i < n; ++i) {
        auto *w = asWiretap(linklist_getindex(list, i));
        if (!w || !w->cord || !object::isLiveObject(w->cord)) continue;
        t_atom cord;
        atom_setobj(&cord, w->cord);
        auto group = out.begin();
        while (group != out.end() && group->patcher != w->patcher) ++group;
        if (group == out.end()) out.push_back({w->patcher, {cord}});
        else group->cords.push_back(cord);
    }
    return out;
}

} // namespace

void wiretap_removeall() {
    TESSEL_ASSERT_MAIN_THREAD();
    for (PatcherCords &group : watchedCords()) {
        t_object *controller = group.patcher ? jpatcher_get_controller(group.patcher) : nullptr;
        if (!controller) {
            for (t_atom &cord : group.cords) object_method(atom_getobj(&cord), gensym("removewiretap"));
            continue;
        }
        t_atom none[2];
        atom_setlong(&none[0], 0);
        atom_setlong(&none[1], 0);
        jpatchercontroller_begintransaction_tr(controller, "Remove All Watchpoints");
        jpatchercontroller_setattrforobjects(controller, t_atom_long(group.cords.size()), group.cords.data(),
                                             gensym("wiretap_info"), -1, 2, none);
        jpatchercontroller_endtransaction(controller);
    }
}

} // namespace tessel::inspector
