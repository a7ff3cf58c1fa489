// The "undomanager" class: push, undo and redo over two kernel lists.
// Undo and redo open no transaction and tell no view; the controller marks
// the patcher dirty after them.
#include "editing/undo_manager.h"

#include "editing/undo_history.h"
#include "kernel/main_thread.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

t_class *managerClass = nullptr;

// Also runs on a half-built manager when undomanager_new gives up, so each member is tested. The
// history element goes first because its routine works on this record.
void managerFree(t_undomanager *x) {
    if (x->historyelement) qelem_free(x->historyelement);
    x->historyelement = nullptr;
    if (x->undostack) object_free(x->undostack);
    if (x->redostack) object_free(x->redostack);
    x->undostack = x->redostack = nullptr;
}

// Index 0 is the newest entry. The cast gives null for anything that is not a live command, so
// callers handle that and an empty stack alike.
t_undoable_command *top(t_linklist *stack) {
    return stack ? undoable_command_cast(linklist_getindex(stack, 0)) : nullptr;
}

void historyRoutine(t_undomanager *x) { undomanager_writehistory(x); }

// Undo and redo differ in the stacks, the list replayed and the counter.
t_max_err replay(t_undomanager *x, bool undoing) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x) return KERNEL_ERR_GENERIC;
    t_linklist *from = undoing ? x->undostack : x->redostack;
    t_linklist *to = undoing ? x->redostack : x->undostack;
    t_undoable_command *command = top(from);
    if (!command) return KERNEL_ERR_GENERIC;
    // Detached without being freed: during the replay the command is on neither stack, so clearing
    // them meanwhile cannot free it.
    linklist_chuckindex(from, 0);
    // A depth count and the saved outer command, rather than a flag and a null, let a nested
    // replay end without making the outer one look finished.
    uint8_t &counter = undoing ? x->undoing : x->redoing;
    ++counter;
    t_undoable_command *outer = x->current;
    x->current = command;
    if (undoing) undoable_command_invokeundo(command);
    else undoable_command_invokedo(command);
    x->current = outer;
    --counter;
    // Going in at the front keeps the order reversible: with A, B and C pushed, two undos leave
    // the redo stack as B, C, so the next redo takes B. The serial is not touched.
    linklist_insertindex(to, command, 0);
    undomanager_schedulesave(x);
    return KERNEL_ERR_NONE;
}

} // namespace

void undomanager_initclass(void) {
    if (!managerClass) {
        t_class *c = class_new("undomanager", nullptr, reinterpret_cast<method>(managerFree),
                               int32_t(sizeof(t_undomanager)), nullptr, 0);
        if (c) {
            class_register(gensym("nobox"), c);
            managerClass = c;
        }
    }
    invocation_initclass();
    undoable_command_initclass();
}

t_undomanager *undomanager_new(t_object *controller) {
    if (!managerClass) return nullptr;
    auto *x = static_cast<t_undomanager *>(object_alloc(managerClass));
    if (!x) return nullptr;
    x->controller = controller;
    x->undostack = linklist_new();
    x->redostack = linklist_new();
    // A null element is tolerated, unlike a missing stack: undo still works, and
    // undomanager_schedulesave does nothing.
    x->historyelement = qelem_new(x, reinterpret_cast<method>(historyRoutine));
    if (!x->undostack || !x->redostack) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void undomanager_push(t_undomanager *x, t_undoable_command *command) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !command) return;
    // With the counter at 7 the command becomes 8 and stays 8 through undo and redo.
    command->serial = ++x->serialcounter;
    linklist_insertindex(x->undostack, command, 0);
    // The undone commands were recorded against a state this edit has replaced, so they can no
    // longer be replayed.
    linklist_clear(x->redostack);
    undomanager_schedulesave(x);
}

t_max_err undomanager_undo(t_undomanager *x) { return replay(x, true); }
t_max_err undomanager_redo(t_undomanager *x) { return replay(x, false); }

const char *undomanager_topundoname(t_undomanager *x) {
    t_undoable_command *c = top(x ? x->undostack : nullptr);
    return c && c->name ? c->name : "";
}

const char *undomanager_topredoname(t_undomanager *x) {
    t_undoable_command *c = top(x ? x->redostack : nullptr);
    return c && c->name ? c->name : "";
}

t_symbol *undomanager_topundocategory(t_undomanager *x) {
    t_undoable_command *c = top(x ? x->undostack : nullptr);
    return c && c->category ? c->category : gensym("");
}

t_symbol *undomanager_topredocategory(t_undomanager *x) {
    t_undoable_command *c = top(x ? x->redostack : nullptr);
    return c && c->category ? c->category : gensym("");
}

// Identifies the patcher's state: after pushes 5 and 6 it gives 6, after an undo 5, and after a
// redo 6 again.
int64_t undomanager_topserialnumber(t_undomanager *x) {
    if (!x) return 0;
    t_undoable_command *c = top(x->undostack);
    return c ? c->serial : x->savedserial;
}

bool undomanager_canundo(t_undomanager *x) { return x && x->undostack && linklist_getsize(x->undostack) > 0; }
bool undomanager_canredo(t_undomanager *x) { return x && x->redostack && linklist_getsize(x->redostack) > 0; }

bool undomanager_replaying(t_undomanager *x) { return x && (x->undoing || x->redoing); }

void undomanager_schedulesave(t_undomanager *x) {
    if (x && x->historyelement) qelem_set(x->historyelement);
}

// The serial counter keeps its value, so later commands never reuse a freed command's number. No
// history save is scheduled here.
void undomanager_clearstacks(t_undomanager *x) {
    if (!x) return;
    if (x->undostack) linklist_clear(x->undostack);
    if (x->redostack) linklist_clear(x->redostack);
}
