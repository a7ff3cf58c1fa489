// The "eventreporter" box class: any message makes it send "event" with the
// current event context's kind and variant names, its value, and the class,
// patcher file and project of the object the event concerns.
#include "kernel/posting.h"
#include "object/event_context.h"

#include "object/liveness.h"
#include "object/patcher_place.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using tessel::kernel::objectPost;
using tessel::object::isLiveObject;

namespace {

struct Reporter {
    t_object ob;
    t_outlet *out;
};

t_class *reporterClass = nullptr;

const char *kindName(int32_t kind) {
    static const char *const names[] = {"class_unknown",   "class_startup", "class_ui",
                                        "class_queue",     "class_scheduler", "class_sysqueue",
                                        "class_audio",     "class_midi",    "class_loading"};
    return kind >= 0 && kind < int32_t(sizeof names / sizeof names[0]) ? names[kind] : "class_other";
}

const char *variantName(int32_t variant) {
    switch (variant) {
    case EVENTCONTEXT_VARIANT_NONE: return "variant_none";
    case EVENTCONTEXT_VARIANT_COMMAND: return "variant_command";
    case EVENTCONTEXT_VARIANT_MOUSE: return "variant_mouse";
    case EVENTCONTEXT_VARIANT_KEYBOARD: return "variant_keyboard";
    case EVENTCONTEXT_VARIANT_ENTERTEXT: return "variant_entertext";
    case EVENTCONTEXT_VARIANT_PAINT: return "variant_paint";
    case EVENTCONTEXT_VARIANT_WINDOW: return "variant_window";
    case EVENTCONTEXT_VARIANT_CONSTRUCTION: return "variant_construction";
    case EVENTCONTEXT_VARIANT_LOADBANG: return "variant_loadbang";
    case EVENTCONTEXT_VARIANT_TESSELTILDE: return "variant_tesseltilde";
    case EVENTCONTEXT_VARIANT_ATSD: return "variant_atsd";
    default: return "variant_other";
    }
}

bool isPatcher(t_object *x) {
    t_symbol *cn = object_classname(x);
    return cn == gensym("jpatcher") || cn == gensym("patcher");
}

// The outermost patcher that holds the object (the object itself when it is
// a patcher), or null.
t_object *topPatcherOf(t_object *x) {
    t_object *p = isPatcher(x) ? x : tessel::object::obexPatcher(x);
    if (!p || !isLiveObject(p)) return nullptr;
    auto *top = static_cast<t_object *>(object_attr_getobj(p, gensym("toppatcher")));
    return top && isLiveObject(top) ? top : p;
}

t_symbol *nameOrUntitled(t_object *x, const char *attr, const char *untitled) {
    t_symbol *s = object_attr_getsym(x, gensym(attr));
    if (!s) return nullptr;
    return s->s_name[0] ? s : gensym(untitled);
}

void *reporterAnything(Reporter *x, t_symbol *, t_atom_long, t_atom *) {
    t_symbol *none = gensym("<none>");
    t_atom out[6];
    for (t_atom &a : out) atom_setsym(&a, none);
    atom_setlong(out + 2, 0);
    t_eventcontext *ec = eventcontext_get();
    if (!ec) {
        objectPost(&x->ob, "no event context");
    } else {
        atom_setsym(out, gensym(kindName(ec->kind)));
        atom_setsym(out + 1, gensym(variantName(ec->variant)));
        atom_setlong(out + 2, ec->value);
        t_object *o = ec->object;
        if (o && isLiveObject(o)) {
            atom_setsym(out + 3, object_classname(o));
            t_object *top = topPatcherOf(o);
            t_object *project = nullptr;
            if (top) {
                if (t_symbol *f = nameOrUntitled(top, "filename", "patcher_untitled")) atom_setsym(out + 4, f);
                project = static_cast<t_object *>(object_attr_getobj(top, gensym("project")));
            } else if (object_classname(o) == gensym("project")) {
                project = o;
            }
            if (project && isLiveObject(project))
                if (t_symbol *n = nameOrUntitled(project, "name", "project_untitled")) atom_setsym(out + 5, n);
        }
    }
    outlet_anything(x->out, gensym("event"), 6, out);
    return nullptr;
}

void *reporterNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<Reporter *>(object_alloc(reporterClass));
    if (x) x->out = outlet_new_sym(x, nullptr);
    return x;
}

} // namespace

namespace tessel::object {

void eventReporterInit() {
    if (reporterClass) return;
    t_class *c = class_new("eventreporter", reinterpret_cast<method>(reporterNew), nullptr,
                           int32_t(sizeof(Reporter)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(reporterAnything), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    reporterClass = c;
}

} // namespace tessel::object
