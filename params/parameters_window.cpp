// The Parameters window of a hub: a locked patcher window that the window
// object ("param_hub_window") owns, holding one table box
// ("param_hub_windata", parameters_table.cpp) that lists the hub's
// parameters. The window's toolbar commands take and restore a snapshot of
// the hub holder's patcher and set every parameter back to its initial
// value. One rectangle is remembered for the whole program: a window opens
// where the last one closed. Main thread only.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/patcher_services.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_hub.h"
#include "params/param_symbols.h"
#include "params/parameters_table.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/thread.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/graphics/conversions.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/lookups.h"
#include "tessel/runtime/post.h"

using tessel::M;

namespace tessel::params {

namespace {

struct HubWindow {
    t_object ob;
    t_object *patcher; // the window's patcher, owned
    t_object *view;    // its first view
    t_object *table;   // the table box in it
    t_object *hub;
    t_object *hubOwner; // the hub holder
    // What the window adds to the rectangle it was opened with (its
    // toolbar): taken off again when the rectangle is remembered, so that a
    // window reopened where it closed keeps its size.
    double extraWidth, extraHeight;
};

t_class *s_windowClass = nullptr;
t_rect s_nextRect{50, 100, 1050, 300};

t_symbol *sym(const char *s) { return gensym(s); }

bool live(const void *o) { return o && tessel::object::isLiveObject(o); }

ParamsTable *asTable(t_object *o) {
    return live(o) && object_classname(o) == sym("param_hub_windata") ? reinterpret_cast<ParamsTable *>(o) : nullptr;
}

// The snapshot commands act on the hub holder when it is its own holder
// (a patcher embedded in another one defers to its top).
bool ownsHub(HubWindow *w) { return live(w->hubOwner) && jpatcher_get_hubholder(w->hubOwner) == w->hubOwner; }

// The title names the holder; quoted so that it stays one atom in the
// attribute text.
std::string titleOf(t_object *owner) {
    t_symbol *name = owner ? object_attr_getsym(owner, sym("name")) : nullptr;
    char text[256];
    std::snprintf(text, sizeof text, str_tr("Parameter Objects in %s"), name ? name->s_name : "");
    std::string quoted = "\"";
    for (const char *c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') quoted += '\\';
        quoted += *c;
    }
    return quoted + "\"";
}

t_object *makeWindowPatcher(t_object *owner) {
    const std::string title = titleOf(owner);
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor 1. 1. 1. 1. "
                                         "@presentation 0 @noedit 1 @toolbarid parameterwindow",
                                         s_nextRect.x, s_nextRect.y, s_nextRect.width, s_nextRect.height,
                                         title.c_str());
    t_object *patcher = d ? app::newLockedPatcher(d, false) : nullptr;
    if (!patcher) return nullptr;
    for (const char *word : {"nomenu", "exec"}) {
        t_atom a;
        atom_setsym(&a, sym(word));
        object_method_typed(patcher, sym("window"), 1, &a, nullptr);
    }
    return patcher;
}

t_object *makeTable(t_object *patcher) {
    t_dictionary *box = dictionary_sprintf("@tesselclass param_hub_windata @patching_rect 0. 0. %.6f %.6f "
                                           "@fontname Arial @fontsize 12. @rowheight 18. "
                                           "@selectcolor 0.57 0.54 0.31 1.",
                                           s_nextRect.width, s_nextRect.height);
    if (!box) return nullptr;
    t_dictionary *entry = dictionary_new();
    dictionary_appenddictionary(entry, sym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(patcher, entry);
    object_free(entry);
    return made;
}

// A host's device numbers its parameters for its controllers: the Map#
// column shows those numbers.
bool hostedByDevice(t_object *owner) {
    t_object *device = nullptr;
    if (owner) object_method(owner, sym("getplugdevice"), &device);
    if (!live(device)) return false;
    t_symbol *c = object_classname(device);
    return c == psym().tfl_device || c == psym().loomowner;
}

void rememberRect(HubWindow *w) {
    t_object *view = w->patcher ? jpatcher_get_firstview(w->patcher) : nullptr;
    t_rect r{};
    if (!view || object_attr_get_rect(view, sym("rect"), &r) != KERNEL_ERR_NONE || r.width <= 0) return;
    r.width -= w->extraWidth;
    r.height -= w->extraHeight;
    if (r.width > 0 && r.height > 0) s_nextRect = r;
}

void detachTable(HubWindow *w) {
    if (ParamsTable *t = asTable(w->table)) {
        object_detach_byptr(w, w->table);
        params_table_forgethub(t);
    }
    w->table = nullptr;
}

void *windowNew(t_object *hub) {
    if (!s_windowClass || !live(hub)) return nullptr;
    auto *w = static_cast<HubWindow *>(object_alloc(s_windowClass));
    if (!w) return nullptr;
    w->hub = hub;
    w->hubOwner = reinterpret_cast<t_param_hub *>(hub)->owner;
    if (w->hubOwner) object_attach_byptr_register(w, w->hubOwner, psym().nobox);
    w->patcher = makeWindowPatcher(w->hubOwner);
    if (!w->patcher) return w;
    object_attach_byptr_register(w, w->patcher, psym().nobox);
    w->table = makeTable(w->patcher);
    if (asTable(w->table)) object_attach_byptr_register(w, w->table, psym().nobox);
    else error("could not make param_hub_windata");
    const t_rect opened = s_nextRect;
    object_method(w->patcher, sym("vis"));
    w->view = jpatcher_get_firstview(w->patcher);
    if (w->view) {
        object_attr_setobj(w->view, sym("owner"), &w->ob);
        t_rect shown{};
        if (object_attr_get_rect(w->view, sym("rect"), &shown) == KERNEL_ERR_NONE && shown.width > 0) {
            w->extraWidth = std::max(0.0, shown.width - opened.width);
            w->extraHeight = std::max(0.0, shown.height - opened.height);
        }
    }
    return w;
}

void forgetByHub(HubWindow *w) {
    if (auto *h = reinterpret_cast<t_param_hub *>(w->hub); live(h) && h->window == &w->ob) h->window = nullptr;
}

void windowFree(HubWindow *w) {
    forgetByHub(w);
    detachTable(w);
    if (w->hubOwner && live(w->hubOwner)) object_detach_byptr(w, w->hubOwner);
    w->hubOwner = nullptr;
    if (t_object *p = w->patcher) {
        rememberRect(w);
        w->patcher = nullptr;
        if (w->view && live(w->view)) object_attr_setobj(w->view, sym("owner"), nullptr);
        object_detach_byptr(w, p);
        object_free(p);
    }
}

// The window's patcher closing ends the window object; the hub forgets it.
t_max_err windowNotify(HubWindow *w, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == psym().freeSel && sender && sender == w->patcher) {
        rememberRect(w);
        object_detach_byptr(w, w->patcher);
        w->patcher = nullptr;
        w->view = nullptr;
        detachTable(w);
        object_free(w);
        return KERNEL_ERR_NONE;
    }
    if (msg == psym().freeSel && sender && sender == w->hubOwner) {
        object_detach_byptr(w, w->hubOwner);
        w->hubOwner = nullptr;
        return KERNEL_ERR_NONE;
    }
    if (msg == psym().freeSel && sender && sender == w->table) {
        object_detach_byptr(w, w->table);
        w->table = nullptr;
        return KERNEL_ERR_NONE;
    }
    if (msg == psym().attr_modified && sender && sender == w->hubOwner && data &&
        static_cast<t_symbol *>(object_method(data, psym().getname)) == sym("autosave"))
        object_notify(w, sym("updateautosavesnapshotstate"), nullptr);
    return KERNEL_ERR_NONE;
}

void *windowGetViewer(HubWindow *w, t_object **out) {
    if (out) *out = w->table;
    return nullptr;
}

void *windowGetPatcherView(HubWindow *w) { return w->patcher ? jpatcher_get_firstview(w->patcher) : nullptr; }

// ---- the commands ----

t_max_err handled(t_atom *rv) {
    if (rv) atom_setlong(rv, 1);
    return KERNEL_ERR_NONE;
}

// A typed message with a place for an answer: typed methods that answer
// refuse a call without one.
void command(t_object *o, const char *message) {
    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(o, sym(message), 0, nullptr, &rv);
}

t_max_err snapshotPatcher(HubWindow *w, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    if (ownsHub(w)) command(w->hubOwner, "snapshot");
    return handled(rv);
}

t_max_err restorePatcherSnapshot(HubWindow *w, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    if (ownsHub(w)) command(w->hubOwner, "restore");
    return handled(rv);
}

// Every parameter with an initial value takes it: the hub sets them.
t_max_err backToDefault(HubWindow *w, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    if (ownsHub(w) && live(w->hub)) object_method(w->hub, sym("backtodefault"));
    return handled(rv);
}

t_max_err autosaveEnabler(HubWindow *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) { return handled(rv); }

t_atom_long ownerEnabled(HubWindow *w, t_symbol *) { return ownsHub(w) ? 1 : 0; }

t_atom_long restoreEnabled(HubWindow *w, t_symbol *) {
    return ownsHub(w) && object_method(w->hubOwner, sym("restoreenabled")) != nullptr ? 1 : 0;
}

t_atom_long always(HubWindow *, t_symbol *) { return 1; }

struct CommandRow {
    const char *name;
    t_max_err (*action)(HubWindow *, t_symbol *, t_atom_long, t_atom *, t_atom *);
    t_atom_long (*enabler)(HubWindow *, t_symbol *);
};

const CommandRow kCommands[] = {
    {"snapshotpatcher", snapshotPatcher, ownerEnabled},
    {"restorepatchersnapshot", restorePatcherSnapshot, restoreEnabled},
    {"backtodefault", backToDefault, ownerEnabled},
    {"autosavesnapshotenabler", autosaveEnabler, always},
};

// The window's commands answer through their enablers; any other is left
// to the view.
t_atom_long updateCommand(HubWindow *w, t_symbol *command, int32_t *enabled) {
    for (const CommandRow &c : kCommands)
        if (command == sym(c.name)) {
            const t_atom_long answer = c.enabler(w, command);
            if (enabled) *enabled = int32_t(answer);
            return answer;
        }
    return 0;
}

void *getAutosaveState(HubWindow *w) {
    return reinterpret_cast<void *>(ownsHub(w) ? object_attr_getlong(w->hubOwner, sym("autosave")) : 0);
}

void *setAutosaveState(HubWindow *w, t_atom_long on) {
    if (ownsHub(w)) object_attr_setlong(w->hubOwner, sym("autosave"), on ? 1 : 0);
    return nullptr;
}

void showView(t_object *view) {
    if (!live(view)) return;
    if (object_attr_getlong(view, sym("visible"))) object_method(view, sym("vis"));
    else object_attr_setlong(view, sym("visible"), 1);
}

void deferredShow(t_object *view, t_symbol *, t_atom_long, t_atom *) { showView(view); }

} // namespace

void param_hub_window_initclass() {
    if (s_windowClass || !params_table_initclass()) return;
    t_class *c = class_new("param_hub_window", M(windowNew), M(windowFree), int32_t(sizeof(HubWindow)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, M(windowNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(windowGetViewer), "getviewer", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(windowGetPatcherView), "getpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(updateCommand), "updatecommand", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getAutosaveState), "getautosavesnapshotstate", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(setAutosaveState), "setautosavesnapshotstate", ATOMTYPE_CANT, 0);
    for (const CommandRow &row : kCommands) class_addcommand(c, M(row.action), M(row.enabler), nullptr, row.name);
    if (class_register(psym().nobox, c) == KERNEL_ERR_NONE) s_windowClass = c;
}

// "show_window": the hub's window, made on first demand (its rows the
// hub's current parameters), else brought to the front.
t_object *param_hub_show_window(t_param_hub *h) {
    param_hub_window_initclass();
    if (h->window && live(h->window)) {
        t_object *view = static_cast<t_object *>(object_method(h->window, sym("getpatcherview")));
        if (systhread_ismainthread()) showView(view);
        else if (view) defer(view, reinterpret_cast<method>(deferredShow), nullptr, 0, nullptr);
        return h->window;
    }
    h->window = static_cast<t_object *>(object_new(psym().nobox, sym("param_hub_window"), h));
    if (!h->window) return nullptr;
    object_attach_byptr_register(h, h->window, psym().nobox);
    t_object *table = nullptr;
    object_method(h->window, sym("getviewer"), &table);
    if (ParamsTable *t = asTable(table)) {
        // The rows are the hub's current list: a hub never gathered gathers
        // first, so that its parameters stand in their order.
        if (!h->current || h->current->count < 0) {
            param_hub_gather(h, 0);
            param_hub_swap(h);
        }
        params_table_show(t, reinterpret_cast<t_object *>(h), hostedByDevice(h->owner));
    }
    return h->window;
}

} // namespace tessel::params
