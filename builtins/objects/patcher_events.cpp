// The objects that turn patcher events into output: "loadbang" (the
// patcher was loaded), "closebang" (its window closed), "freebang" (it is
// being freed) and "active" (its window became active or inactive). The
// patcher and its views call their methods; the objects only answer.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "platform/key_state.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::builtins {

namespace {

struct PatcherEvent {
    t_object ob;
    void *obex;
};

t_class *loadbangClass = nullptr, *closebangClass = nullptr, *freebangClass = nullptr, *activeClass = nullptr;

void *patcherEventNew(t_class *c, t_symbol *type) {
    auto *x = static_cast<PatcherEvent *>(object_alloc(c));
    if (x) outlet_new_sym(x, type);
    return x;
}

void *loadbangNew() { return patcherEventNew(loadbangClass, gensym("bang")); }
void *closebangNew() { return patcherEventNew(closebangClass, gensym("bang")); }
void *freebangNew() { return patcherEventNew(freebangClass, gensym("bang")); }
void *activeNew() { return patcherEventNew(activeClass, gensym("int")); }

void patcherEventBang(PatcherEvent *x) { outlet_bang(leftOutlet(x)); }

// Holding Ctrl and Shift while a patcher loads keeps its load bangs
// silent, unless the run option says otherwise.
void loadbangLoadbang(PatcherEvent *x) {
    tessel::platform::KeyboardState keys = tessel::platform::keyboardState();
    if (keys.ctrl && keys.shift && noloadbangdisable_get() == 0) return;
    patcherEventBang(x);
}

void activeInt(PatcherEvent *x, t_atom_long n) { outlet_int(leftOutlet(x), n != 0 ? 1 : 0); }

// These four look only at the index, so inlet 0 and outlet 0 read alike.
void loadbangAssist(PatcherEvent *, void *, t_atom_long, t_atom_long index, char *s) {
    if (index == 0) assistf(s, " Outputs bang When Patcher Window is Loaded");
}
void closebangAssist(PatcherEvent *, void *, t_atom_long, t_atom_long index, char *s) {
    if (index == 0) assistf(s, " Sends bang When Patcher Window Is Closed");
}
void freebangAssist(PatcherEvent *, void *, t_atom_long, t_atom_long index, char *s) {
    if (index == 0) assistf(s, " Sends bang When Patcher Is Freed");
}
void activeAssist(PatcherEvent *, void *, t_atom_long, t_atom_long index, char *s) {
    if (index == 0) assistf(s, " 1 When Window Active, O When Window Inactive");
}

t_class *patcherEventClass(const char *name, method ctor) {
    t_class *c = class_new(name, ctor, nullptr, int32_t(sizeof(PatcherEvent)), nullptr, 0);
    useObexAt(c, offsetof(PatcherEvent, obex));
    return c;
}

} // namespace

void loadbang_initclass() {
    t_class *c = patcherEventClass("loadbang", M(loadbangNew));
    class_addmethod(c, M(loadbangLoadbang), "loadbang", 0);
    class_addmethod(c, M(patcherEventBang), "bang", 0);
    class_addmethod(c, M(patcherEventBang), "dblclick", ATOMTYPE_CANT, 0);
    addMethodAttributeSymbol(c, "dblclick", "label", "Retrigger");
    class_addmethod(c, M(loadbangAssist), "assist", ATOMTYPE_CANT, 0);
    loadbangClass = registerBoxClass(c);
}

void closebang_initclass() {
    t_class *c = patcherEventClass("closebang", M(closebangNew));
    class_addmethod(c, M(patcherEventBang), "bang", 0);
    class_addmethod(c, M(patcherEventBang), "closebang", 0);
    class_addmethod(c, M(closebangAssist), "assist", ATOMTYPE_CANT, 0);
    closebangClass = registerBoxClass(c);
}

void freebang_initclass() {
    t_class *c = patcherEventClass("freebang", M(freebangNew));
    class_addmethod(c, M(patcherEventBang), "freebang", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(freebangAssist), "assist", ATOMTYPE_CANT, 0);
    freebangClass = registerBoxClass(c);
}

void active_initclass() {
    t_class *c = patcherEventClass("active", M(activeNew));
    class_addmethod(c, M(activeInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(activeAssist), "assist", ATOMTYPE_CANT, 0);
    activeClass = registerBoxClass(c);
}

} // namespace tessel::builtins
