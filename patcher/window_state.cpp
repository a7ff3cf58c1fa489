// Showing a patcher and the older form's "window" settings: a "window"
// message that arrives before the patcher has a view is kept as an
// invocation in the patcher's pending list and replayed when it is shown.
#include <string>
#include <string_view>
#include <vector>

#include "patcher/arrangement.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_services.h"
#include "patcher/upper_services.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/app/workspace.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/runtime/fontinfo.h"

using namespace tessel::patcher;

namespace {

t_object *firstView(t_jpatcher *p) { return p->views ? static_cast<t_object *>(linklist_getindex(p->views, 0)) : nullptr; }

void sendWindow(t_jpatcher *p, t_object *view, t_atom_long ac, t_atom *av) {
    std::vector<t_atom> atoms(1);
    atom_setobj(&atoms[0], &p->ob);
    atoms.insert(atoms.end(), av, av + ac);
    object_method_typed(view, gensym("window"), int64_t(atoms.size()), atoms.data(), nullptr);
}

// Kept as "window" aimed at the patcher itself: replayed once it has a
// view, the message goes on to that view.
// A kept message owns the objects its atoms name, and an object named now
// may be gone by then: a message naming one is not kept.
void record(t_jpatcher *p, t_atom_long ac, t_atom *av) {
    for (t_atom_long i = 0; i < ac; ++i)
        if (av[i].a_type == ATOMTYPE_OBJ) return;
    keepForView(p, gensym("window"), ac, av);
}

void *windowMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_SYM) return nullptr;
    const std::string_view s = av[0].a_w.w_sym->s_name;
    if (s == "linecount" && ac >= 2 && av[1].a_type == ATOMTYPE_LONG) {
        p->linecount = int32_t(av[1].a_w.w_long);
        return nullptr;
    }
    if (s == "setfont" && ac >= 2 && av[1].a_type == ATOMTYPE_SYM) {
        if (auto *f = static_cast<LegacyFont *>(p->legacyfont)) {
            // A font the font list lacks has the number -100; one the font
            // map substitutes takes the substitute with -200.
            auto numberOf = [](t_symbol *name) {
                const int32_t n = fontinfo_getnumber(name);
                return int16_t(n == 65535 ? -100 : n);
            };
            t_symbol *name = av[1].a_w.w_sym;
            char mapped = 0;
            t_symbol *substitute = fontmap_getmapping(name, &mapped);
            if (name == gensym("Sans Serif")) {
                f->name = p->fontname;
                f->number = numberOf(p->fontname);
            } else if (mapped && substitute) {
                f->name = substitute;
                f->number = -200;
            } else {
                f->name = name;
                f->number = numberOf(name);
            }
            if (ac >= 3 && (av[2].a_type == ATOMTYPE_LONG || av[2].a_type == ATOMTYPE_FLOAT)) f->size = atom_getfloat(av + 2);
        }
        return nullptr;
    }
    if (t_object *view = firstView(p)) {
        const bool exec = s == "exec" && object_attr_getlong(view, gensym("visible"));
        const uint8_t saved = p->viewupdate[1];
        if (exec) p->viewupdate[0] = p->viewupdate[1] = 1;
        sendWindow(p, view, ac, av);
        if (exec && asPatcher(&p->ob) == p && tessel::object::isLiveObject(&p->ob)) {
            p->viewupdate[1] = saved;
            p->viewupdate[0] = 0;
        }
        return nullptr;
    }
    if (s == "getsize") {
        // Window information leaves by the outlet the window layer answers
        // through when there is a window; the other one carries path names.
        auto *out = static_cast<t_outlet **>(gensym("g_thispatcher_out")->s_thing);
        if (!out || !*out) return nullptr;
        t_atom size[5];
        atom_setsym(size, gensym("size"));
        atom_setlong(size + 1, t_atom_long(p->defrect[0]));
        atom_setlong(size + 2, t_atom_long(p->defrect[1]));
        atom_setlong(size + 3, t_atom_long(p->defrect[0] + p->defrect[2]));
        atom_setlong(size + 4, t_atom_long(p->defrect[1] + p->defrect[3]));
        outlet_anything(*out, gensym("window"), 5, size);
        return nullptr;
    }
    record(p, ac, av);
    if (p->legacyformat)
        for (t_atom_long i = 0; i < ac; ++i)
            if (av[i].a_type == ATOMTYPE_SYM && av[i].a_w.w_sym == gensym("nogrow")) p->statusbarvisible = p->toolbarvisible = 0;
    return nullptr;
}

// "path": the top patcher's folder, ending in a separator, sent as a
// selector through the outlet the forwarding object publishes.
void *pathMethod(t_jpatcher *p) {
    struct Published {
        t_outlet *outlet;
    };
    auto *pub = static_cast<Published *>(static_cast<void *>(gensym("g_thispatcher_out2")->s_thing));
    if (!pub || !pub->outlet) return nullptr;
    t_jpatcher *top = p;
    for (int depth = 0; depth < 256; ++depth) {
        t_jpatcher *parent = parentOf(top);
        if (!parent) break;
        top = parent;
    }
    char folder[512] = "";
    if (top->vol < 0 && path_toabsolutesystempath(top->vol, "", folder) != 0) folder[0] = '\0';
    std::string text = folder;
    if (text.empty() || (text.back() != '/' && text.back() != ':' && text.back() != '\\')) text += '/';
    outlet_anything(pub->outlet, gensym(text.c_str()), 0, nullptr);
    return nullptr;
}

// The deferred window messages run later on the main thread; the kernel
// drops them when the patcher is freed first.
void *deferredFront(t_jpatcher *p, t_symbol *, t_atom_long, t_atom *) {
    jpatcher_show(&p->ob, 1);
    return nullptr;
}
void *deferredFrontNoCheck(t_jpatcher *p, t_symbol *, t_atom_long, t_atom *) {
    jpatcher_show(&p->ob, 0);
    return nullptr;
}
void *deferredDispose(t_jpatcher *p, t_symbol *, t_atom_long, t_atom *) {
    // Freeing the owner box frees the patcher with it.
    object_free(p->box ? p->box : &p->ob);
    return nullptr;
}

// "select": the application's active window shows this patcher: its view
// is selected.
void *deferredSelect(t_jpatcher *p, t_symbol *, t_atom_long, t_atom *) {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!app || !tessel::object::isLiveObject(app)) return nullptr;
    auto *window = static_cast<t_object *>(object_attr_getobj(app, gensym("activewindow")));
    if (!window || !tessel::object::isLiveObject(window)) return nullptr;
    auto *view = static_cast<t_object *>(object_attr_getobj(window, gensym("assoc")));
    if (!view || !tessel::object::isLiveObject(view) || object_attr_getobj(view, gensym("patcher")) != &p->ob)
        return nullptr;
    object_method(view, gensym("select"));
    return nullptr;
}

// The mixer owner is made once per top patcher, later, when the outside
// mixer engine and its owner class are there.
void *mixerOwnerStep(t_jpatcher *p) {
    auto *engine = static_cast<t_object *>(gensym("##mixerengineinstance##")->s_thing);
    if (!engine || !tessel::object::isLiveObject(engine)) return nullptr;
    t_object *top = tessel::patcher::topPatcherOfObject(&p->ob);
    void *owner = nullptr;
    if (!top || (object_obex_lookup(top, gensym("##mixerpatcherowner##"), &owner) == KERNEL_ERR_NONE && owner))
        return nullptr;
    if (!class_findbyname(gensym("nobox"), gensym("mixerpatcherowner"))) return nullptr;
    object_new(gensym("nobox"), gensym("mixerpatcherowner"), engine, top);
    return nullptr;
}

void *makemixerpatcherownerMethod(t_jpatcher *p) {
    if (!p->mixerqelem) p->mixerqelem = reinterpret_cast<t_object *>(qelem_new(p, reinterpret_cast<method>(mixerOwnerStep)));
    if (p->mixerqelem) qelem_set(reinterpret_cast<t_qelem *>(p->mixerqelem));
    return nullptr;
}

void *selectMethod(t_jpatcher *p) {
    defer_low(p, reinterpret_cast<method>(deferredSelect), nullptr, 0, nullptr);
    return nullptr;
}

void *frontMethod(t_jpatcher *p) {
    defer_low(p, reinterpret_cast<method>(deferredFront), nullptr, 0, nullptr);
    return nullptr;
}
void *frontnocheckMethod(t_jpatcher *p) {
    defer_low(p, reinterpret_cast<method>(deferredFrontNoCheck), nullptr, 0, nullptr);
    return nullptr;
}
void *disposeMethod(t_jpatcher *p) {
    defer_low(p, reinterpret_cast<method>(deferredDispose), nullptr, 0, nullptr);
    return nullptr;
}

} // namespace

namespace tessel::patcher {

void keepForView(t_jpatcher *p, t_symbol *selector, t_atom_long ac, t_atom *av) {
    auto make = upperServices().newInvocation;
    t_object *x = make ? make(&p->ob, selector, ac, av) : nullptr;
    if (!x) return;
    if (!p->pendingselection) p->pendingselection = linklist_new();
    linklist_append(p->pendingselection, x);
}

void replayPendingSelection(t_jpatcher *p) {
    if (!p || !p->pendingselection) return;
    t_linklist *pending = p->pendingselection;
    p->pendingselection = nullptr;
    for (t_object *x : listElements(pending))
        object_method_imp(x, gensym("invoke"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    object_free(pending);
}

void addWindowStateMessages(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(windowMethod), "window", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(pathMethod), "path", 0);
    class_addmethod(c, reinterpret_cast<method>(frontMethod), "front", 0);
    class_addmethod(c, reinterpret_cast<method>(frontnocheckMethod), "frontnocheck", 0);
    class_addmethod(c, reinterpret_cast<method>(disposeMethod), "dispose", 0);
    class_addmethod(c, reinterpret_cast<method>(selectMethod), "select", 0);
    class_addmethod(c, reinterpret_cast<method>(makemixerpatcherownerMethod), "makemixerpatcherowner", 0);
}

} // namespace tessel::patcher

t_object *jpatcher_show(t_object *po, t_atom_long flag) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return nullptr;
    bool owned = false;
    for (t_object *v : viewsOf(p))
        if (object_attr_getlong(v, gensym("viewownswindow"))) owned = true;
    if (!owned) {
        t_atom a;
        atom_setobj(&a, po);
        object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
    }
    replayPendingSelection(p);
    t_object *first = firstView(p);
    if (flag) {
        for (t_object *v = first; v; v = static_cast<t_object *>(object_attr_getobj(v, gensym("nextview")))) {
            object_method_imp(v, gensym("moveifoffdisplay"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr);
            if (v == object_attr_getobj(v, gensym("nextview"))) break;
        }
    }
    jpatcher_patchernotify(po, gensym("vis"));
    // A shown top patcher takes part in the workspace, which is made here
    // on the first show (and then offers the previous run's windows).
    if (!p->workspacedisabled && tessel::patcher::topPatcherOfObject(po) == po) tesselworkspace_get();
    return first;
}
