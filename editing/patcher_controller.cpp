// The editing controller: its record and message table, the transaction
// protocol, undo and redo, and the Edit menu's questions. The edit
// operations themselves are in the *_edits files; each follows one
// pattern: while its undo manager replays nothing, an edit opens (or nests
// into) a transaction, records what brings back the present state into the
// undo list, performs the change, records what performs it into the do
// list, and ends the transaction.
#include "editing/patcher_controller.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "editing/controller_edits.h"
#include "editing/edit_log.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/jmenu.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/message_stack.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/transactions.h"
#include "tessel/runtime/post.h"
#include "tessel/uikit/elements.h"

namespace {

// The name built by the menu-and-command form fits this buffer.
constexpr size_t kMenuCommandNameSize = 2048;

// Null until the class has been registered; until then jpatchercontroller_cast accepts no object
// at all.
t_class *controllerClass = nullptr;

t_jpatchercontroller *cast(t_object *x) { return jpatchercontroller_cast(x); }

// The view is the canvas's while its mouse edits run; a view freed in the
// meantime is no view at all.
t_object *liveView(t_jpatchercontroller *c) {
    return c->view && tessel::object::isLiveObject(c->view) ? c->view : nullptr;
}

// Takes the pointer by reference so that the field itself becomes null: freeing it a second time
// does nothing, and no later call finds the old command there.
void freeCommand(t_undoable_command *&command) {
    if (command) object_free(command);
    command = nullptr;
}

// The controller only points at its patcher, but owns the undo manager made here, which gets the
// controller's own object to refer back to.
void *controllerNew(t_object *patcher) {
    auto *c = static_cast<t_jpatchercontroller *>(object_alloc(controllerClass));
    if (!c) return nullptr;
    c->patcher = patcher;
    c->undomanager = undomanager_new(&c->ob);
    return c;
}

// A transaction still open is dropped, not pushed: its command is freed and the depth set to zero.
// The undo manager goes with the controller, and with it the steps it keeps; the patcher is not
// owned and is left alone.
void controllerFree(t_jpatchercontroller *c) {
    freeCommand(c->open);
    c->depth = 0;
    if (c->undomanager) object_free(c->undomanager);
    c->undomanager = nullptr;
    freeCommand(c->savedbox);
    freeCommand(c->savedtext);
    jpatchercontroller_forgetselection(&c->ob);
    jpatchercontroller_deletelogfile(&c->ob, 0);
}

// The begin calls all end up here. Only the outermost one makes a command and gives it a name; a
// nested one just counts, and its name is ignored. Begin "Move", begin "Size", end, end takes the
// depth through 1, 2, 1, 0 and leaves at most one step, named "Move".
t_max_err beginNamed(t_jpatchercontroller *c, const char *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (c->depth > 0) {
        ++c->depth;
        return KERNEL_ERR_NONE;
    }
    // A command that cannot be had leaves an open level that records
    // nothing: the begin and its end still pair.
    c->open = undoable_command_new(name);
    // The depth is set before the patcher is told, so a transaction begun in answer to the notice
    // nests into this one instead of replacing the open command.
    c->depth = 1;
    jpatcher_notify_begintransaction(c->patcher, liveView(c));
    return KERNEL_ERR_NONE;
}

// ---- the direct messages ----

void *beginMethod(t_jpatchercontroller *c, const char *name) {
    // A direct message answers a pointer-sized value, so the error code is widened through
    // intptr_t before it is cast.
    return reinterpret_cast<void *>(intptr_t(jpatchercontroller_begintransaction(&c->ob, name)));
}
void *endMethod(t_jpatchercontroller *c) {
    return reinterpret_cast<void *>(intptr_t(jpatchercontroller_endtransaction(&c->ob)));
}
void *cancelMethod(t_jpatchercontroller *c, t_atom_long restore) {
    return reinterpret_cast<void *>(intptr_t(jpatchercontroller_canceltransaction(&c->ob, restore)));
}
t_atom_long canundoMethod(t_jpatchercontroller *c) { return undomanager_canundo(c->undomanager) ? 1 : 0; }
t_atom_long canredoMethod(t_jpatchercontroller *c) { return undomanager_canredo(c->undomanager) ? 1 : 0; }
const char *topundonameMethod(t_jpatchercontroller *c) { return undomanager_topundoname(c->undomanager); }
const char *topredonameMethod(t_jpatchercontroller *c) { return undomanager_topredoname(c->undomanager); }
t_atom_long topserialnumberMethod(t_jpatchercontroller *c) {
    return t_atom_long(undomanager_topserialnumber(c->undomanager));
}
t_symbol *topundocategoryMethod(t_jpatchercontroller *c) { return undomanager_topundocategory(c->undomanager); }
t_symbol *topredocategoryMethod(t_jpatchercontroller *c) { return undomanager_topredocategory(c->undomanager); }
// Undo and redo have no result to pass on; the null only fills the return value of the direct
// message.
void *undoMethod(t_jpatchercontroller *c) {
    jpatchercontroller_undo(&c->ob);
    return nullptr;
}
void *redoMethod(t_jpatchercontroller *c) {
    jpatchercontroller_redo(&c->ob);
    return nullptr;
}
void *pastefileintoobjectMethod(t_jpatchercontroller *c, t_object *box, const char *name) {
    return jpatchercontroller_pastefileintoobject(c, box, name);
}

// Answers the value it replaces, so a caller can switch the setting for a while and then put the
// earlier one back.
t_atom_long disableoffsetMethod(t_jpatchercontroller *c, t_atom_long value) {
    const t_atom_long previous = c->disableoffset;
    c->disableoffset = int32_t(value);
    return previous;
}
void *createobjectMethod(t_jpatchercontroller *c, t_dictionary *box, t_atom_long flags) {
    return jpatchercontroller_createobject(&c->ob, box, flags);
}
t_atom_long connectobjectsMethod(t_jpatchercontroller *c, t_object *source, t_atom_long outlet, t_object *destination,
                                 t_atom_long inlet, t_symbol *key) {
    return jpatchercontroller_connectobjects(&c->ob, source, outlet, destination, inlet, key);
}
t_atom_long applyprototypeMethod(t_jpatchercontroller *c, t_object *box, t_symbol *name) {
    return jpatchercontroller_applyprototype(&c->ob, box, name);
}

} // namespace

// Does nothing once the class is there. If the class cannot be made, the pointer stays null and a
// later call may try again.
void jpatchercontroller_initclass(void) {
    if (controllerClass) return;
    t_class *k = class_new("jpatchercontroller", reinterpret_cast<method>(controllerNew),
                           reinterpret_cast<method>(controllerFree), int32_t(sizeof(t_jpatchercontroller)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!k) return;
    // Tells the object system where in the record its obex pointer lies; it has to follow the
    // field if the record is laid out anew, which offsetof sees to.
    class_obexoffset_set(k, int32_t(offsetof(t_jpatchercontroller, obex)));
    struct Row {
        const char *name;
        method fn;
        int type; // ATOMTYPE_CANT: direct; ATOMTYPE_GIMME: atoms; ATOMTYPE_LONG
    };
    // The functions have different signatures but are stored as one type. The third column of a
    // row therefore has to agree with the function's real parameters, as the compiler cannot check
    // it after this cast.
    auto M = [](auto f) { return reinterpret_cast<method>(f); };
    using Edit = t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *);
    // Several messages share one function, such as the six from "bringtofront" to "excludebg"; a
    // function called with atoms also gets the message's name and can tell by it which one was
    // meant. The casts with a full signature pick one form of a function by its type. A new
    // message needs only a row here.
    const Row rows[] = {
        {"begintransaction", M(beginMethod), ATOMTYPE_CANT},
        {"endtransaction", M(endMethod), ATOMTYPE_CANT},
        {"canceltransaction", M(cancelMethod), ATOMTYPE_CANT},
        {"canundo", M(canundoMethod), ATOMTYPE_CANT},
        {"canredo", M(canredoMethod), ATOMTYPE_CANT},
        {"topundoname", M(topundonameMethod), ATOMTYPE_CANT},
        {"topredoname", M(topredonameMethod), ATOMTYPE_CANT},
        {"topserialnumber", M(topserialnumberMethod), ATOMTYPE_CANT},
        {"topundocategory", M(topundocategoryMethod), ATOMTYPE_CANT},
        {"topredocategory", M(topredocategoryMethod), ATOMTYPE_CANT},
        {"undo", M(undoMethod), ATOMTYPE_CANT},
        {"redo", M(redoMethod), ATOMTYPE_CANT},
        {"moveboxes", M(jpatchercontroller_moveboxes), ATOMTYPE_GIMME},
        {"sizeboxes", M(jpatchercontroller_sizeboxes), ATOMTYPE_GIMME},
        {"setboxrect", M(static_cast<t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *)>(
                           jpatchercontroller_setboxrect)),
         ATOMTYPE_GIMME},
        {"fixwidth", M(jpatchercontroller_fixwidth), ATOMTYPE_GIMME},
        {"alignboxes", M(jpatchercontroller_alignboxes), ATOMTYPE_GIMME},
        {"alignboxes_specific", M(jpatchercontroller_alignboxes_specific), ATOMTYPE_GIMME},
        {"distribute", M(jpatchercontroller_distribute), ATOMTYPE_GIMME},
        {"setzorder", M(jpatchercontroller_setzorder), ATOMTYPE_GIMME},
        {"bringtofront", M(jpatchercontroller_zorder), ATOMTYPE_GIMME},
        {"sendtoback", M(jpatchercontroller_zorder), ATOMTYPE_GIMME},
        {"bringforward", M(jpatchercontroller_zorder), ATOMTYPE_GIMME},
        {"sendbackward", M(jpatchercontroller_zorder), ATOMTYPE_GIMME},
        {"includebg", M(jpatchercontroller_zorder), ATOMTYPE_GIMME},
        {"excludebg", M(jpatchercontroller_zorder), ATOMTYPE_GIMME},
        {"newobjects", M(jpatchercontroller_newobjects), ATOMTYPE_GIMME},
        {"removeobjects", M(static_cast<t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *)>(
                              jpatchercontroller_removeobjects)),
         ATOMTYPE_GIMME},
        {"entertext", M(jpatchercontroller_entertext), ATOMTYPE_GIMME},
        {"copy", M(jpatchercontroller_copy), ATOMTYPE_GIMME},
        {"cut", M(jpatchercontroller_cut), ATOMTYPE_GIMME},
        {"paste", M(jpatchercontroller_paste), ATOMTYPE_GIMME},
        {"copycompressed", M(jpatchercontroller_copy), ATOMTYPE_GIMME},
        {"pastereplace", M(jpatchercontroller_pastereplace), ATOMTYPE_GIMME},
        {"pastefile", M(jpatchercontroller_pastefile), ATOMTYPE_GIMME},
        {"pastedictionary", M(jpatchercontroller_pastedictionary), ATOMTYPE_GIMME},
        {"pastefileintoobject", M(pastefileintoobjectMethod), ATOMTYPE_CANT},
        {"replace", M(jpatchercontroller_replace), ATOMTYPE_GIMME},
        {"duplicate", M(jpatchercontroller_duplicate), ATOMTYPE_GIMME},
        {"disableoffset", M(disableoffsetMethod), ATOMTYPE_LONG},
        {"createobject", M(createobjectMethod), ATOMTYPE_CANT},
        {"newlines", M(jpatchercontroller_newlines), ATOMTYPE_GIMME},
        {"removelines", M(static_cast<t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *)>(
                            jpatchercontroller_removelines)),
         ATOMTYPE_GIMME},
        {"completeconnection", M(static_cast<t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *)>(
                                   jpatchercontroller_completeconnection)),
         ATOMTYPE_GIMME},
        {"alignlines", M(jpatchercontroller_shapelines), ATOMTYPE_GIMME},
        {"route", M(jpatchercontroller_shapelines), ATOMTYPE_GIMME},
        {"connectobjects", M(connectobjectsMethod), ATOMTYPE_CANT},
        {"hide", M(jpatchercontroller_visibility), ATOMTYPE_GIMME},
        {"show", M(jpatchercontroller_visibility), ATOMTYPE_GIMME},
        {"ignoreclick", M(jpatchercontroller_visibility), ATOMTYPE_GIMME},
        {"respondtoclick", M(jpatchercontroller_visibility), ATOMTYPE_GIMME},
        {"addtopresentation", M(jpatchercontroller_visibility), ATOMTYPE_GIMME},
        {"removefrompresentation", M(jpatchercontroller_visibility), ATOMTYPE_GIMME},
        {"setattr", M(jpatchercontroller_setattr), ATOMTYPE_GIMME},
        {"setpatcherattr", M(jpatchercontroller_setpatcherattr), ATOMTYPE_GIMME},
        {"setglobalattr", M(jpatchercontroller_setglobalattr), ATOMTYPE_GIMME},
        {"setparameterattr", M(static_cast<t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *)>(
                                 jpatchercontroller_setparameterattr)),
         ATOMTYPE_GIMME},
        {"adddependency", M(jpatchercontroller_dependency), ATOMTYPE_GIMME},
        {"setdependency", M(jpatchercontroller_dependency), ATOMTYPE_GIMME},
        {"removedependency", M(jpatchercontroller_dependency), ATOMTYPE_GIMME},
        {"restoredependencies", M(jpatchercontroller_dependency), ATOMTYPE_GIMME},
        {"applyprototype", M(applyprototypeMethod), ATOMTYPE_CANT},
        {"namesnapshot", M(static_cast<Edit>(jpatchercontroller_namesnapshot)), ATOMTYPE_GIMME},
        {"movesnapshot", M(static_cast<Edit>(jpatchercontroller_movesnapshot)), ATOMTYPE_GIMME},
        {"deletesnapshot", M(static_cast<Edit>(jpatchercontroller_deletesnapshot)), ATOMTYPE_GIMME},
        {"addsnapshot", M(static_cast<Edit>(jpatchercontroller_addsnapshot)), ATOMTYPE_GIMME},
        {"replacesnapshot", M(static_cast<Edit>(jpatchercontroller_replacesnapshot)), ATOMTYPE_GIMME},
        {"autosavesnapshot", M(static_cast<Edit>(jpatchercontroller_autosavesnapshot)), ATOMTYPE_GIMME},
    };
    // The closing 0 ends the list of argument types, so each message is registered with just the
    // one type of its row.
    for (const Row &r : rows) class_addmethod(k, r.fn, r.name, r.type, 0);
    class_register(gensym("nobox"), k);
    // Set last, so that the pointer is never seen before the class has its messages and is
    // registered.
    controllerClass = k;
}

// Turns an unknown pointer into a controller or null. The order matters: liveness is asked first,
// because reading the class of a freed object would touch freed memory. The public calls that take
// a plain object rely on this, and on null they answer an error or a neutral value, or do nothing.
t_jpatchercontroller *jpatchercontroller_cast(void *x) {
    if (!x || !controllerClass || !tessel::object::isLiveObject(x)) return nullptr;
    return object_class(x) == controllerClass ? static_cast<t_jpatchercontroller *>(x) : nullptr;
}

// ---- transactions ----

t_max_err jpatchercontroller_begintransaction(t_object *controller, const char *name) {
    t_jpatchercontroller *c = cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    return beginNamed(c, name ? name : "");
}

t_max_err jpatchercontroller_begintransaction_tr(t_object *controller, const char *key) {
    t_jpatchercontroller *c = cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    // Looked up even when the transaction only nests.
    return beginNamed(c, tessel::editing::transactionText(key ? key : "").c_str());
}

// The step is named by the command's label. An unknown command, or one without a label, still
// begins a transaction, with an empty name, so the caller's end has its begin.
t_max_err jpatchercontroller_begintransaction_command(t_object *controller, t_symbol *command) {
    t_jpatchercontroller *c = cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    t_jcommand *found = command ? jcommand_lookup(command) : nullptr;
    return beginNamed(c, found && found->label ? found->label->s_name : "");
}

// Names the step by the menu's label, a space and the command's label: a menu "Edit" with the
// command "Paste" gives "Edit Paste". With an unknown command the menu's label stands alone.
t_max_err jpatchercontroller_begintransaction_menucommand(t_object *controller, t_symbol *menu, t_symbol *command) {
    t_jpatchercontroller *c = cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    char name[kMenuCommandNameSize];
    t_jmenu *m = menu ? jmenu_lookup(menu) : nullptr;
    std::snprintf(name, sizeof name, "%s", m && m->label ? m->label->s_name : "");
    if (t_jcommand *found = command ? jcommand_lookup(command) : nullptr) {
        // The first snprintf cuts a long label and still ends it with a zero, so the length is
        // below the buffer's size and at least one byte is left for the second write, which is cut
        // in the same way.
        const size_t used = std::strlen(name);
        std::snprintf(name + used, sizeof name - used, " %s", found->label ? found->label->s_name : "");
    }
    return beginNamed(c, name);
}

// Renames the one open command, from whatever depth it is called, so a nested edit can rename the
// whole step. Outside a transaction it is an error; in a level that has no command there is
// nothing to rename, and it still succeeds.
t_max_err jpatchercontroller_renametransaction_tr(t_object *controller, const char *key) {
    t_jpatchercontroller *c = cast(controller);
    if (!c || c->depth <= 0) return KERNEL_ERR_GENERIC;
    if (c->open) undoable_command_setname(c->open, tessel::editing::transactionText(key ? key : "").c_str());
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_endtransaction(t_object *controller) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatchercontroller *c = cast(controller);
    // An end without a begin is refused here, so the depth never falls below zero.
    if (!c || c->depth <= 0) return KERNEL_ERR_GENERIC;
    // An inner end only counts down; what was recorded stays in the open command until the
    // outermost end.
    if (--c->depth > 0) return KERNEL_ERR_NONE;
    t_undoable_command *command = c->open;
    // Cleared before the push and the notices: whoever begins a transaction in answer to them
    // finds depth 0 and no open command, and so gets a step of its own.
    c->open = nullptr;
    // The do list decides whether anything happened, so an edit has to record there to leave a
    // step behind.
    if (!command || !command->dolist || linklist_getsize(command->dolist) == 0) {
        // Nothing changed: no step, no notice, and the redo stack stays.
        freeCommand(command);
        return KERNEL_ERR_NONE;
    }
    undoable_command_droptables(command);
    // The undo manager takes the command over here, which is why this path does not free it.
    undomanager_push(c->undomanager, command);
    if (c->patcher) jpatcher_setdirty_upward(c->patcher);
    jpatcher_notify_endtransaction(c->patcher, liveView(c));
    return KERNEL_ERR_NONE;
}

// Drops the outermost transaction without leaving a step. With restore set, the recorded undo list
// is run first to bring the earlier state back; with 0 the changes made so far stay in place.
t_max_err jpatchercontroller_canceltransaction(t_object *controller, t_atom_long restore) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatchercontroller *c = cast(controller);
    if (!c || c->depth <= 0) return KERNEL_ERR_GENERIC;
    // At an inner level a cancel only counts down, like an end: restore has no effect there, and
    // the outermost call decides what becomes of the command.
    if (--c->depth > 0) return KERNEL_ERR_NONE;
    // The command leaves the open field before its undo list runs: an edit
    // replayed there that opens a transaction of its own must not find it
    // open, end it and push it (onto the stacks, which would then hold a
    // command freed a moment later).
    t_undoable_command *command = c->open;
    c->open = nullptr;
    if (restore && command && c->undomanager) {
        // Marks the manager as undoing while the list runs, so that the replay is not taken for
        // new editing. It is raised and lowered by one, not set and cleared, so a mark already
        // standing is still there afterwards.
        ++c->undomanager->undoing;
        undoable_command_invokeundo(command);
        --c->undomanager->undoing;
    }
    // The command was never pushed, so it is freed here and the undo and redo stacks are as they
    // were before the begin.
    freeCommand(command);
    return KERNEL_ERR_NONE;
}

// Taking a step back changes the patcher as much as an edit does, so it is marked as changed here
// too, as it is at the end of a transaction.
void jpatchercontroller_undo(t_object *controller) {
    t_jpatchercontroller *c = cast(controller);
    if (!c) return;
    undomanager_undo(c->undomanager);
    if (c->patcher) jpatcher_setdirty_upward(c->patcher);
}

void jpatchercontroller_redo(t_object *controller) {
    t_jpatchercontroller *c = cast(controller);
    if (!c) return;
    undomanager_redo(c->undomanager);
    if (c->patcher) jpatcher_setdirty_upward(c->patcher);
}

// What an edit asks before it records. False during a replay, where recording would add the
// replayed changes as new ones, and also when there is no controller or no undo manager.
bool jpatchercontroller_recording(t_jpatchercontroller *c) {
    return c && c->undomanager && !undomanager_replaying(c->undomanager);
}

// May be null inside an open transaction, when the command could not be made; an edit has to test
// the command itself and not conclude from the depth that there is one.
t_undoable_command *jpatchercontroller_opencommand(t_jpatchercontroller *c) {
    return c && c->depth > 0 ? c->open : nullptr;
}

// The view is only pointed at, not owned. It may be freed while it is set here, which is why the
// notices read it through liveView; a null view clears it.
void jpatchercontroller_setpatcherview(t_object *controller, t_object *view) {
    if (t_jpatchercontroller *c = cast(controller)) c->view = view;
}

// ---- small services ----

t_max_err jpatchercontroller_objectsinuse(t_object *controller, t_atom_long argc, t_atom *argv, const char *name) {
    t_jpatchercontroller *c = cast(controller);
    if (!c || !argv) return KERNEL_ERR_NONE;
    for (t_atom_long i = 0; i < argc; ++i) {
        // Other atoms are passed over, so the arguments of an edit message can be handed in whole,
        // numbers included.
        if (argv[i].a_type != ATOMTYPE_SYM && argv[i].a_type != ATOMTYPE_OBJ) continue;
        t_object *box = tessel::editing::resolveBoxAtom(c, argv[i]);
        if (!box) continue;
        t_object *inner = jbox_get_object(box);
        // The object inside the box is the one looked for on the message stack; the box itself is
        // checked only when it holds none.
        t_object *checked = inner ? inner : box;
        if (msg_stack_contains(checked)) {
            object_error(checked, "%s: object in use by debugger", name ? name : "");
            return KERNEL_ERR_GENERIC;
        }
    }
    return KERNEL_ERR_NONE;
}

// object_getmethod answers method_false, not null, for a message the object does not have. Turning
// that into null lets a caller test the result before calling it.
method object_getmethod_ifany(t_object *x, t_symbol *selector) {
    if (!x || !selector) return nullptr;
    method m = object_getmethod(x, selector);
    return m == reinterpret_cast<method>(method_false) ? nullptr : m;
}

namespace tessel::editing {

// Falls back to the key when no text is found, so a step still has a name to show. A null key
// gives an empty string.
std::string transactionText(const char *key) {
    const char *text = nullptr;
    if (elements_lookup(gensym("transactions"), gensym(key ? key : ""), &text) == KERNEL_ERR_NONE && text) return text;
    return key ? key : "";
}

// Lists the undo stack from its end, so that the step on top comes first: with A, B and C on the
// stack in that order, the answer is C, B, A. Each entry has the step's name and the number of
// entries in its do list. The names are for reading only; the commands stay with the manager.
std::vector<UndoStep> undoSteps(t_object *controller) {
    std::vector<UndoStep> steps;
    t_jpatchercontroller *c = cast(controller);
    t_linklist *stack = c && c->undomanager ? c->undomanager->undostack : nullptr;
    if (!stack) return steps;
    // The index is tested and then lowered, so a stack of 3 is read at 2, 1 and 0, and an empty
    // one not at all.
    for (t_atom_long i = linklist_getsize(stack); i-- > 0;)
        if (t_undoable_command *command = undoable_command_cast(linklist_getindex(stack, i)))
            steps.push_back({command->name ? command->name : "", int(linklist_getsize(command->dolist))});
    return steps;
}

// 0 means that no transaction is open, or that the object is no live controller; the two are not
// told apart.
int transactionDepth(t_object *controller) {
    t_jpatchercontroller *c = cast(controller);
    return c ? c->depth : 0;
}

} // namespace tessel::editing
