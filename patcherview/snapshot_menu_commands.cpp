// The Edit menu's snapshot commands of the view: Take Snapshot and Restore
// Snapshot act on the snapshots of the view's patcher as the snapshot window
// does, inside its event context, so that each is a step of the patcher's
// history in the category "snapshotlist". Take is greyed while the patcher
// can take no snapshot (it has no parameters), Restore while it has no
// current snapshot.
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/command.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// The variant with which the snapshot window marks its commands.
constexpr int32_t kSnapshotCommandVariant = 772;

t_atom_long enableSnapshot(t_patcherview *v, t_symbol *command) {
    if (!v->patcher) return 0;
    const char *ask = command == gensym("takesnapshot") ? "cansnapshot" : "restoreenabled";
    return object_method(v->patcher, gensym(ask)) ? 1 : 0;
}

t_max_err snapshotCommand(t_patcherview *v, t_symbol *command, t_atom_long, t_atom *, t_atom *) {
    if (!enableSnapshot(v, command)) return KERNEL_ERR_GENERIC;
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, kSnapshotCommandVariant, 0, v->patcher);
    object_method_typed(v->patcher, gensym(command == gensym("takesnapshot") ? "snapshot" : "restore"), 0, nullptr,
                        nullptr);
    eventcontext_end();
    return KERNEL_ERR_NONE;
}

} // namespace

void addSnapshotCommands(t_class *c) {
    for (const char *name : {"takesnapshot", "restoresnapshot"})
        class_addcommand(c, M(snapshotCommand), M(enableSnapshot), viewCommandDispatcher(), name);
}

} // namespace tessel::patcherview
