// The editing controller: the one road by which the canvas changes its
// patcher. Changes made outside an open transaction each make a transaction
// of their own, so the history always holds whole steps.
//
// The patcher and box layers reach it by message ("newobject",
// "connectobjects", "setattrforobjects", "setpatcherattrvalue"), so a drop is
// one step too (patcher/drag_record.h, DragEditStep). In its first form it
// records finished transactions (name and number of changes) for the undo
// that comes later; it undoes nothing yet.
#include "editing/patcher_controller.h"

#include "editing/patcher_clipboard.h"

#include <memory>

#include "kernel/main_thread.h"
#include "tessel/box/jbox.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/uikit/elements.h"

namespace {

using tessel::editing::Transaction;

// A long history is of no use to anyone; the oldest steps go first.
constexpr size_t kHistoryLimit = 1000;
// "setboxrect" flags: the rectangle goes through the box (jbox_applyrect).
constexpr t_atom_long kApplyThroughBox = 2;

struct State {
    int depth = 0;
    Transaction open;
    std::vector<Transaction> history;
};

struct Controller {
    t_object ob;
    t_object *patcher;
    State *state;
};

t_class *controllerClass = nullptr;

Controller *asController(t_object *x) {
    if (!x || !controllerClass || !tessel::object::isLiveObject(x) || object_class(x) != controllerClass)
        return nullptr;
    return reinterpret_cast<Controller *>(x);
}

void record(Controller *c, Transaction t) {
    if (t.changes == 0) return;
    auto &h = c->state->history;
    if (h.size() >= kHistoryLimit) h.erase(h.begin());
    h.push_back(std::move(t));
    if (c->patcher && tessel::object::isLiveObject(c->patcher)) jpatcher_set_dirty(c->patcher, 1);
}

// Counts one change: inside the open transaction, or as a step of its own.
void changed(Controller *c, const char *what) {
    if (c->state->depth > 0) ++c->state->open.changes;
    else record(c, {what, 1});
}

std::string translated(const char *name) { return tessel::editing::transactionText(name); }

void *controllerNew(t_object *patcher) {
    auto *c = static_cast<Controller *>(object_alloc(controllerClass));
    if (!c) return nullptr;
    c->patcher = patcher;
    c->state = new State;
    return c;
}

void controllerFree(Controller *c) {
    delete c->state;
    c->state = nullptr;
}

void *beginMethod(Controller *c, t_symbol *name) {
    jpatchercontroller_begintransaction_tr(&c->ob, name ? name->s_name : "");
    return nullptr;
}
void *endMethod(Controller *c) {
    jpatchercontroller_endtransaction(&c->ob);
    return nullptr;
}
void *cancelMethod(Controller *c, t_atom_long undo) {
    jpatchercontroller_canceltransaction(&c->ob, undo);
    return nullptr;
}
t_max_err setboxrectMethod(Controller *c, t_symbol *, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_setboxrect(&c->ob, argc, argv);
}
t_max_err removeobjectsMethod(Controller *c, t_symbol *, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_removeobjects(&c->ob, argc, argv);
}

// Typing into a box: the box takes its new text as one step, through its
// "entertext", or "enter" as object boxes have it (which may replace the
// box by a new one). With the fix-width flag the box that stands there
// afterwards becomes as wide as its text (in the view given, else in its
// patching rectangle): while typing, a box grows to the visible edge.
void *entertextMethod(Controller *c, t_object *box, t_atom_long fixWidth, t_object *view) {
    if (!box || !tessel::object::isLiveObject(box)) return nullptr;
    auto answer = [box](const char *selector) {
        method m = object_getmethod(box, gensym(selector));
        return m == reinterpret_cast<method>(method_false) ? nullptr : m;
    };
    method m = answer("entertext");
    if (!m) m = answer("enter");
    if (!m) return nullptr;
    jpatchercontroller_begintransaction_tr(&c->ob, "entertext");
    ++c->state->open.changes;
    t_dictionary *ref = c->patcher ? jpatcher_makeref(c->patcher, box) : nullptr;
    reinterpret_cast<void (*)(t_object *)>(m)(box);
    auto *now = ref ? static_cast<t_object *>(jpatcher_resolveref(c->patcher, ref)) : box;
    if (ref) object_free(ref);
    if (fixWidth && now && tessel::object::isLiveObject(now)) {
        t_atom where;
        if (view && tessel::object::isLiveObject(view)) atom_setobj(&where, view);
        else atom_setsym(&where, gensym("patching_rect"));
        t_atom rv;
        object_method_typed(now, gensym("bfixwidth"), 1, &where, &rv);
    }
    jpatchercontroller_endtransaction(&c->ob);
    return nullptr;
}

t_max_err replaceMethod(Controller *c, t_symbol *, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_replace(&c->ob, argc, argv);
}
t_max_err applyprototypeMethod(Controller *c, t_object *box, t_symbol *name) {
    return jpatchercontroller_applyprototype(&c->ob, box, name);
}

void *copyMethod(Controller *c, t_symbol *, t_atom_long argc, t_atom *argv) {
    tessel::editing::copyBoxes(&c->ob, argc, argv);
    return nullptr;
}
void *cutMethod(Controller *c, t_symbol *, t_atom_long argc, t_atom *argv) {
    tessel::editing::cutBoxes(&c->ob, argc, argv);
    return nullptr;
}
void *pasteMethod(Controller *c, t_atom_long) {
    tessel::editing::pasteClipboard(&c->ob);
    return nullptr;
}
void *duplicateMethod(Controller *c, t_symbol *, t_atom_long argc, t_atom *argv) {
    tessel::editing::duplicateBoxes(&c->ob, argc, argv, 10, 10);
    return nullptr;
}

// The direct calls of the layers below the editing layer (drops made by the
// patcher and its boxes), which reach the controller by message.
void *newobjectMethod(Controller *c, t_atom_long flags, t_atom *dictionary) {
    return jpatchercontroller_newobject(&c->ob, flags, dictionary);
}
void *connectobjectsMethod(Controller *c, t_object *source, t_atom_long outlet, t_object *destination,
                           t_atom_long inlet, t_atom_long extra) {
    return jpatchercontroller_connectobjects(&c->ob, source, outlet, destination, inlet, extra);
}
void *setattrforobjectsMethod(Controller *c, t_atom_long objc, t_atom *objv, t_symbol *attr, t_atom_long flags,
                              t_atom_long argc, t_atom *argv) {
    jpatchercontroller_setattrforobjects(&c->ob, objc, objv, attr, flags, argc, argv);
    return nullptr;
}
void *setpatcherattrvalueMethod(Controller *c, t_symbol *attr, t_atom_long argc, t_atom *argv) {
    jpatchercontroller_setpatcherattrvalue(&c->ob, attr, argc, argv);
    return nullptr;
}

bool isCord(t_object *o) { return object_classname(o) == gensym("jpatchline"); }

t_object *liveCord(t_object *cord) {
    return cord && tessel::object::isLiveObject(cord) && isCord(cord) ? cord : nullptr;
}

} // namespace

void patchercontroller_initclass(void) {
    if (controllerClass) return;
    t_class *k = class_new("jpatchercontroller", reinterpret_cast<method>(controllerNew),
                           reinterpret_cast<method>(controllerFree), int32_t(sizeof(Controller)), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(beginMethod), "begintransaction", ATOMTYPE_SYM, 0);
    class_addmethod(k, reinterpret_cast<method>(endMethod), "endtransaction", 0);
    class_addmethod(k, reinterpret_cast<method>(cancelMethod), "canceltransaction", ATOMTYPE_LONG, 0);
    class_addmethod(k, reinterpret_cast<method>(setboxrectMethod), "setboxrect", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(removeobjectsMethod), "removeobjects", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(entertextMethod), "entertext", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(replaceMethod), "replace", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(applyprototypeMethod), "applyprototype", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(copyMethod), "copy", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(cutMethod), "cut", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(pasteMethod), "paste", ATOMTYPE_DEFLONG, 0);
    class_addmethod(k, reinterpret_cast<method>(duplicateMethod), "duplicate", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(newobjectMethod), "newobject", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(connectobjectsMethod), "connectobjects", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(setattrforobjectsMethod), "setattrforobjects", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(setpatcherattrvalueMethod), "setpatcherattrvalue", ATOMTYPE_CANT,
                    0);
    class_register(gensym("nobox"), k);
    controllerClass = k;
}

t_max_err jpatchercontroller_begintransaction_tr(t_object *controller, const char *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    Controller *c = asController(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    if (c->state->depth++ == 0) c->state->open = {translated(name ? name : ""), 0};
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_endtransaction(t_object *controller) {
    TESSEL_ASSERT_MAIN_THREAD();
    Controller *c = asController(controller);
    if (!c || c->state->depth == 0) return KERNEL_ERR_GENERIC;
    if (--c->state->depth == 0) record(c, std::move(c->state->open));
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_canceltransaction(t_object *controller, t_atom_long) {
    Controller *c = asController(controller);
    if (!c || c->state->depth == 0) return KERNEL_ERR_GENERIC;
    if (--c->state->depth == 0) c->state->open = {};
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_replace(t_object *controller, t_atom_long argc, t_atom *argv) {
    Controller *c = asController(controller);
    if (!c || !c->patcher || argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    t_atom_long at = argv[0].a_type == ATOMTYPE_LONG ? 1 : 0;
    if (at >= argc || !atomisdictionary(argv + at) || at + 1 >= argc) return KERNEL_ERR_GENERIC;
    const t_max_err err = jpatcher_replace(c->patcher, gensym("replace"), argc - at, argv + at);
    if (err == KERNEL_ERR_NONE) changed(c, "replace");
    return err;
}

t_max_err jpatchercontroller_setboxrect(t_object *controller, t_atom_long argc, t_atom *argv) {
    Controller *c = asController(controller);
    if (!c || argc < 7 || !argv || argv[0].a_type != ATOMTYPE_SYM || argv[2].a_type != ATOMTYPE_OBJ)
        return KERNEL_ERR_GENERIC;
    auto *box = static_cast<t_object *>(argv[2].a_w.w_obj);
    if (!box || !tessel::object::isLiveObject(box)) return KERNEL_ERR_GENERIC;
    // Flag 2: the box applies the rectangle itself, a text box scaling its
    // font to the new height.
    if (atom_getlong(argv + 1) & kApplyThroughBox) {
        t_rect r{atom_getfloat(argv + 3), atom_getfloat(argv + 4), atom_getfloat(argv + 5), atom_getfloat(argv + 6)};
        jbox_applyrect(box, atom_getsym(argv), &r);
        changed(c, "setboxrect");
        return KERNEL_ERR_NONE;
    }
    t_atom rect[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, atom_getfloat(argv + 3 + i));
    const t_max_err err = object_attr_setvalueof(box, atom_getsym(argv), 4, rect);
    if (err == KERNEL_ERR_NONE) changed(c, "setboxrect");
    return err;
}

t_max_err jpatchercontroller_setattrforobjects(t_object *controller, t_atom_long objc, t_atom *objv, t_symbol *attr,
                                               t_atom_long, t_atom_long argc, t_atom *argv) {
    Controller *c = asController(controller);
    if (!c || !attr || objc < 0 || (objc > 0 && !objv) || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    bool any = false;
    t_max_err result = KERNEL_ERR_NONE;
    for (t_atom_long i = 0; i < objc; ++i) {
        if (objv[i].a_type != ATOMTYPE_OBJ || !objv[i].a_w.w_obj) continue;
        auto *o = static_cast<t_object *>(objv[i].a_w.w_obj);
        if (!tessel::object::isLiveObject(o)) continue;
        const t_max_err err = object_attr_setvalueof(o, attr, argc, argv);
        if (err == KERNEL_ERR_NONE) any = true;
        else result = err;
    }
    if (any) changed(c, "setattr");
    return result;
}

t_object *jpatchercontroller_connectobjects(t_object *controller, t_object *source, t_atom_long outlet,
                                            t_object *destination, t_atom_long inlet, t_atom_long) {
    Controller *c = asController(controller);
    if (!c || !c->patcher || !source || !destination) return nullptr;
    t_object *cord = jpatcher_makeline(c->patcher, source, outlet, destination, inlet);
    if (cord) changed(c, "connect");
    return cord;
}

t_object *jpatchercontroller_newobject(t_object *controller, t_atom_long, t_atom *dictionary) {
    TESSEL_ASSERT_MAIN_THREAD();
    Controller *c = asController(controller);
    if (!c || !c->patcher || !dictionary) return nullptr;
    t_atom rv;
    atom_setobj(&rv, nullptr);
    if (jpatcher_newobject_fromdictionary(c->patcher, gensym("newobject"), 1, dictionary, &rv) != KERNEL_ERR_NONE)
        return nullptr;
    auto *box = rv.a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(rv.a_w.w_obj) : nullptr;
    if (box) changed(c, "newobject");
    return box;
}

t_max_err jpatchercontroller_removeobjects(t_object *controller, t_atom_long argc, t_atom *argv) {
    TESSEL_ASSERT_MAIN_THREAD();
    Controller *c = asController(controller);
    if (!c || !c->patcher) return KERNEL_ERR_GENERIC;
    std::vector<t_object *> cords, boxes;
    for (t_atom_long i = 0; i < argc; ++i) {
        if (argv[i].a_type != ATOMTYPE_OBJ || !argv[i].a_w.w_obj) continue;
        auto *o = static_cast<t_object *>(argv[i].a_w.w_obj);
        (isCord(o) ? cords : boxes).push_back(o);
    }
    jpatchercontroller_begintransaction_tr(controller, "removeobjects");
    // A removed box takes its cords with it: each cord is checked again.
    for (t_object *cord : cords)
        if (tessel::object::isLiveObject(cord)) {
            object_free(cord);
            ++c->state->open.changes;
        }
    for (t_object *box : boxes)
        if (tessel::object::isLiveObject(box)) {
            jpatcher_deleteobj(c->patcher, box);
            ++c->state->open.changes;
        }
    return jpatchercontroller_endtransaction(controller);
}

t_max_err jpatchercontroller_movesegment(t_object *controller, t_object *cord, t_atom_long, t_atom_long index,
                                         double dx, double dy) {
    Controller *c = asController(controller);
    if (!c || !liveCord(cord)) return KERNEL_ERR_GENERIC;
    t_atom av[3];
    atom_setlong(av, index);
    atom_setfloat(av + 1, dx);
    atom_setfloat(av + 2, dy);
    t_atom rv;
    atom_setlong(&rv, 0);
    const t_max_err err = object_method_typed(cord, gensym("movesegment"), 3, av, &rv);
    if (err == KERNEL_ERR_NONE) changed(c, "movesegment");
    return err;
}

t_max_err jpatchercontroller_removesegment(t_object *controller, t_object *cord, t_atom_long index) {
    Controller *c = asController(controller);
    if (!c || !liveCord(cord)) return KERNEL_ERR_GENERIC;
    jpatchercontroller_begintransaction_tr(controller, "removesegment");
    t_atom a;
    atom_setlong(&a, index);
    t_atom rv;
    atom_setlong(&rv, 0);
    if (object_method_typed(cord, gensym("removesegment"), 1, &a, &rv) == KERNEL_ERR_NONE) ++c->state->open.changes;
    return jpatchercontroller_endtransaction(controller);
}

t_max_err jpatchercontroller_movemidpoints(t_object *controller, t_atom_long, t_object *cord, double dx, double dy) {
    Controller *c = asController(controller);
    if (!c || !liveCord(cord)) return KERNEL_ERR_GENERIC;
    if (dx == 0 && dy == 0) return KERNEL_ERR_NONE;
    t_atom av[2];
    atom_setfloat(av, dx);
    atom_setfloat(av + 1, dy);
    t_atom rv;
    atom_setlong(&rv, 0);
    const t_max_err err = object_method_typed(cord, gensym("offsetmidpoints"), 2, av, &rv);
    if (err == KERNEL_ERR_NONE) changed(c, "movemidpoints");
    return err;
}

t_max_err jpatchercontroller_setpatcherattrvalue(t_object *controller, t_symbol *attr, t_atom_long argc,
                                                 t_atom *argv) {
    Controller *c = asController(controller);
    if (!c || !c->patcher || !attr || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    const t_max_err err = object_attr_setvalueof(c->patcher, attr, argc, argv);
    if (err == KERNEL_ERR_NONE) changed(c, "setpatcherattr");
    return err;
}

namespace tessel::editing {

std::string transactionText(const char *key) {
    const char *text = nullptr;
    if (elements_lookup(gensym("transactions"), gensym(key), &text) == KERNEL_ERR_NONE && text) return text;
    return key;
}

void copyBoxes(t_object *controller, t_atom_long argc, t_atom *argv) {
    Controller *c = asController(controller);
    if (!c || argc <= 0 || !argv) return;
    clipboard().take(c->patcher, argc, argv);
    clipboardPasteCount() = 0;
}

void cutBoxes(t_object *controller, t_atom_long argc, t_atom *argv) {
    Controller *c = asController(controller);
    if (!c || argc <= 0 || !argv) return;
    copyBoxes(controller, argc, argv);
    jpatchercontroller_begintransaction_tr(controller, "cut");
    jpatchercontroller_removeobjects(controller, argc, argv);
    jpatchercontroller_endtransaction(controller);
}

std::vector<t_object *> pasteClipboard(t_object *controller) {
    Controller *c = asController(controller);
    if (!c || clipboard().empty()) return {};
    const double step = 10.0 * ++clipboardPasteCount();
    jpatchercontroller_begintransaction_tr(controller, "paste");
    std::vector<t_object *> made = clipboard().paste(controller, step, step);
    jpatchercontroller_endtransaction(controller);
    return made;
}

std::vector<t_object *> pasteClipboardAt(t_object *controller, double x, double y) {
    Controller *c = asController(controller);
    double ox = 0, oy = 0;
    if (!c || clipboard().empty() || !clipboard().origin(ox, oy)) return {};
    jpatchercontroller_begintransaction_tr(controller, "paste");
    std::vector<t_object *> made = clipboard().paste(controller, x - ox, y - oy);
    jpatchercontroller_endtransaction(controller);
    return made;
}

std::vector<t_object *> duplicateBoxes(t_object *controller, t_atom_long argc, t_atom *argv, double dx, double dy) {
    Controller *c = asController(controller);
    if (!c || argc <= 0 || !argv) return {};
    BoxCopy copy;
    copy.take(c->patcher, argc, argv);
    jpatchercontroller_begintransaction_tr(controller, "duplicate");
    std::vector<t_object *> made = copy.paste(controller, dx, dy);
    jpatchercontroller_endtransaction(controller);
    return made;
}

const std::vector<Transaction> &transactionHistory(t_object *controller) {
    static const std::vector<Transaction> none;
    Controller *c = asController(controller);
    return c ? c->state->history : none;
}

int transactionDepth(t_object *controller) {
    Controller *c = asController(controller);
    return c ? c->state->depth : 0;
}

void renameTransaction(t_object *controller, const char *key) {
    Controller *c = asController(controller);
    if (c && c->state->depth > 0) c->state->open.name = translated(key ? key : "");
}

} // namespace tessel::editing
