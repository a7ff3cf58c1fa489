// "pcontrol": controls the subpatchers patched to its outlet (open, close,
// enable) and loads patcher files by name. Every action runs later on the
// main thread, in the order the messages came; one queued for an object
// freed meanwhile is dropped. Also the older text form's "picture"
// creator, which only a plug-in class of that name can serve.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/static_symbols.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace tessel::builtins {

namespace {

struct Pcontrol {
    t_object ob;
    void *obex;
    t_object *patcher; // the patcher it was made in, or null
};

t_class *pcontrolClass = nullptr;

void *pcontrolNew() {
    auto *x = static_cast<Pcontrol *>(object_alloc(pcontrolClass));
    if (!x) return nullptr;
    outlet_new_sym(x, nullptr);
    x->patcher = patcherBeingBuilt();
    return x;
}

// Only connections to objects of the patcher's own class (subpatchers)
// get the message.
void pcontrolToPatchers(Pcontrol *x, t_symbol *s, int16_t argc, t_atom *argv) {
    t_symbol *cls = x->patcher ? object_classname(x->patcher) : ps_emptysymbol;
    outlet_msg(leftOutlet(x), cls, s, argc, argv);
}

void pcontrolDoOpen(Pcontrol *x, t_symbol *, t_atom_long, t_atom *) { pcontrolToPatchers(x, gensym("dblclick"), 0, nullptr); }
void pcontrolDoClose(Pcontrol *x, t_symbol *, t_atom_long, t_atom *) { pcontrolToPatchers(x, gensym("wclose"), 0, nullptr); }
void pcontrolDoEnable(Pcontrol *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    pcontrolToPatchers(x, gensym("setrock"), int16_t(argc), argv);
}
void pcontrolDoHelp(Pcontrol *, t_symbol *s, t_atom_long, t_atom *) {
    if (s && s->s_name[0]) classname_openhelp(s->s_name);
}

void pcontrolDoLoad(Pcontrol *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM) return;
    bool visible = s != gensym("shroud");
    bool unique = s == gensym("loadunique");
    nameload_unique(argv[0].a_w.w_sym->s_name, int16_t(argc - 1), argv + 1, visible, unique);
}

void pcontrolOpen(Pcontrol *x, t_symbol *, t_atom_long, t_atom *) { defer_low(x, M(pcontrolDoOpen), nullptr, 0, nullptr); }
void pcontrolClose(Pcontrol *x, t_symbol *, t_atom_long, t_atom *) {
    defer_low(x, M(pcontrolDoClose), nullptr, 0, nullptr);
}
void pcontrolEnable(Pcontrol *x, t_atom_long n, t_atom_long m) {
    t_atom a[2];
    atom_setlong(a, n);
    atom_setlong(a + 1, m);
    defer_low(x, M(pcontrolDoEnable), nullptr, 2, a);
}
void pcontrolLoad(Pcontrol *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    defer_low(x, M(pcontrolDoLoad), s, int16_t(argc), argv);
}
void pcontrolHelp(Pcontrol *x, t_symbol *name) { defer_low(x, M(pcontrolDoHelp), name, 0, nullptr); }

void pcontrolAssist(Pcontrol *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (index != 0) return;
    assistf(s, direction == kAssistInlet ? " Control Message to Send to Patcher Window"
                                         : " Connect to Inlet of Patcher to be Controlled");
}

} // namespace

void pcontrol_initclass() {
    t_class *c = class_new("pcontrol", M(pcontrolNew), nullptr, int32_t(sizeof(Pcontrol)), nullptr, 0);
    useObexAt(c, offsetof(Pcontrol, obex));
    class_addmethod(c, M(pcontrolOpen), "open", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pcontrolClose), "close", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pcontrolEnable), "enable", ATOMTYPE_LONG, ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, M(pcontrolLoad), "load", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pcontrolLoad), "loadunique", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pcontrolLoad), "shroud", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pcontrolHelp), "help", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(pcontrolAssist), "assist", ATOMTYPE_CANT, 0);
    pcontrolClass = registerBoxClass(c);
}

void *picture_create() {
    t_class *c = class_findbyname(gensym("nobox"), gensym("picture"));
    if (!c) return nullptr;
    return object_new_typed(gensym("nobox"), gensym("picture"), 0, nullptr);
}

} // namespace tessel::builtins
