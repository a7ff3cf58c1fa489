// The snapshot sidebar object "snapshotwindow": its patcher with the list
// box, its patcher view (shown in a window's sidebar, or as a window of its
// own), the target it follows (the selection of the owning window's
// current tab, or that tab's patcher in the patcher-snapshots mode) and the
// commands on the target's snapshots.
#include <cstdio>
#include <string>

#include "app/patcher_services.h"
#include "dataview/sidebar/tab_patcherview.h"
#include "inspector/snapshots/snapshot_sidebar.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::inspector {

// Keeps one attached target up to date and turns named commands into messages to it. Notifications
// about the active window, the view, the selection and the target arrive in windowNotify and
// mostly lead to reevaluate, which picks a candidate and hands it to setTarget; there the list
// box, title and autosave state are brought in line. Commands run the other way: commandAction
// looks the name up in kCommands, the action checks the target and the selected row, and the
// message goes out, inside an EditContext when the target's patcher should record it. Pointers to
// freed objects are cleared in windowNotify, so callers test them before use.
void snapshotlistview_initclass();

namespace {

// The snapshot list's own edits are made inside this event context.
constexpr int32_t kSnapshotCommandVariant = 772;

// The kernel handles this struct as a plain t_object, so ob has to stay the first member. The
// pointers marked attached are registered for notifications: detach the old object before
// overwriting one, or it keeps notifying this object.
struct t_snapshotwindow {
    t_object ob;
    t_object *patcher;     // owned
    t_object *view;        // the sidebar's patcher view
    t_object *listbox;     // in the patcher
    t_object *owningview;  // the window whose sidebar this is, or null
    // The owning view's holder, which followWindow compares with the newly active window; stays
    // unset when there is no owning view.
    t_object *holder;
    t_object *trackedview; // attached
    t_object *app;         // `tessel`, attached
    t_object *target;      // attached, or null
    // Nonzero between "startdrag" and "enddrag" of the tracked view; selection changes are ignored
    // meanwhile.
    char dragging;
};

t_class *s_class = nullptr;
// The patcher-snapshots mode. It is a static, so one setting serves all sidebars, and it starts
// switched on for each run.
bool s_patcherSnapshots = true;

t_symbol *sym(const char *s) { return gensym(s); }
bool live(t_object *o) { return o && object::isLiveObject(o); }

// A lookup can answer with method_false, a non-null placeholder, so a null test alone would take
// an unsupported message for a supported one.
bool hasRealMethod(t_object *o, const char *name) {
    method m = o ? object_getmethod(o, sym(name)) : nullptr;
    return m && m != reinterpret_cast<method>(method_false);
}

// For methods that return an integer through the pointer-sized result of object_method. A null or
// dead object answers 0, which callers read as "no" or "none".
t_atom_long askLong(t_object *o, const char *selector) {
    return live(o) ? t_atom_long(intptr_t(object_method(o, sym(selector)))) : 0;
}

t_atom_long selected(t_snapshotwindow *x) { return x->listbox ? snapshotlistview_selected(x->listbox) : -1; }

// Tests for a live object first, so callers may pass null, as setTarget does when nothing is
// selected.
void attach(t_snapshotwindow *x, t_object *o) {
    if (live(o)) object_attach_byptr_register(x, o, sym("nobox"));
}
void detach(t_snapshotwindow *x, t_object *o) {
    if (live(o)) object_detach_byptr(x, o);
}

// Names the target by "patcher", else by its "helpname" answer, else by its class name, which also
// covers an empty help name. The name goes through the translated format, so a patcher gives
// "patcher snapshots" where the format is untranslated; snprintf cuts a title that would pass 511
// characters.
void updateTitle(t_snapshotwindow *x) {
    std::string title;
    if (live(x->target)) {
        std::string name;
        if (object_classname(x->target) == sym("jpatcher")) {
            name = "patcher";
        } else if (hasRealMethod(x->target, "helpname")) {
            char text[256] = "";
            object_method(x->target, sym("helpname"), text);
            name = text;
        }
        if (name.empty()) name = object_classname(x->target)->s_name;
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, str_tr("%s snapshots"), name.c_str());
        title = buffer;
    } else {
        title = str_tr("snapshots");
    }
    if (live(x->patcher)) object_attr_setsym(x->patcher, sym("title"), gensym(title.c_str()));
}

// The one place that assigns a new target; null or a dead object means no target. The old target
// is detached before the pointer changes, since afterwards it could no longer be reached. The list
// box is given the new target before the title and the autosave state are announced.
void setTarget(t_snapshotwindow *x, t_object *target) {
    detach(x, x->target);
    x->target = live(target) ? target : nullptr;
    attach(x, x->target);
    if (x->listbox) object_attr_setobj(x->listbox, sym("refobject"), x->target);
    updateTitle(x);
    object_notify(x, sym("updateautosavesnapshotstate"), nullptr);
}

// Stretches the list box over the whole view: a view of 250 by 600 gives {0, 0, 250, 600}. The
// view's position is dropped because the box's rectangle is in patcher coordinates. Patching and
// presentation have separate rectangles, so the one the view currently shows is set.
void sizeListBox(t_snapshotwindow *x) {
    t_rect r{};
    if (!live(x->view) || !x->listbox || object_attr_get_rect(x->view, sym("rect"), &r) != KERNEL_ERR_NONE) return;
    const double rect[4] = {0, 0, r.width, r.height};
    const bool presentation = object_attr_getlong(x->view, sym("presentation")) != 0;
    object_attr_setdouble_array(x->listbox, sym(presentation ? "presentation_rect" : "patching_rect"), 4,
                                const_cast<double *>(rect));
}

// Chooses the target from the tracked view's selection. One selected box counts if its object, or
// the box itself when it has none, supports snapshots; with nothing selected the patcher counts if
// the mode is on. Two or more boxes, or one unsuitable box, leave no candidate and so clear the
// target. A hidden view skips the work, and the "visible" notification makes up for it later.
void reevaluate(t_snapshotwindow *x) {
    if (!live(x->view) || !object_attr_getlong(x->view, sym("visible"))) return;
    t_object *candidate = nullptr;
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    if (live(x->trackedview)) object_attr_getvalueof(x->trackedview, sym("selectedboxes"), &n, &boxes);
    if (n == 1 && boxes && atom_gettype(boxes) == ATOMTYPE_OBJ) {
        t_object *box = static_cast<t_object *>(atom_getobj(boxes));
        t_object *o = box ? jbox_get_object(box) : nullptr;
        if (!o) o = box;
        if (hasRealMethod(o, "snapshotsupported") && askLong(o, "snapshotsupported")) candidate = o;
    } else if (n == 0 && s_patcherSnapshots && live(x->trackedview)) {
        t_object *p = patcherview_get_patcher(x->trackedview);
        if (hasRealMethod(p, "cansnapshot")) candidate = p;
    }
    // The attribute getter filled this array from a null pointer, so it belongs to this function.
    // The candidate was already read out of it.
    sysmem_freeptr(boxes);
    // While a row's name is being edited (rowtoedit is not -1) and the target is unchanged, the
    // list is left alone, so that a passing notification does not assign its refobject anew in the
    // middle of the edit. A different target still goes through.
    if (candidate == x->target && x->listbox && object_attr_getlong(x->listbox, sym("rowtoedit")) != -1) return;
    setTarget(x, candidate);
    sizeListBox(x);
}

// Moves the tracking to the owning view's current tab when its window becomes active. Other
// windows are ignored, as is a window whose associated view is the sidebar's own or already
// tracked, so clicking in the sidebar keeps the target. Without an owning view nothing is
// followed.
void followWindow(t_snapshotwindow *x, t_object *window) {
    if (!live(window) || !live(x->owningview)) return;
    t_object *v = nullptr;
    object_method(window, sym("getassoc"), &v);
    if (v == x->view || v == x->trackedview || window != x->holder) return;
    detach(x, x->trackedview);
    t_object *current = nullptr;
    object_method(x->owningview, sym("currenttabpatcherview"), &current);
    x->trackedview = live(current) ? current : x->owningview;
    attach(x, x->trackedview);
    reevaluate(x);
}

// --- the object ---

t_object *makePatcher() {
    t_jrgba bg{0, 0, 0, 0};
    jcolor_getcolor(sym("inspector_background"), &bg, nullptr);
    return app::newLockedPatcher(dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title snapshots @bgcolor %.6f %.6f "
                                                    "%.6f %.6f @presentation 0 @noedit 1 @toolbarid snapshots",
                                                    600.0, 100.0, 250.0, 600.0, bg.red, bg.green, bg.blue, bg.alpha),
                                 false);
}

// With the flag, a view without a window of its own (for a sidebar).
void *makepatcherviewMessage(t_snapshotwindow *x, t_atom_long flag) {
    return dataview::sidebar_remakepatcherview(&x->ob, &x->view, x->patcher, flag);
}

// Returns null if the object or its patcher cannot be made. The list box exists and knows its
// owner before setTarget runs, because setTarget passes the target on to it. The active window is
// read at the start, before a window of the object's own is shown and could become the active one.
void *windowNew(t_object *target, t_object *owningview) {
    auto *app = static_cast<t_object *>(sym("tessel")->s_thing);
    t_object *active = live(app) ? static_cast<t_object *>(object_attr_getobj(app, sym("activewindow"))) : nullptr;
    auto *x = static_cast<t_snapshotwindow *>(object_alloc(s_class));
    if (!x) return nullptr;
    x->owningview = live(owningview) ? owningview : nullptr;
    x->dragging = 0;
    x->patcher = makePatcher();
    if (!x->patcher) {
        object_free(x);
        return nullptr;
    }
    attach(x, x->patcher);
    x->listbox = newobject_sprintf(x->patcher, "@tesselclass snapshotlistview @patching_rect %.2f %.2f %.2f %.2f", 600.0,
                                   100.0, 250.0, 600.0);
    if (x->listbox) object_attr_setobj(x->listbox, sym("owner"), &x->ob);
    setTarget(x, target);
    if (x->listbox) object_attach_byptr_register(x, x->listbox, sym("box"));
    // With an owning view, only the holder and the tracked tab are set here and no view is made
    // yet. Otherwise the object makes its own view and shows the patcher as a window.
    if (x->owningview) {
        // The drawer asks for the sidebar's view itself; a view to show.
        t_object *holder = nullptr;
        object_method(x->owningview, sym("getholder"), &holder);
        x->holder = holder;
        t_object *current = nullptr;
        object_method(x->owningview, sym("currenttabpatcherview"), &current);
        x->trackedview = live(current) ? current : x->owningview;
        attach(x, x->trackedview);
    } else {
        makepatcherviewMessage(x, 1);
        object_method(x->patcher, sym("vis"));
    }
    if (live(app)) {
        x->app = app;
        attach(x, app);
    }
    // Comes last because followWindow relies on the holder, the owning view and the tracked view
    // being set.
    if (live(active)) followWindow(x, active);
    return x;
}

// Detaches from everything watched before freeing the owned patcher. The patcher pointer is
// cleared and detached first, so that freeing it does not send a "free" notification back here and
// start a second release.
void windowFree(t_snapshotwindow *x) {
    detach(x, x->app);
    detach(x, x->target);
    detach(x, x->trackedview);
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        detach(x, x->view);
        detach(x, p);
        x->view = nullptr;
        x->listbox = nullptr;
        object_free(p);
    }
}

t_symbol *attrName(void *data) { return data ? static_cast<t_symbol *>(object_method(data, sym("getname"))) : nullptr; }

// Dispatches on the message first and then on the sender, since the same message comes from
// several attached objects.
void *windowNotify(t_snapshotwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == sym("free")) {
        // The patcher went away by itself, for instance with its window, and the object goes with
        // it. Clearing the pointers before object_free makes windowFree skip its patcher branch,
        // which would otherwise free the patcher twice.
        if (sender == x->patcher) {
            detach(x, x->patcher);
            detach(x, x->view);
            x->patcher = x->view = x->listbox = nullptr;
            object_free(x);
        } else if (sender == x->trackedview) {
            x->trackedview = nullptr;
        } else if (sender == x->target) {
            x->target = nullptr;
        } else if (sender == x->view) {
            x->view = nullptr;
        } else if (sender == x->listbox) {
            x->listbox = nullptr;
        }
    } else if (msg == sym("attr_modified")) {
        t_symbol *name = attrName(data);
        if (sender == x->app && name == sym("activewindow")) {
            followWindow(x, static_cast<t_object *>(object_attr_getobj(x->app, sym("activewindow"))));
        } else if (sender == x->view && name == sym("rect")) {
            sizeListBox(x);
        } else if (sender == x->view && name == sym("visible")) {
            reevaluate(x);
        } else if (sender == x->target && name == sym("snapshotvalid")) {
            reevaluate(x);
            if (x->listbox) snapshotlistview_refresh(x->listbox);
        } else if (sender == x->trackedview && name == sym("selectedboxes") && !x->dragging) {
            reevaluate(x);
        }
    } else if (msg == sym("startdrag") && sender == x->trackedview) {
        x->dragging = 1;
    } else if (msg == sym("enddrag") && sender == x->trackedview) {
        x->dragging = 0;
        reevaluate(x);
    } else if (msg == sym("snapshotlistchanged") && sender == x->target) {
        reevaluate(x);
        // reevaluate may return early while a row is edited or the view is hidden, so the list is
        // refreshed separately.
        if (x->listbox) snapshotlistview_refresh(x->listbox);
    }
    return nullptr;
}

// --- the commands ---

bool ready(t_snapshotwindow *x) { return live(x->target) && x->listbox; }

// Sends one integer argument. With edit set the message runs in the edit context and becomes an
// undoable step; restore and export pass false because they do not change the list.
void longMessage(t_object *target, const char *selector, t_atom_long v, bool edit) {
    t_atom a;
    atom_setlong(&a, v);
    if (edit) snapshotsidebar_sendedit(target, sym(selector), 1, &a);
    else object_method_typed(target, sym(selector), 1, &a, nullptr);
}

t_atom_long restoreCommand(t_snapshotwindow *x) {
    if (!ready(x) || selected(x) < 0) return -1;
    longMessage(x->target, "restore", selected(x), false);
    return 0;
}

// Retakes the selected snapshot and makes it current. The index is read once, so both messages
// mean the same row even if the edit's notifications move the selection.
t_atom_long snapshotCommand(t_snapshotwindow *x) {
    if (!ready(x) || selected(x) < 0) return -1;
    const t_atom_long index = selected(x);
    longMessage(x->target, "snapshot", index, true);
    object_method(x->target, sym("setcurrentsnapshot"), reinterpret_cast<void *>(intptr_t(index)));
    return 0;
}

// Appends by passing the present count as the index: with three snapshots, at 0 to 2, the new one
// goes to 3. The target proposes the name from the last selected row, and an empty symbol stands
// in if it proposes none.
t_atom_long addCommand(t_snapshotwindow *x) {
    if (!ready(x)) return -1;
    const t_atom_long last = object_attr_getlong(x->listbox, sym("lastselectedrow"));
    auto *name = static_cast<t_symbol *>(object_method(x->target, sym("proposename"), reinterpret_cast<void *>(intptr_t(last))));
    t_atom args[2];
    atom_setlong(args, askLong(x->target, "getnumsnapshots"));
    atom_setsym(args + 1, name ? name : sym(""));
    snapshotsidebar_sendedit(x->target, sym("addsnapshot"), 2, args);
    // Tested again because the edit sends messages that can reach windowNotify, which may have
    // cleared the list box. The refresh comes before the selection so that the new row exists when
    // it is selected.
    if (x->listbox) {
        snapshotlistview_refresh(x->listbox);
        snapshotlistview_select(x->listbox, askLong(x->target, "getcurrentsnapshot"));
    }
    return 0;
}

// Only sets rowtoedit on the list box; the same attribute keeps reevaluate from disturbing the
// edit.
t_atom_long editCommand(t_snapshotwindow *x) {
    if (!ready(x) || selected(x) < 0) return -1;
    object_attr_setlong(x->listbox, sym("rowtoedit"), selected(x));
    return 0;
}

t_atom_long deleteCommand(t_snapshotwindow *x) {
    if (!ready(x) || selected(x) < 0) return -1;
    longMessage(x->target, "deletesnapshot", selected(x), true);
    return 0;
}

t_atom_long exportAllCommand(t_snapshotwindow *x) {
    if (!ready(x)) return -1;
    object_method_typed(x->target, sym("exportallsnapshots"), 0, nullptr, nullptr);
    return 0;
}

t_atom_long exportCommand(t_snapshotwindow *x) {
    if (!ready(x) || selected(x) < 0) return -1;
    longMessage(x->target, "exportsnapshot", selected(x), false);
    return 0;
}

t_atom_long importCommand(t_snapshotwindow *x) {
    if (!ready(x)) return -1;
    object_method_typed(x->target, sym("importsnapshots"), 0, nullptr, nullptr);
    return 0;
}

t_atom_long closesidebarCommand(t_snapshotwindow *x) {
    if (live(x->trackedview)) object_method(x->trackedview, sym("closesidebar"));
    return 0;
}

// The target is chosen again at once, as the mode decides whether an empty selection means the
// patcher.
t_atom_long patcherSnapshotsCommand(t_snapshotwindow *x) {
    s_patcherSnapshots = !s_patcherSnapshots;
    reevaluate(x);
    return 0;
}

t_object *controllerOf(t_snapshotwindow *x) {
    t_object *p = live(x->trackedview) ? patcherview_get_patcher(x->trackedview) : nullptr;
    return p ? jpatcher_get_controller(p) : nullptr;
}

// Undo and redo from the sidebar touch only its own steps: the patcher's next step must be in the
// category "snapshotlist". If the user moved a box after deleting a snapshot, the move is on top
// and the sidebar's undo does nothing.
bool snapshotStepOnTop(t_snapshotwindow *x, bool undo) {
    t_object *c = controllerOf(x);
    if (!c || !object_method(c, sym(undo ? "canundo" : "canredo"))) return false;
    return static_cast<t_symbol *>(object_method(c, sym(undo ? "topundocategory" : "topredocategory"))) ==
           sym("snapshotlist");
}

t_atom_long undoCommand(t_snapshotwindow *x) {
    if (snapshotStepOnTop(x, true)) object_method(controllerOf(x), sym("undo"));
    return 0;
}
t_atom_long redoCommand(t_snapshotwindow *x) {
    if (snapshotStepOnTop(x, false)) object_method(controllerOf(x), sym("redo"));
    return 0;
}

// The command enablers, by name.
t_atom_long enabled(t_snapshotwindow *x, t_symbol *command) {
    const std::string c = command ? command->s_name : "";
    const t_atom_long sel = selected(x);
    if (c == "snapshotwindowrestore" || c == "snapshotwindowsnapshot" || c == "snapshotwindoweditsnapshot" ||
        c == "snapshotwindowdeletesnapshot" || c == "exportsnapshot")
        return sel >= 0;
    if (c == "snapshotwindowaddsnapshot") return live(x->target) && askLong(x->target, "cansnapshot") != 0;
    if (c == "exportallsnapshots") return live(x->target) && askLong(x->target, "getnumsnapshots") > 0;
    if (c == "importsnapshots" || c == "autosavesnapshotenabler") return live(x->target);
    // Always enabled; its check state shows whether the sidebar's view has the focus.
    if (c == "titleenabler") {
        jmenu_command_setstate(command, live(x->view) && object_method(x->view, sym("hasfocus")) ? 1 : 0);
        return 1;
    }
    if (c == "undo") return snapshotStepOnTop(x, true);
    if (c == "redo") return snapshotStepOnTop(x, false);
    return 1;
}

// Gives the enabled state both as the result and through out, which may be null. The mode's check
// mark is set here too, whatever the enabled state.
t_atom_long updatecommandMessage(t_snapshotwindow *x, t_symbol *command, int32_t *out) {
    const t_atom_long on = enabled(x, command);
    if (command == sym("sidebarpatchersnapshots")) jmenu_command_setstate(command, s_patcherSnapshots ? 1 : 0);
    if (out) *out = int32_t(on);
    return on;
}

// The commands, as menus, toolbars and the list reach them.
struct CommandRow {
    const char *name;
    t_atom_long (*action)(t_snapshotwindow *);
};
// Both the class registration and commandAction walk this table, so a new command needs only a row
// here, plus a case in enabled if it is not always available. A null action marks an entry that
// exists for its state alone.
const CommandRow kCommands[] = {
    {"closesidebar", closesidebarCommand},
    {"titleenabler", nullptr},
    {"sidebarpatchersnapshots", patcherSnapshotsCommand},
    {"snapshotwindowrestore", restoreCommand},
    {"snapshotwindowsnapshot", snapshotCommand},
    {"snapshotwindowaddsnapshot", addCommand},
    {"snapshotwindoweditsnapshot", editCommand},
    {"snapshotwindowdeletesnapshot", deleteCommand},
    {"exportallsnapshots", exportAllCommand},
    {"exportsnapshot", exportCommand},
    {"importsnapshots", importCommand},
    {"autosavesnapshotenabler", nullptr},
    {"undo", undoCommand},
    {"redo", redoCommand},
};

// The action's result, 0 or -1, goes into rv; the return value stays KERNEL_ERR_NONE even if the
// action declined. A row without an action gives 0.
t_max_err commandAction(t_snapshotwindow *x, t_symbol *s, t_atom_long, t_atom *, t_atom *rv) {
    t_atom_long result = 0;
    for (const CommandRow &row : kCommands)
        if (s == sym(row.name) && row.action) result = row.action(x);
    if (rv) atom_setlong(rv, result);
    return KERNEL_ERR_NONE;
}

// Hides the mode's button while a box is the target, since the mode matters only when nothing is
// selected.
t_atom_long toolbarcommandvisibleMessage(t_snapshotwindow *x, t_symbol *command) {
    if (command != sym("sidebarpatchersnapshots")) return 1;
    return !live(x->target) || object_classname(x->target) == sym("jpatcher");
}

void *doubleclickedMessage(t_snapshotwindow *x) {
    if (live(x->target) && selected(x) >= 0) restoreCommand(x);
    return nullptr;
}

t_atom_long getautosaveMessage(t_snapshotwindow *x) {
    return live(x->target) ? object_attr_getlong(x->target, sym("autosavesnapshot")) : 0;
}

// Prefers the patcher's controller when it handles "autosavesnapshot", and sets the target's
// attribute directly otherwise.
void *setautosaveMessage(t_snapshotwindow *x, t_atom_long flag) {
    if (!live(x->target)) return nullptr;
    if (t_object *c = controllerOf(x); c && hasRealMethod(c, "autosavesnapshot"))
        object_method(c, sym("autosavesnapshot"), x->target, reinterpret_cast<void *>(intptr_t(flag)));
    else object_attr_setlong(x->target, sym("autosavesnapshot"), flag);
    return nullptr;
}

} // namespace

namespace {

// The context in which the snapshot list records an edit as undoable.
class EditContext {
public:
    // Makes the new context current and keeps the one it replaces, so edits can nest. If no
    // context can be made, the message is still sent, just without one.
    explicit EditContext(t_object *target)
        : ec_(eventcontext_new(EVENTCONTEXT_CLASS_UI, kSnapshotCommandVariant, 0, target)),
          previous_(ec_ ? eventcontext_set(ec_) : nullptr) {}
    ~EditContext() {
        if (!ec_) return;
        // The previous context is put back before this one is freed; the other order would leave a
        // freed context current.
        eventcontext_set(previous_);
        eventcontext_free(ec_);
    }
    EditContext(const EditContext &) = delete;
    EditContext &operator=(const EditContext &) = delete;

private:
    // Members are initialised in declaration order and previous_ reads ec_, so ec_ has to stay
    // first.
    t_eventcontext *ec_;
    t_eventcontext *previous_;
};

} // namespace

// The context lives exactly as long as the call, so only what the target does during the message
// is recorded under it. A dead target or null message is ignored.
void snapshotsidebar_sendedit(t_object *target, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!live(target) || !s) return;
    EditContext context(target);
    object_method_typed(target, s, argc, argv, nullptr);
}

void snapshotsidebar_senddirect(t_object *target, t_symbol *s, void *a, void *b) {
    if (!live(target) || !s) return;
    EditContext context(target);
    object_method(target, s, a, b);
}

// Repeated calls do nothing once s_class is set. The list box class is registered first because
// windowNew creates a box of it.
void snapshotsidebar_initclasses() {
    if (s_class) return;
    snapshotlistview_initclass();
    t_class *c = class_new("snapshotwindow", M(windowNew), M(windowFree), int32_t(sizeof(t_snapshotwindow)), nullptr,
                           ATOMTYPE_CANT, 0);
    const struct {
        method fn;
        const char *name;
    } messages[] = {
        {M(makepatcherviewMessage), "makepatcherview"},
        {M(windowNotify), "notify"},
        {M(getautosaveMessage), "getautosavesnapshotstate"},
        {M(setautosaveMessage), "setautosavesnapshotstate"},
        {M(toolbarcommandvisibleMessage), "toolbarcommandvisible"},
        {M(updatecommandMessage), "updatecommand"},
        {M(doubleclickedMessage), "doubleclicked"},
        {M(deleteCommand), "deleteselectedsnapshot"},
    };
    for (const auto &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    for (const CommandRow &row : kCommands) class_addcommand(c, M(commandAction), M(enabled), nullptr, row.name);
    class_register(sym("nobox"), c);
    s_class = c;
}

} // namespace tessel::inspector
