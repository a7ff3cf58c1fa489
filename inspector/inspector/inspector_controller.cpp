// The inspector controller: what the inspector window shows. It watches the
// application's active window and the selection of its target patcher view;
// every new selection gets a new inspector box in the window's patcher, under
// a tab bar that picks the view. The global controller runs the floating
// inspector window; the patcher view's "inspector" message and its "dialog"
// command open it on the selected boxes.
#include "inspector/inspector/inspector_controller.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/patcher_services.h"
#include "files/plugin_loading.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/objectlist.h"
#include "object/liveness.h"
#include "patcherview/patcherview_record.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/jmenu.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/dataview/clue.h"
#include "tessel/inspector/console.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "dataview/model/dataview_record.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/object/obex.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace tessel::inspector {

namespace {

// The height showheader gives a hidden column header. Hiding sets the height to 0, so the data
// view's height itself is the record of whether the header is shown.
constexpr double kColumnHeaderHeight = 24;
// Left, top, width and height of the window while the preferences hold no usable rectangle: fewer
// than four values, or a width of 0.
constexpr double kDefaultRect[4] = {200, 200, 500, 400};
constexpr double kSearchFieldRoom = 324; // wider than this, the search field stands beside the tabs
constexpr double kTabsWidthBesideSearch = 260;

// State of one inspector: the global controller for the floating window, or one controller per
// holder for the sidebars. Control runs in a circle. The followed view reports a selection change,
// checkselection compares it with the inspectees, inspector_inspect rebuilds the box and tab bar,
// and the bar's notice selects the box's view. The object pointers can outlive what they point to,
// so they are cleared when a "free" notice arrives and mostly tested with live() before use.
struct t_inspectorcontroller {
    t_object ob;
    // The list the next selection is compared with. It is null once the window patcher has gone,
    // and an empty list after inspecting nothing.
    t_objectlist *inspectees; // owned
    t_object *patcher;        // the window's patcher; owned
    // The view that shows the window's patcher; null until inspector_openwindow has run. Its
    // "visible" attribute decides whether checkselection does any work.
    t_object *view;
    t_object *box;            // the current inspector box
    t_object *app;
    t_object *target;         // the followed patcher view; attached
    // What the followed view answers to "getholder". For a sidebar controller it is also the key
    // in holderTable, so the two must change together.
    t_object *holder;
    t_object *title, *tabbar, *search;
    // On between the target's "startdrag" and "enddrag". Selection notices are dropped meanwhile
    // and a single check follows the drag.
    char dragging;
    // Inside a transaction of the target a selection change is only noted in the second flag; the
    // end of the transaction then does one check for all the changes.
    char transaction, selectionchanged;
    char showattrdetails;
    // Lets a sidebar controller fall back on the patcher itself when no box is selected. The
    // floating window does so whatever this flag says.
    char sidebarpatcher;
    // The patcher while it is inspected itself; null while boxes are inspected.
    t_object *inspectedpatcher;
    // The view the tab bar chose last, an InspectorView value. It is applied again after a redraw
    // or a search.
    t_atom_long view_number;
    double tabbarheight;
    // Widths saved when the window's view hides and put back on the next box that is built, since
    // each new selection brings a new table; owned.
    t_dictionary *columnwidths;
    t_atom_long sidebar;
    t_object *line;
    // The rectangle a window made from the remembered one is given once it
    // shows: the view's rectangle setter gives back the window its getter
    // described, which the window's first rectangle does not.
    double pendingrect[4];
    char haspendingrect;
};

// Null until inspectorcontroller_initclass has registered the class. While it is null,
// asController answers null for every object.
t_class *controllerClass = nullptr;
t_inspectorcontroller *globalController = nullptr;
// The starting value of sidebarpatcher for each new controller, flipped along with the flag of the
// controller that gets the command.
bool sidebarPatcherToggle = false;

t_symbol *sym(const char *s) { return gensym(s); }

// The sidebar controllers by holder, at most one each. The table does not own them: a controller
// whose target is freed takes its entry out here before it is freed itself.
std::map<t_object *, t_inspectorcontroller *> &holderTable() {
    static std::map<t_object *, t_inspectorcontroller *> table;
    return table;
}

// Lets the exported functions accept an arbitrary object: null, a freed object or one of another
// class gives null. Liveness is tested before the class, because asking for the class reads the
// object.
t_inspectorcontroller *asController(t_object *o) {
    return o && controllerClass && object::isLiveObject(o) && object_class(o) == controllerClass
               ? reinterpret_cast<t_inspectorcontroller *>(o)
               : nullptr;
}

bool live(t_object *o) { return o && object::isLiveObject(o); }

t_inspector *boxOf(t_inspectorcontroller *x) { return x->box ? inspectorOf(x->box) : nullptr; }

// The patcher shown in a view; null for a null or freed view, so callers can use the result as
// their only test.
t_object *viewPatcher(t_object *view) {
    return live(view) ? static_cast<t_object *>(object_attr_getobj(view, sym("patcher"))) : nullptr;
}

bool isPatcher(t_object *o) { return o && object_classname(o) == sym("jpatcher"); }

// Makes the controller a client of the object, so its notices arrive in controllerNotify.
void attach(t_inspectorcontroller *x, t_object *o) {
    if (o) object_attach_byptr_register(x, o, sym("nobox"));
}

// Drops one piece of the window. The caller's pointer is cleared first, so nothing that runs
// during the removal finds it through the controller, and the detach keeps the controller from
// hearing the "free" of a piece it removes itself. A piece that is already gone is only forgotten.
void freeAndForget(t_inspectorcontroller *x, t_object *&o) {
    if (!o) return;
    t_object *gone = o;
    o = nullptr;
    if (live(gone)) {
        object_detach_byptr(x, gone);
        if (t_object *patcher = x->patcher) {
            // A box of the window patcher goes through its patcher.
            if (jbox_get_patcher(gone) == patcher) {
                jpatcher_deleteobj(patcher, gone);
                return;
            }
        }
        object_free(gone);
    }
}

// The inspector box is its own object.
t_object *boxObject(t_object *box) { return box; }

// Builds the title from the display name of the inspected class, so a name "slider" gives the
// translation of "slider inspector". An empty name gives the plain word. The text goes to the
// title box if there is one, else to the window patcher's title.
void settitle(t_inspectorcontroller *x) {
    const bool patcher = isPatcher(objectlist_first(x->inspectees));
    t_symbol *name = x->inspectees ? objectlist_getclassdisplayname(x->inspectees, !patcher, x->sidebar != 0)
                                   : gensym("");
    char title[512];
    if (!name || !*name->s_name) std::snprintf(title, sizeof title, "%s", str_tr("inspector"));
    else sprintf_tr(title, "%s inspector", name->s_name);
    if (x->title) object_method(x->title, sym("text"), gensym(title));
    else if (x->patcher) object_attr_setsym(x->patcher, sym("title"), gensym(title));
}

void layout(t_inspectorcontroller *x) {
    if (x->patcher)
        inspector_layoutwindow(x->patcher, x->box, x->title, x->tabbar, x->search, x->line, x->tabbarheight);
}

// Chooses the view of a freshly built box: the tab remembered for these objects, else the stored
// tab number, else a default. A stored -1 counts as no choice and gives the common view when the
// box has separate inner objects, the basic view otherwise.
void selectFirstView(t_inspectorcontroller *x) {
    t_inspector *box = boxOf(x);
    if (!box) return;
    t_symbol *tab = inspector_rememberedtab(x->inspectees);
    t_atom_long number = preferences_getlong("inspector_tab");
    if (number == -1) number = box->inner ? kViewCommon : kViewBasic;
    if (x->tabbar) {
        // Only the tab bar is told here. The table gets its view in selecttab, when the bar's
        // "activetab" notice comes back, so the bar must already be attached to the controller.
        if (tab) object_method(x->tabbar, sym("symbol"), tab);
        else object_method(x->tabbar, sym("int"), number);
        return;
    }
    // Without a tab bar to choose with, every attribute is shown.
    x->view_number = kViewAll;
    // The search text is set before the view is selected, as in the other places that do both,
    // because a row is shown only when it passes the view and the search.
    inspector_setsearch(box, gensym(""));
    inspector_selectview(box, kViewAll);
}

// Makes the window patcher at the remembered rectangle, or at the default one. The rectangle is
// kept a second time in pendingrect, since the view that has to receive it does not exist yet.
void makeWindowPatcher(t_inspectorcontroller *x) {
    t_atom_long n = 0;
    t_atom *rect = nullptr;
    double r[4] = {kDefaultRect[0], kDefaultRect[1], kDefaultRect[2], kDefaultRect[3]};
    // A remembered width of 0 counts as no rectangle; using it would open a window without a
    // usable area.
    if (preferences_getatoms("inspectorwindow_rect", &n, &rect) == KERNEL_ERR_NONE && n >= 4 &&
        atom_getfloat(rect + 2) != 0) {
        for (int i = 0; i < 4; ++i) r[i] = x->pendingrect[i] = atom_getfloat(rect + i);
        // Only the floating window gets the rectangle later. A sidebar's view stands in the drawer
        // of another window.
        x->haspendingrect = !x->sidebar;
    }
    sysmem_freeptr(rect);
    x->patcher = inspector_makewindow(&x->ob, r, sym(x->sidebar ? "inspector" : "inspectorwindow"));
}

// Empties the window patcher but keeps the patcher, so the next selection is shown in the same
// window. It must run while x->patcher is still set, because freeAndForget uses it to tell which
// pieces are removed through the patcher.
void forgetWindowPieces(t_inspectorcontroller *x) {
    freeAndForget(x, x->box);
    freeAndForget(x, x->title);
    freeAndForget(x, x->tabbar);
    freeAndForget(x, x->search);
    freeAndForget(x, x->line);
}

// Has the argument list of a deferred message, since inspector_inspect queues it with defer_low.
// The view can go before the queue runs, hence the test here and not at the call.
void refreshToolbars(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *) {
    if (live(x->view)) object_method(x->view, sym("refreshtoolbars"));
}

// Moves the controller's attachment from the old followed view to the new one. The same view is
// left alone, and null stops following.
void setTarget(t_inspectorcontroller *x, t_object *view) {
    if (view == x->target) return;
    if (live(x->target)) object_detach_byptr(x, x->target);
    x->target = view;
    if (view) attach(x, view);
}

// ---- notifications ----

void selecttab(t_inspectorcontroller *x, t_atom_long number) {
    // Stored before the box is looked up, because later "redraw" and search messages read the
    // number from here.
    x->view_number = number;
    t_inspector *box = boxOf(x);
    if (!box) return;
    // A search does not carry over to another tab: the text is cleared before the new view filters
    // the rows.
    inspector_setsearch(box, gensym(""));
    inspector_selectview(box, number);
    // This number is what selectFirstView falls back on for objects without a remembered tab.
    if (box->savelasttab) preferences_setlong("inspector_tab", int32_t(number));
}

// Runs when the application's active window changes. An unlocked patcher window becomes the
// target, another kind of window takes the target away, and the inspector's own window changes
// nothing. A controller other than the global one looks only at windows whose holder is its own.
void followwindow(t_inspectorcontroller *x, t_object *window) {
    t_object *assoc = window ? static_cast<t_object *>(object_method(window, sym("getassoc"))) : nullptr;
    if (x != globalController) {
        t_object *holder = nullptr;
        if (assoc) object_method(assoc, sym("getholder"), &holder);
        if (holder != x->holder) return;
    }
    t_inspector *box = boxOf(x);
    // A change still in progress is ended and nothing else happens in this pass, so the box that
    // is being edited is not replaced under the edit.
    if (box && box->changeinprogress) {
        inspector_endchange(box, nullptr);
        return;
    }
    // The inspector's own window must not become the target. Otherwise a click into the inspector
    // would make it inspect itself.
    if (!assoc || assoc == x->view || assoc == x->target) return;
    if (object_classname(assoc) == sym("patcherview")) {
        t_object *patcher = viewPatcher(assoc);
        t_object *colorpanel = nullptr;
        // The present target stays while the new view is locked, the box is modal or the new
        // patcher has a colour panel open; all three return before anything is rebuilt.
        if (object_attr_getlong(assoc, sym("locked")) || (box && box->modal) ||
            (patcher && object_obex_lookup(patcher, sym("colorpanel"), &colorpanel) == KERNEL_ERR_NONE && colorpanel))
            return;
        setTarget(x, assoc);
        inspectorcontroller_checkselection(&x->ob, false);
        return;
    }
    if (box && box->modal) return;
    setTarget(x, nullptr);
    inspectorcontroller_checkselection(&x->ob, false);
    inspector_inspect(nullptr, 0, nullptr, x->sidebar != 0);
}

// Receives the notices of everything the controller is attached to, in three groups: "free" clears
// pointers, "attr_modified" is sorted by sender and attribute name, and the rest are plain
// messages from the target, the box and the search field. The sender is compared with the stored
// pointers, so a piece that has been replaced is ignored.
t_max_err controllerNotify(t_inspectorcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    static t_symbol *const sFree = sym("free"), *const sModified = sym("attr_modified");
    auto *from = static_cast<t_object *>(sender);
    if (msg == sFree) {
        if (from == x->box) {
            x->box = nullptr;
        } else if (from == x->patcher) {
            // The window patcher is going, as when its window closes. The rectangle is read from
            // the view now, before the pointer to it is cleared.
            if (live(x->view)) {
                t_atom_long n = 4;
                double r[4] = {0, 0, 0, 0};
                object_attr_getdouble_array(x->view, sym("rect"), 4, r);
                t_atom a[4];
                for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
                // A rectangle without width is not stored, which keeps the last good one for
                // makeWindowPatcher.
                if (r[2] > 0) preferences_setatoms("inspectorwindow_rect", n, a);
            }
            object_detach_byptr(x, x->patcher);
            x->patcher = nullptr;
            x->view = nullptr;
            // These boxes belong to the patcher and go with it, so their pointers are only
            // dropped. Freeing them here would free them twice.
            x->box = x->title = x->tabbar = x->search = x->line = nullptr;
            x->inspectedpatcher = nullptr;
            if (x->target) {
                if (live(x->target)) object_detach_byptr(x, x->target);
                x->target = nullptr;
                if (x->sidebar) holderTable().erase(x->holder);
            }
            if (x->inspectees) object_free(x->inspectees);
            x->inspectees = nullptr;
        } else if (from == x->view) {
            x->view = nullptr;
        } else if (from == x->target) {
            x->target = nullptr;
            // The followed view has gone. The global controller outlives it and is emptied for the
            // next one; a sidebar controller has no use without its view and goes too.
            if (x == globalController) {
                x->holder = nullptr;
                inspector_inspect(nullptr, 0, nullptr, false);
            } else {
                holderTable().erase(x->holder);
                // Deferred, because the controller is still inside its own notify method. Freeing
                // it here would pull the object away from the code that is running on it.
                defer_low(x, reinterpret_cast<method>(object_free), nullptr, 0, nullptr);
            }
        } else if (from == x->tabbar) {
            x->tabbar = nullptr;
        } else if (from == x->line) {
            x->line = nullptr;
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == sModified) {
        // The data of an "attr_modified" notice is the attribute object. Without data the name is
        // null and matches none of the cases below.
        t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, sym("getname"))) : nullptr;
        if (from == x->app && name == sym("activewindow")) {
            followwindow(x, static_cast<t_object *>(object_attr_getobj(x->app, sym("activewindow"))));
        } else if (from == x->target && name == sym("selectedboxes")) {
            // The selection can change many times while the user drags; building a box for each
            // change would be wasted, and "enddrag" checks the final selection.
            if (x->dragging) return KERNEL_ERR_NONE;
            if (x->transaction) x->selectionchanged = 1;
            else inspectorcontroller_checkselection(&x->ob, false);
        } else if (from == x->tabbar && name == sym("activetab")) {
            selecttab(x, object_attr_getlong(x->tabbar, sym("activetab")));
        } else if (from == x->view && name == sym("visible")) {
            if (object_attr_getlong(x->view, sym("visible"))) {
                // checkselection does nothing while the window is hidden, so the selection made
                // meanwhile is picked up when the window shows.
                inspectorcontroller_checkselection(&x->ob, false);
                layout(x);
            }
        } else if (from == x->view && name == sym("rect")) {
            layout(x);
        }
        return KERNEL_ERR_NONE;
    }
    if (from == x->target) {
        if (msg == sym("startdrag")) x->dragging = 1;
        else if (msg == sym("enddrag")) {
            x->dragging = 0;
            // Not forced: a drag that leaves the selection as it was finds the same inspectees and
            // rebuilds nothing.
            inspectorcontroller_checkselection(&x->ob, false);
        } else if (msg == sym("begintransaction")) {
            x->transaction = 1;
            x->selectionchanged = 0;
        } else if (msg == sym("endtransaction")) {
            x->transaction = 0;
            // Forced, since the selection may have changed and come back to the same boxes within
            // the transaction, which a plain comparison would take for no change.
            if (x->selectionchanged) inspectorcontroller_checkselection(&x->ob, true);
            x->selectionchanged = 0;
        }
    } else if (from == x->box && msg == sym("redraw")) {
        // Selecting the current view again runs the rows through the view and the search once
        // more.
        if (t_inspector *box = boxOf(x)) inspector_selectview(box, x->view_number);
    } else if (from == x->search && msg == sym("searchtext")) {
        if (t_inspector *box = boxOf(x)) {
            inspector_setsearch(box, static_cast<t_symbol *>(data));
            inspector_selectview(box, x->view_number);
        }
    }
    return KERNEL_ERR_NONE;
}

// ---- messages ----

void *checkselectionMethod(t_inspectorcontroller *x, t_atom_long force) {
    // A nonzero argument rebuilds the box even when the selection is the one already shown.
    inspectorcontroller_checkselection(&x->ob, force != 0);
    return nullptr;
}

// The toolbar's search field calls this directly with its text.
void *performsearch(t_inspectorcontroller *x, const char *text) {
    // Does what the "searchtext" notice does, but from a C string; a null text clears the search.
    if (t_inspector *box = boxOf(x)) {
        inspector_setsearch(box, gensym(text ? text : ""));
        inspector_selectview(box, x->view_number);
    }
    return nullptr;
}

// Answers through the pointer. inspector_maketabbar asks its owner for this name and uses the
// standard one when the pointer stays null.
void *getcommontabname(t_inspectorcontroller *, t_symbol **out) {
    if (out) *out = symbol_tr(sym("Layout"));
    return nullptr;
}

// The common view's filter for this window: rows that every object marks as box attributes, less
// four names. A row named "hint" is left out even when it is so marked. Names are compared as
// pointers, which works because gensym gives one symbol per text. The cast holds only for
// "attreditor" rows.
bool layoutFilter(t_object *ob) {
    auto *row = reinterpret_cast<t_attreditor *>(ob);
    static const char *const kLeftOut[] = {"ignoreclick", "varname", "hint", "annotation"};
    if (!row->boxattr) return false;
    for (const char *name : kLeftOut)
        if (row->name == gensym(name)) return false;
    return true;
}

// Hands out the filter as a function pointer; inspectorcontroller_commonfilter is the caller's
// side of this message.
void *getcommontabfiltermethod(t_inspectorcontroller *, CommonTabFilter *out) {
    if (out) *out = layoutFilter;
    return nullptr;
}

t_atom_long matchinspectees(t_inspectorcontroller *x, t_atom_long count, t_atom *objects) {
    return objectlist_matchesset(x->inspectees, count, objects) ? 1 : 0;
}

// The font view is the followed patcher view, where the inspected boxes stand, and not the
// inspector's own view, which getview gives.
void *getfontview(t_inspectorcontroller *x) { return x->target; }

void *updatelookandfeel(t_inspectorcontroller *x) {
    inspector_updatelookandfeel(x->tabbar, x->search);
    return nullptr;
}
void *getview(t_inspectorcontroller *x) { return x->view; }

// Runs as the window's view hides. The column widths are saved here because the box may be
// replaced before the window shows again; the next inspector_inspect that builds a box puts them
// back.
void *patcherviewInvis(t_inspectorcontroller *x, t_object *view) {
    if (t_inspector *box = boxOf(x)) {
        // The old dictionary is freed and cleared first, so a box without a data view leaves no
        // widths behind and no pointer to freed memory.
        if (x->columnwidths) object_free(x->columnwidths);
        x->columnwidths = nullptr;
        if (box->dv) jdataview_savecolumnwidths(box->dv, &x->columnwidths);
        // A colour popup of a cell would outlive the hidden table.
        if (box->dv) jdataview_endmodalstateinview(box->dv, live(view) ? view : x->view);
    }
    return nullptr;
}

t_atom_long toolbarcommandvisible(t_inspectorcontroller *x, t_symbol *command) {
    if (command != sym("sidebarpatcherinspector")) return 1;
    // The inspected boxes may be gone: their box empties its own list, this
    // one keeps the pointers to compare.
    t_object *first = objectlist_first(x->inspectees);
    // Liveness comes first because isPatcher asks the object for its class name. The toggle is
    // thus offered for a patcher or for nothing, and hidden while live boxes are inspected.
    return !live(first) || isPatcher(first);
}

// The answer is the enabled state, also written to the word; a command
// without an enabler here leaves the word alone (no opinion).
t_atom_long updatecommand(t_inspectorcontroller *x, t_symbol *command, int32_t *enabled) {
    method enabler = nullptr;
    if (!command || object_getenabler(&x->ob, command, &enabler) != KERNEL_ERR_NONE || !enabler) return 0;
    // The class keeps enablers as untyped methods, so the pointer must be cast back to the Enabler
    // signature it was registered with before the call.
    const t_atom_long answer = reinterpret_cast<t_atom_long (*)(t_inspectorcontroller *, t_symbol *)>(enabler)(x, command);
    if (enabled) *enabled = int32_t(answer);
    return answer;
}

// ---- commands ----

t_attreditor *selectedRow(t_inspectorcontroller *x) { return inspector_getselectedrow(boxOf(x)); }
// The first object answers for all objects of the row. The null row is covered too, so enablers
// may use the row after canSet has said yes.
bool canSet(t_attreditor *row) { return row && attr_usercanset(attreditor_firstobject(row), row->name); }

// The enabler's answer, the command's tick set on the way.
t_atom_long ticked(t_symbol *command, bool on, bool enabled) {
    // The tick is a side effect of asking whether the command is enabled; menus therefore get both
    // from one updatecommand.
    if (command) jmenu_command_setstate(command, on ? 1 : 0);
    return enabled ? 1 : 0;
}

// "Copy Attribute" or "Paste Attribute" where the command takes a whole
// attribute, the command's own label where it takes text.
void labelForAttribute(t_symbol *command, bool attribute) {
    t_jcommand *c = command ? jcommand_lookup(command) : nullptr;
    // An unknown command, or one without a label, keeps the text it has.
    if (!c || !c->label) return;
    if (!attribute) {
        jmenu_command_settext(command, c->label->s_name);
        return;
    }
    // The format is unbounded: the label is cut to leave it room.
    const std::string label = std::string(c->label->s_name).substr(0, 256);
    char text[1024];
    sprintf_tr(text, "%s Attribute", label.c_str());
    jmenu_command_settext(command, text);
}

using Action = t_max_err (*)(t_inspectorcontroller *, t_symbol *, t_atom_long, t_atom *, t_atom *);
using Enabler = t_atom_long (*)(t_inspectorcontroller *, t_symbol *);

t_max_err addattr(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_addinstanceattr(boxOf(x));
    return KERNEL_ERR_NONE;
}
t_atom_long hasBox(t_inspectorcontroller *x, t_symbol *) { return boxOf(x) ? 1 : 0; }

t_max_err removeattr(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_removeinstanceattr(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
// Only an attribute that was added to the instance can be removed, judged on the row's first
// object. An attribute of the class leaves the command disabled.
t_atom_long canRemoveattr(t_inspectorcontroller *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return row && attr_isinstanceattr(attreditor_firstobject(row), row->name);
}

// The reference page of the inspected object's class, opened at the row's
// attribute.
t_max_err attrRef(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    // Needs a named row, a live inspected object and the global "tessel" object, which opens the
    // page; without one of them the command ends quietly.
    t_attreditor *row = selectedRow(x);
    t_object *first = objectlist_first(boxOf(x) ? boxOf(x)->inspectees : nullptr);
    t_object *global = static_cast<t_object *>(sym("tessel")->s_thing);
    if (!row || !row->name || !live(first) || !global) return KERNEL_ERR_NONE;
    // Starts empty, so that a "refpagename" method that writes nothing can be told from one that
    // names a page.
    char page[512] = {0};
    if (x->inspectedpatcher || isPatcher(first)) {
        std::snprintf(page, sizeof page, "patcher");
    } else {
        // The page the object names itself, else its own class (the inner
        // object's for an object box).
        t_object *inner = class_is_box(object_class(first)) ? jbox_get_object(first) : nullptr;
        t_object *named = inner ? inner : first;
        if (method m = zgetfn(named, sym("refpagename"))) reinterpret_cast<void *(*)(t_object *, char *)>(m)(named, page);
        page[sizeof page - 1] = '\0';
        if (!page[0]) std::snprintf(page, sizeof page, "%s", object_classname(named)->s_name);
    }
    // Room for the longest page name: 511 characters, the 14 of ".tesselref.xml" and the end mark
    // make 526.
    char file[600];
    std::snprintf(file, sizeof file, "%s.tesselref.xml", page);
    t_atom args[3];
    atom_setsym(args, gensym(file));
    atom_setsym(args + 1, sym("reference"));
    atom_setsym(args + 2, row->name);
    typedmess(global, sym("showdoc"), 3, args);
    return KERNEL_ERR_NONE;
}

// A box that controls the row's attribute, placed above the first inspected
// box and cabled into it as one undoable step, becomes the selection.
t_max_err makeSelectedAttr(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_attreditor *row = selectedRow(x);
    t_object *first = objectlist_first(x->inspectees);
    // Stricter than the enabler, which does not look at liveness or class: the first inspected
    // object must still exist and be a box for the new box to be placed against it.
    if (!row || !row->name || x->inspectedpatcher || !live(first) || !class_is_box(object_class(first)))
        return KERNEL_ERR_NONE;
    t_object *view = live(x->target) ? x->target : nullptr;
    t_object *made = jbox_placenewboxes(first, view, nullptr, row->name);
    if (made && view) {
        // Selecting the new box also moves the inspector on, because the target reports the change
        // of "selectedboxes" to this controller.
        t_atom selected;
        atom_setobj(&selected, made);
        object_attr_setvalueof(view, sym("selectedboxes"), 1, &selected);
    }
    return KERNEL_ERR_NONE;
}
t_atom_long canMakeSelectedAttr(t_inspectorcontroller *x, t_symbol *) {
    return selectedRow(x) && !x->inspectedpatcher && !isPatcher(objectlist_first(x->inspectees)) ? 1 : 0;
}

t_max_err revealCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    // The box's own list: it loses the objects that go.
    t_inspector *box = boxOf(x);
    t_objectlist *objects = box ? box->inspectees : nullptr;
    t_object *first = objectlist_first(objects);
    t_object *view = first ? object_reveal(first, 1) : nullptr;
    // Marks the inspected boxes in the view that object_reveal brought up, using the list of the
    // box so that no freed object is passed.
    if (view) patcherview_tingeboxes(view, objects->count, objects->objects, nullptr);
    return KERNEL_ERR_NONE;
}

t_max_err freeze(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_attreditor *row = selectedRow(x);
    if (!row) return KERNEL_ERR_GENERIC;
    // Switches the whole row one way. If one of three objects has the attribute frozen, the first
    // use unfreezes all three and the next use freezes all three, so a mixed state does not
    // survive.
    objectlist_attr_setfrozen(row->objects, row->name, !objectlist_attr_anyfrozen(row->objects, row->name));
    if (t_inspector *box = boxOf(x)) jdataview_redrawrow(box->dv, row);
    return KERNEL_ERR_NONE;
}
// The tick means at least one object has it frozen. The command is enabled only where the
// attribute lacks the "nofreeze" flag and the user may set it; a missing row fails before the flag
// is asked for.
t_atom_long canFreeze(t_inspectorcontroller *x, t_symbol *command) {
    t_attreditor *row = selectedRow(x);
    return ticked(command, row && objectlist_attr_anyfrozen(row->objects, row->name),
                  row && !attr_hasflag(attreditor_firstobject(row), row->name, "nofreeze") && canSet(row));
}

// Unlike freeze this never turns freezing on, so repeating it changes nothing.
t_max_err unfreeze(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_attreditor *row = selectedRow(x);
    if (!row) return KERNEL_ERR_GENERIC;
    objectlist_attr_setfrozen(row->objects, row->name, false);
    if (t_inspector *box = boxOf(x)) jdataview_redrawrow(box->dv, row);
    return KERNEL_ERR_NONE;
}
t_atom_long anyFrozen(t_inspectorcontroller *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return row && objectlist_attr_anyfrozen(row->objects, row->name);
}

// Keeps three things in step: the box's flag, which the enabler ticks by, the visible column, and
// the preference that inspector_inspect hands to the next box it makes.
t_max_err showattrs(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_inspector *box = boxOf(x);
    if (!box) return KERNEL_ERR_GENERIC;
    box->attrvisible = !box->attrvisible;
    if (t_jcolumn *c = jdataview_getnamedcolumn(box->dv, sym("attrname"))) jcolumn_setvisible(c, box->attrvisible);
    preferences_setlong("inspector_showattrs", box->attrvisible);
    return KERNEL_ERR_NONE;
}

t_max_err showheader(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_inspector *box = boxOf(x);
    if (!box) return KERNEL_ERR_GENERIC;
    const bool shown = box->dv && box->dv->columnheaderheight > 0;
    jdataview_setcolumnheaderheight(box->dv, shown ? 0 : kColumnHeaderHeight);
    preferences_setchar("inspector_showcolumnheader", shown ? 0 : 1);
    return KERNEL_ERR_NONE;
}

t_atom_long canShowattrs(t_inspectorcontroller *x, t_symbol *command) {
    t_inspector *box = boxOf(x);
    return ticked(command, box && box->attrvisible, box != nullptr);
}
// Reads the header's height, the same test showheader toggles by, so the tick cannot drift from
// what the table shows.
t_atom_long canShowheader(t_inspectorcontroller *x, t_symbol *command) {
    t_inspector *box = boxOf(x);
    return ticked(command, box && box->dv && box->dv->columnheaderheight > 0, box != nullptr);
}
t_atom_long neverTicked(t_inspectorcontroller *x, t_symbol *command) {
    return ticked(command, false, boxOf(x) != nullptr);
}

// Stands in for the action of commands that exist for the state their enabler reports.
t_max_err nothing(t_inspectorcontroller *, t_symbol *, t_atom_long, t_atom *, t_atom *) { return KERNEL_ERR_NONE; }
t_atom_long always(t_inspectorcontroller *, t_symbol *) { return 1; }
t_atom_long sidebarPatcherTicked(t_inspectorcontroller *x, t_symbol *command) {
    return ticked(command, x->sidebarpatcher != 0, true);
}
// Ticked while the inspector's view has the focus, and enabled in either case.
t_atom_long titleTicked(t_inspectorcontroller *x, t_symbol *command) {
    return ticked(command, live(x->view) && object_method(x->view, sym("hasfocus")), true);
}

// Undo and redo act on the followed patcher view, where the inspected objects live. Without a live
// target the command fails with an error code.
t_max_err forwardToTarget(t_inspectorcontroller *x, t_symbol *command, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (!live(x->target)) return KERNEL_ERR_GENERIC;
    return object_method_typed(x->target, command, ac, av, rv);
}
t_atom_long targetEnables(t_inspectorcontroller *x, t_symbol *command) {
    if (!live(x->target)) return 0;
    // Starts at 0, so a target that has no opinion and leaves the word alone counts as disabled.
    int32_t enabled = 0;
    object_method(x->target, sym("updatecommand"), command, &enabled);
    return enabled;
}

// Cuts only text selected inside a cell. A selected row without a text selection is left as it is.
t_max_err cutCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (t_inspector *box = boxOf(x))
        if (box->dv && jdataview_hastextselection(box->dv)) jdataview_cut(box->dv);
    return KERNEL_ERR_NONE;
}
t_atom_long canCut(t_inspectorcontroller *x, t_symbol *) {
    t_inspector *box = boxOf(x);
    return selectedRow(x) && box && box->dv && jdataview_hastextselection(box->dv);
}

t_max_err copyCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_copyattr(boxOf(x));
    return KERNEL_ERR_NONE;
}
t_max_err pasteCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_pasteattr(boxOf(x));
    return KERNEL_ERR_NONE;
}
t_atom_long rowSelected(t_inspectorcontroller *x, t_symbol *) { return selectedRow(x) ? 1 : 0; }
t_atom_long canCopy(t_inspectorcontroller *x, t_symbol *command) {
    t_inspector *box = boxOf(x);
    const bool text = box && box->dv && jdataview_hastextselection(box->dv);
    // The label tells what would be copied: the plain command for text selected in a cell, the
    // command followed by "Attribute" for the whole row.
    if (command == sym("copy")) labelForAttribute(command, !text);
    return selectedRow(x) ? 1 : 0;
}
// An attribute on the clipboard can be pasted on a selected row as it is, while text also needs a
// text selection in a cell to go into. The label is set to match; without a selected row it keeps
// its last wording.
t_atom_long canPaste(t_inspectorcontroller *x, t_symbol *command) {
    t_inspector *box = boxOf(x);
    if (!selectedRow(x)) return 0;
    const ClipboardHolds holds = inspector_clipboardholds();
    if (holds == ClipboardHolds::attributes) {
        labelForAttribute(command, true);
        return 1;
    }
    labelForAttribute(command, false);
    return holds == ClipboardHolds::text && box && box->dv && jdataview_hastextselection(box->dv);
}

// Flips this controller and the default for later ones, then checks the selection. With no box
// selected, a sidebar thereby takes up the patcher or drops it at once.
t_max_err sidebarpatcherinspector(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    x->sidebarpatcher = !x->sidebarpatcher;
    sidebarPatcherToggle = !sidebarPatcherToggle;
    inspectorcontroller_checkselection(&x->ob, false);
    return KERNEL_ERR_NONE;
}

t_max_err revertCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_revert(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
// Offered only when the row's stored revert values differ from the present value, so a revert that
// would change nothing is disabled.
t_atom_long canRevert(t_inspectorcontroller *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return canSet(row) && attreditor_revertdiffers(row);
}

t_max_err setdefaultCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_setdefault(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
// canSet fails for a null row, which is what lets the row be read after it.
t_atom_long canSetdefault(t_inspectorcontroller *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return canSet(row) && row->hasclassdefault;
}

t_max_err setnameddefaultCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_setnameddefault(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
t_atom_long canSetnameddefault(t_inspectorcontroller *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return canSet(row) && objectlist_attr_candefault(row->objects, row->name);
}

t_max_err setfrozenCommand(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_setfrozenvalue(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
t_atom_long canSetfrozen(t_inspectorcontroller *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return canSet(row) && objectlist_attr_anyfrozenchanged(row->objects, row->name);
}

// The sidebar is closed by the followed view; for the floating window the command does nothing and
// isSidebar disables it.
t_max_err closesidebar(t_inspectorcontroller *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (x->sidebar && live(x->target)) object_method(x->target, sym("closesidebar"));
    return KERNEL_ERR_NONE;
}
t_atom_long isSidebar(t_inspectorcontroller *x, t_symbol *) { return x->sidebar ? 1 : 0; }

// Turns a typed function into the untyped method the class tables take. The compiler no longer
// checks the arguments after this, so each function must match the way its message is sent.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

// Detaches from the application and the target first, so neither can start a rebuild during the
// teardown. The pieces go before the patcher that holds them.
void controllerFree(t_inspectorcontroller *x) {
    if (live(x->app)) object_detach_byptr(x, x->app);
    if (live(x->target)) object_detach_byptr(x, x->target);
    forgetWindowPieces(x);
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        // Detached before the free, so the branch of controllerNotify for a closing window does
        // not run on a controller that is half taken down.
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->inspectees) object_free(x->inspectees);
    if (x->columnwidths) object_free(x->columnwidths);
    x->inspectees = nullptr;
    x->columnwidths = nullptr;
}

t_inspectorcontroller *newController(bool sidebar) {
    auto *x = static_cast<t_inspectorcontroller *>(object_alloc(controllerClass));
    if (!x) return nullptr;
    x->dragging = 1;
    x->tabbarheight = kTabBarHeight;
    x->sidebar = sidebar ? 1 : 0;
    x->sidebarpatcher = sidebarPatcherToggle;
    // A unique name for each controller, since the global one and those of the sidebars are
    // registered side by side.
    object_register(sym("nobox"), symbol_unique(), x);
    // Attaching to the application object brings the "activewindow" notices. When the symbol has
    // no object yet, the controller gets none.
    if (t_object *app = sym("tessel")->s_thing ? static_cast<t_object *>(sym("tessel")->s_thing) : nullptr) {
        x->app = app;
        attach(x, app);
    }
    return x;
}

// ---- the patcher view's door ----

void *viewInspector(t_object *view, t_symbol *, t_atom_long ac, t_atom *av) {
    // The message's arguments are the objects to inspect; they pass through to inspector_inspect,
    // and the window opens only if a controller came back.
    t_object *controller = inspector_inspect(view, ac, av, false);
    if (controller) inspector_openwindow(controller, false);
    return nullptr;
}

t_max_err dialogCommand(t_object *view, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    object_attr_getvalueof(view, sym("selectedboxes"), &n, &boxes);
    t_object *controller = inspector_inspect(view, n, boxes, false);
    // The array was allocated for this call by object_attr_getvalueof, so it is freed here once
    // inspector_inspect is done with it, before the early return.
    sysmem_freeptr(boxes);
    if (!controller) return KERNEL_ERR_GENERIC;
    inspector_openwindow(controller, false);
    return KERNEL_ERR_NONE;
}

// Needs a live view with a patcher that is not locked, the same state followwindow asks of a
// window it is to follow.
t_atom_long dialogEnabled(t_object *view, t_symbol *) {
    return viewPatcher(view) && !object_attr_getlong(view, sym("locked")) ? 1 : 0;
}

} // namespace

void inspectorcontroller_initclass() {
    if (controllerClass) return;
    t_class *c = class_new("inspectorcontroller", nullptr, fn(controllerFree), int32_t(sizeof(t_inspectorcontroller)),
                           nullptr, 0);
    class_addmethod(c, fn(controllerNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(checkselectionMethod), "checkselection", ATOMTYPE_LONG, 0);
    class_addmethod(c, fn(performsearch), "performsearch", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getcommontabname), "getcommontabname", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getcommontabfiltermethod), "getcommontabfiltermethod", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(matchinspectees), "matchinspectees", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getfontview), "getfontview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getview), "getview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(updatelookandfeel), "updatelookandfeel", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(toolbarcommandvisible), "toolbarcommandvisible", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(updatecommand), "updatecommand", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(patcherviewInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    // One line of the command table. Name, action and enabler stand together, so a command cannot
    // be added without saying when it is enabled.
    struct Command {
        const char *name;
        Action action;
        Enabler enabler;
    };
    const Command commands[] = {
        {"addattr", addattr, hasBox},
        {"removeattr", removeattr, canRemoveattr},
        {"attr_reveal", revealCommand, hasBox},
        {"attr_ref", attrRef, rowSelected},
        {"makeselectedattr", makeSelectedAttr, canMakeSelectedAttr},
        {"freeze", freeze, canFreeze},
        {"unfreeze", unfreeze, anyFrozen},
        {"showattrs", showattrs, canShowattrs},
        {"showheader", showheader, canShowheader},
        {"showattrdetails", nothing, neverTicked},
        {"undo", forwardToTarget, targetEnables},
        {"redo", forwardToTarget, targetEnables},
        {"cut", cutCommand, canCut},
        {"copy", copyCommand, canCopy},
        {"copyattribute", copyCommand, rowSelected},
        {"paste", pasteCommand, canPaste},
        {"sidebarpatcherinspector", sidebarpatcherinspector, sidebarPatcherTicked},
        {"revert", revertCommand, canRevert},
        {"setdefault", setdefaultCommand, canSetdefault},
        {"setnameddefault", setnameddefaultCommand, canSetnameddefault},
        {"setfrozen", setfrozenCommand, canSetfrozen},
        {"closesidebar", closesidebar, isSidebar},
        {"sidebarsearchbarenabler", nothing, always},
        {"titleenabler", nothing, titleTicked},
    };
    for (const Command &cmd : commands) class_addcommand(c, fn(cmd.action), fn(cmd.enabler), nullptr, cmd.name);
    class_register(sym("nobox"), c);
    // Set before the global controller is made, because newController allocates from this class.
    // From here on a second call returns at once.
    controllerClass = c;
    globalController = newController(false);
}

t_object *inspectorcontroller_global() { return globalController ? &globalController->ob : nullptr; }

t_object *inspectorcontroller_box(t_object *controller) {
    t_inspectorcontroller *x = asController(controller);
    return x ? x->box : nullptr;
}

t_object *inspectorcontroller_windowpatcher(t_object *controller) {
    t_inspectorcontroller *x = asController(controller);
    return x ? x->patcher : nullptr;
}

// A box that the controller has replaced answers false. A box whose controller is missing or
// already freed counts as current, so it is not held back.
bool inspectorcontroller_iscurrentbox(t_inspector *box) {
    t_inspectorcontroller *x = asController(box ? box->controller : nullptr);
    return !x || boxObject(x->box) == &box->box.b_ob;
}

// Null when the owner is gone or does not know the message, which leaves the caller to its own
// filter.
CommonTabFilter inspectorcontroller_commonfilter(t_object *owner) {
    CommonTabFilter filter = nullptr;
    if (live(owner) && zgetfn(owner, sym("getcommontabfiltermethod")))
        object_method(owner, sym("getcommontabfiltermethod"), &filter);
    return filter;
}

// Makes the controller show the given objects and returns it; null only when there is no
// controller. Objects already shown return early. Otherwise the old pieces are taken down and, for
// a count above 0, the box, the tab bar, the first view and the title are made in that order, each
// needing the one before. A count of 0 empties the inspector. The window itself is opened by
// inspector_openwindow.
t_object *inspector_inspect(t_object *view, t_atom_long count, t_atom *objects, bool sidebar) {
    inspector_initclass();
    t_object *holder = nullptr;
    if (live(view)) object_method(view, sym("getholder"), &holder);
    t_inspectorcontroller *x = globalController;
    if (sidebar) {
        auto it = holderTable().find(holder);
        // The first request for a holder makes its sidebar controller; later ones find it in the
        // table.
        if (it == holderTable().end()) {
            x = newController(true);
            if (!x) return nullptr;
            holderTable()[holder] = x;
        } else {
            x = it->second;
        }
    }
    if (!x) return nullptr;
    // Keeps the present box, with its scroll position and selected row, when the same objects are
    // asked for again.
    if (count > 0 && objectlist_matchesatoms(x->inspectees, count, objects)) return &x->ob;
    if (count == 0) {
        // With nothing to inspect, an inspector that is showing the patcher keeps it.
        // checkselection clears inspectedpatcher before it empties the inspector for boxes, or
        // this return would stop it.
        t_object *first = objectlist_first(x->inspectees);
        if (first && first == x->inspectedpatcher && (x->sidebarpatcher || !sidebar)) return &x->ob;
    }
    forgetWindowPieces(x);
    x->holder = holder;
    // A null view leaves the target as it is; a caller that wants it gone uses setTarget.
    if (view) setTarget(x, view);
    // A window is made only for something to show: inspecting nothing
    // (a dialog became the active window, the program is quitting) leaves
    // the controller without one.
    if (!x->patcher && count > 0) makeWindowPatcher(x);
    if (x->inspectees) object_free(x->inspectees);
    x->inspectees = nullptr;
    if (count > 0 && x->patcher) {
        x->inspectees = objectlist_new_fromatoms(count, objects, false);
        const bool patcher = isPatcher(objectlist_first(x->inspectees));
        x->box = inspector_makebox(&x->ob, x->patcher, x->inspectees, inspector_interfacecolour("inspector_background"),
                                   inspector_interfacecolour("refbar_stripe2"), x->tabbarheight, !patcher,
                                   preferences_getlong("inspector_showattrs") != 0);
        if (t_object *b = boxObject(x->box)) {
            object_attr_setlong(b, sym("objtype"), 1);
            object_attr_setlong(b, sym("showsaveable"), 1);
            object_attr_setlong(b, sym("top_inset"), 0);
            object_attr_setlong(b, sym("bottom_inset"), 0);
            object_attr_setlong(b, sym("savelasttab"), 1);
        }
        // Made after the box, since the bar is given the box for its category popups, and before
        // selectFirstView, which sends the first choice to the bar.
        x->tabbar = inspector_maketabbar(&x->ob, x->patcher, x->box, &x->line, x->tabbarheight, nullptr);
        selectFirstView(x);
        settitle(x);
        if (x->columnwidths)
            if (t_inspector *box = boxOf(x)) jdataview_restorecolumnwidths(box->dv, x->columnwidths);
    } else {
        if (x->patcher) object_attr_setsym(x->patcher, sym("title"), symbol_tr(sym("inspector")));
        jclue_settext(-1, "", "");
        // An empty list instead of null, so that the next comparison has a list to work on.
        x->inspectees = objectlist_new(0, nullptr);
    }
    // Deferred, so the toolbars ask for the state of their commands after the present change has
    // finished.
    defer_low(x, reinterpret_cast<method>(refreshToolbars), nullptr, 0, nullptr);
    return &x->ob;
}

// Shows the controller's window and returns its view. The floating window is made visible on its
// own; a sidebar gets a view that is put into the drawer of the target's root view. With editname
// it ends by editing the object's "varname".
t_object *inspector_openwindow(t_object *controller, bool editname) {
    t_inspectorcontroller *x = asController(controller);
    if (!x) return nullptr;
    if (x->patcher && !x->sidebar) {
        object_method(x->patcher, sym("ownervis"), x);
        // Only a window without a view is shown anew; asking for the inspector while it is open
        // keeps its window.
        if (!x->view) object_method(x->patcher, sym("vis"));
        x->view = app::patcherFirstView(x->patcher);
        t_atom_long n = 0;
        t_atom *av = nullptr;
        if (atom_setparse(&n, &av, "constraincontent 310 280 3000 3000") == KERNEL_ERR_NONE) {
            object_method_typed(x->patcher, sym("window"), n, av, nullptr);
            sysmem_freeptr(av);
        }
        if (x->view) {
            attach(x, x->view);
            // The owner is how the view knows which controller to ask, for instance for commands
            // and the search.
            object_attr_setobj(x->view, sym("owner"), x);
            if (x->haspendingrect) object_attr_setdouble_array(x->view, sym("rect"), 4, x->pendingrect);
        }
        // Used once. Opening the inspector again must not move a window the user has placed since.
        x->haspendingrect = 0;
        layout(x);
    } else if (x->patcher && x->sidebar) {
        if (!x->view) {
            // A view without a window of its own: the empty name.
            t_atom args[2];
            atom_setobj(args, x->patcher);
            atom_setsym(args + 1, gensym(""));
            x->view = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("patcherview"), 2, args));
            if (x->view) {
                object_attr_setobj(x->view, sym("owner"), x);
                attach(x, x->view);
            }
        }
        if (live(x->target) && x->view) {
            t_object *root = static_cast<t_object *>(object_method(x->target, sym("rootpatcherview")));
            if (root) object_method(root, sym("opendrawerwithpatcherview"), x->view);
        }
        layout(x);
    }
    if (x->box && editname) {
        // The "varname" row may be missing from the view in use, so the view with all rows is
        // chosen before the row is edited.
        if (x->tabbar) object_method(x->tabbar, sym("int"), t_atom_long(kViewAll));
        else if (t_inspector *box = boxOf(x)) inspector_selectview(box, kViewAll);
        object_method(boxObject(x->box), sym("editattr"), sym("varname"), t_atom_long(0));
    }
    return x->view;
}

// Brings the inspector in line with the target's selection. Selected boxes are inspected; with
// none selected the patcher itself is, always in the floating window and by choice in a sidebar;
// otherwise the inspector is emptied. Nothing happens without a visible view and a live target.
void inspectorcontroller_checkselection(t_object *controller, bool force) {
    t_inspectorcontroller *x = asController(controller);
    if (!x) return;
    // Nothing is built for a window that is not shown, the floating one's
    // included: following every selection with an unseen inspector would
    // cost each edit of every patcher a new box and data view. Showing the
    // window checks the selection again.
    if (!(live(x->view) && object_attr_getlong(x->view, sym("visible")))) return;
    if (!live(x->target)) return;
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    object_attr_getvalueof(x->target, sym("selectedboxes"), &n, &boxes);
    if (n > 0) {
        // Cleared before the calls below. While it is set, inspector_inspect with a count of 0
        // would return early and keep showing the patcher.
        x->inspectedpatcher = nullptr;
        if (force || !objectlist_matchesatoms(x->inspectees, n, boxes)) {
            // A forced rebuild (a selection changed inside a transaction)
            // should look to the user like no rebuild at all: the sections
            // stay as they were opened and the rows stay where they were
            // scrolled to.
            char *open = nullptr;
            t_atom_long sections = 0;
            double scrolled = 0;
            bool keepScroll = false;
            t_inspector *before = boxOf(x);
            if (force && before && before->dv) {
                open = jdataview_getsectionopenness(before->dv, &sections);
                keepScroll = jdataview_getvertscrollvalues(before->dv, nullptr, nullptr, &scrolled, nullptr) == 0;
            }
            // Emptying first is what makes a forced rebuild work: for unchanged boxes the second
            // call would otherwise find the same inspectees and return without building anything.
            if (x->inspectees && x->inspectees->count > 0) inspector_inspect(x->target, 0, nullptr, x->sidebar != 0);
            inspector_inspect(x->target, n, boxes, x->sidebar != 0);
            layout(x);
            if (t_inspector *after = boxOf(x); after && after->dv) {
                // Put back after layout, when the new box has its final size. The array came from
                // the old data view and is freed below.
                if (open) jdataview_setsectionopenness(after->dv, open, sections);
                // The new view's own visible height: the window may differ
                // from the one the position was read in.
                double visible = 0;
                if (keepScroll &&
                    jdataview_getvertscrollvalues(after->dv, nullptr, nullptr, nullptr, &visible) == 0)
                    jdataview_setvertscrollvalues(after->dv, scrolled, visible);
            }
            sysmem_freeptr(open);
        }
    } else if ((x->sidebarpatcher || !x->sidebar) && viewPatcher(x->target)) {
        t_object *patcher = viewPatcher(x->target);
        // Both tests are needed: the pointer may still name this patcher after the inspectees were
        // emptied, and then it has to be built again.
        if (patcher != x->inspectedpatcher || objectlist_first(x->inspectees) != patcher) {
            x->inspectedpatcher = patcher;
            t_atom a;
            atom_setobj(&a, patcher);
            inspector_inspect(x->target, 1, &a, x->sidebar != 0);
            layout(x);
        }
    } else {
        inspector_inspect(x->target, 0, nullptr, x->sidebar != 0);
    }
    sysmem_freeptr(boxes);
}

// A name that is not defined gives all zeros, a fully transparent colour, so callers need no test
// of their own.
t_jrgba inspector_interfacecolour(const char *name) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (jcolor_lookup(gensym(name))) jcolor_getcolor(gensym(name), &on, &off);
    return on;
}

t_object *inspector_makewindow(t_object *owner, const double r[4], t_symbol *toolbarid) {
    const t_jrgba bg = inspector_interfacecolour("inspector_background");
    // An empty toolbar name is written as a pair of quotes, so the attribute still has a value and
    // the next one is not read in its place. "insp" is the name inspector_makebox gives its box.
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
        "@toolbarid %s @defaultfocusbox insp",
        r[0], r[1], r[2], r[3], str_tr("inspector"), bg.red, bg.green, bg.blue, bg.alpha,
        toolbarid && *toolbarid->s_name ? toolbarid->s_name : "\"\"");
    t_object *patcher = d ? app::newLockedPatcher(d, false) : nullptr;
    if (!patcher) return nullptr;
    for (const char *word : {"nomenu", "exec"}) {
        t_atom w;
        atom_setsym(&w, gensym(word));
        object_method_typed(patcher, sym("window"), 1, &w, nullptr);
    }
    // The owner has to hear when the patcher is freed, since that is where it drops its pointers
    // to all the pieces.
    object_attach_byptr_register(owner, patcher, sym("nobox"));
    return patcher;
}

// Makes the inspector box below the given top edge, sized to the window, and ties it to its owner.
// It answers null when the box cannot be made, after reporting the error.
t_object *inspector_makebox(t_object *owner, t_object *patcher, t_objectlist *objects, const t_jrgba &odd,
                            const t_jrgba &even, double top, bool boxtarget, bool attrvisible) {
    double r[4] = {0, 0, 0, 0};
    if (t_object *view = app::patcherFirstView(patcher)) object_attr_getdouble_array(view, sym("rect"), 4, r);
    // No view exists before the window is first shown, so the size is then taken from the
    // patcher's own rectangle.
    if (r[2] <= 0) {
        t_atom_long n = 0;
        t_atom *rect = nullptr;
        if (object_attr_getvalueof(patcher, sym("rect"), &n, &rect) == KERNEL_ERR_NONE && n >= 4)
            for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(rect + i);
        sysmem_freeptr(rect);
    }
    t_symbol *font = preferences_uifontname();
    // The height is what remains below the top edge, never negative: a window 400 high and a top
    // of 30 give 370, a window 20 high gives 0.
    t_dictionary *d = dictionary_sprintf(
        "@tesselclass inspector @patching_rect 0. %.6f %.6f %.6f @autosize 1 @fontname \"%s\" @fontsize 14. "
        "@rowheight 24. @frgba %.3f %.3f %.3f %.3f @brgba %.3f %.3f %.3f %.3f @boxtarget %ld @attrvisible %ld",
        top, r[2], r[3] - top > 0 ? r[3] - top : 0, font && *font->s_name ? font->s_name : "Lato Regular", odd.red,
        odd.green, odd.blue, odd.alpha, even.red, even.green, even.blue, even.alpha, long(boxtarget ? 1 : 0),
        long(attrvisible ? 1 : 0));
    t_object *made = nullptr;
    if (d) {
        std::vector<t_atom> who(size_t(objects ? objects->count : 0));
        // The objects travel as pointers stored in integer atoms. They mean something only in this
        // process and while the objects live, which suits a dictionary that is freed a few lines
        // on.
        for (size_t i = 0; i < who.size(); ++i) atom_setlong(&who[i], t_atom_long(intptr_t(objects->objects[i])));
        dictionary_appendatoms(d, sym("inspectees"), t_atom_long(who.size()), who.data());
        t_dictionary *entry = dictionary_new();
        if (entry) {
            dictionary_appenddictionary(entry, sym("box"), reinterpret_cast<t_object *>(d));
            made = newobject_fromdictionary(patcher, entry);
            // The box dictionary now belongs to the entry and is freed with it. Only when no entry
            // could be made is it freed by itself.
            object_free(entry);
        } else {
            object_free(d);
        }
    }
    if (!made) {
        error("could not make inspector");
        return nullptr;
    }
    object_attach_byptr_register(owner, made, sym("nobox"));
    // Set after creation; from then on inspectorcontroller_iscurrentbox can tell this box from one
    // that has been replaced.
    object_attr_setobj(boxObject(made), sym("controller"), owner);
    object_attr_setsym(made, sym("varname"), sym("insp"));
    return made;
}

// Makes the tab bar and, when a place for it is given, the line under it. Each is optional: when
// its box class is not available the pointer stays null, and selectFirstView shows all attributes
// in a window without tabs.
t_object *inspector_maketabbar(t_object *owner, t_object *patcher, t_object *box, t_object **line, double height,
                               const char *extra) {
    double r[4] = {0, 0, 0, 0};
    if (t_object *view = app::patcherFirstView(patcher)) object_attr_getdouble_array(view, sym("rect"), 4, r);
    if (line) {
        *line = nullptr;
        if (files::boxClassAvailable("loom.line")) {
            t_dictionary *d = dictionary_sprintf(
                "@tesselclass loom.line @patching_rect 0. %.2f %.2f 2. @linecolor 0.5 0.5 0.5 1.0", height - 1, r[2]);
            t_dictionary *entry = d ? dictionary_new() : nullptr;
            if (entry) {
                dictionary_appenddictionary(entry, sym("box"), reinterpret_cast<t_object *>(d));
                *line = newobject_fromdictionary(patcher, entry);
                object_free(entry);
            } else if (d) {
                object_free(d);
            }
            if (*line) object_attach_byptr_register(owner, *line, sym("nobox"));
        }
    }
    if (!files::boxClassAvailable("tab")) return nullptr;
    std::string tabs;
    t_symbol *common = nullptr;
    object_method(owner, sym("getcommontabname"), &common);
    // The order is fixed by InspectorView: the index of the active tab is used directly as the
    // view number, so these four must stay at 0, 1, 2 and 3.
    for (t_symbol *name : {inspector_tabname(kViewBasic), common ? common : inspector_tabname(kViewCommon),
                           inspector_tabname(kViewRecent), inspector_alltabname()}) {
        if (!tabs.empty()) tabs += ' ';
        // A name with a blank is quoted to stay one tab. Unquoted, a two-word name would make two
        // tabs and shift the index of each one after it.
        const bool blank = std::string(name->s_name).find(' ') != std::string::npos;
        tabs += blank ? "\"" + std::string(name->s_name) + "\"" : std::string(name->s_name);
    }
    const t_jrgba off = inspector_interfacecolour("toolbar_enabled_off"), hi = inspector_interfacecolour("inspector_tab");
    t_symbol *font = preferences_uifontname();
    t_dictionary *d = dictionary_sprintf(
        "@tesselclass tab @patching_rect 0. 0. %.6f %.6f @fontsize 11.6 @tabcolor %.3f %.3f %.3f 1. @fontname \"%s\" "
        "@fontface 1 @tabs %s @mode 1 @htabcolor %.3f %.3f %.3f 1. @valign 1 @segmented 1 @colorselectedtext 1 "
        "@annotation_name \"%s\" @annotation \"%s\" %s",
        r[2], height, off.red, off.green, off.blue, font && *font->s_name ? font->s_name : "Lato Regular",
        tabs.c_str(), hi.red, hi.green, hi.blue, str_tr("View Selector"),
        str_tr("Use this tab to filter the attributes you are viewing"), extra ? extra : "");
    t_dictionary *entry = d ? dictionary_new() : nullptr;
    t_object *tab = nullptr;
    if (entry) {
        dictionary_appenddictionary(entry, sym("box"), reinterpret_cast<t_object *>(d));
        tab = newobject_fromdictionary(patcher, entry);
        object_free(entry);
    } else if (d) {
        object_free(d);
    }
    if (tab) {
        object_attach_byptr_register(owner, tab, sym("nobox"));
        // Dragging over a tab offers that tab's categories.
        if (box) object_method(tab, sym("setdragcallback"), reinterpret_cast<void *>(&inspector_categorypopup), box);
    }
    return tab;
}

// Passes a changed interface font on to the two boxes that show it. Without a font name they keep
// the one they have.
void inspector_updatelookandfeel(t_object *tabbar, t_object *search) {
    t_symbol *font = preferences_uifontname();
    if (!font || !*font->s_name) return;
    for (t_object *o : {tabbar, search})
        if (live(o)) object_attr_setsym(o, sym("fontname"), font);
}

// Places the pieces from top to bottom: the title if there is one, the tabs with the search field,
// then the box in the remaining height. Missing pieces are skipped, and nothing is placed while
// the patcher has no view.
void inspector_layoutwindow(t_object *patcher, t_object *box, t_object *title, t_object *tabbar, t_object *search,
                            t_object *line, double h) {
    t_object *view = patcher ? app::patcherFirstView(patcher) : nullptr;
    if (!view) return;
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(view, sym("rect"), 4, r);
    const double W = r[2], H = r[3];
    auto place = [](t_object *b, double x, double y, double w, double hh) {
        if (!b) return;
        double rect[4] = {x, y, w, hh};
        object_attr_setdouble_array(b, sym("patching_rect"), 4, rect);
    };
    double y0 = 0;
    if (title) {
        place(title, 0, 0, W, h);
        y0 = h;
    }
    double tabWidth = W;
    // In a window 500 wide the tabs take 0 to 260 and the search field 266 to 496. At 324 or less
    // the tabs take the full width.
    if (search && W > kSearchFieldRoom) {
        tabWidth = kTabsWidthBesideSearch;
        place(tabbar, 0, y0, tabWidth, h - 1);
        place(search, 266, y0 + 2, W - 270, h - 2);
    } else {
        place(tabbar, 0, y0, W, h);
        // In a narrow window the search field is kept but shrunk to one pixel left of the visible
        // area, so its text survives until the window is wide again.
        place(search, -10, y0 - 10, 1, 1);
    }
    place(line, 0, h - 1, tabWidth, 2);
    // Without a title, a bar 30 high in a window 400 high puts the box at 30 with a height of 370.
    // A window lower than its bars gives a height of 0 instead of a negative one.
    place(box, 0, y0 + h, W, H - (y0 + h) > 0 ? H - (y0 + h) : 0);
}

// Adds the "inspector" message and the "dialog" command to the patcher view's class, once. The
// flag is set only after the class was found, so a call made before the class exists can be
// repeated later.
void inspector_addviewcommands() {
    t_class *c = class_findbyname(sym("nobox"), sym("patcherview"));
    static bool done = false;
    if (!c) return;
    if (done) return;
    done = true;
    class_addmethod(c, fn(viewInspector), "inspector", ATOMTYPE_GIMME, 0);
    class_addcommand(c, fn(dialogCommand), fn(dialogEnabled), patcherview::viewCommandDispatcher(), "dialog");
}

} // namespace tessel::inspector
