// The signal-object side of the audio engine: the header that every signal
// object carries, its extra signal inlets, the class method that marks a
// signal class, and the engine's start with its control object.
#include "tessel/audio.h"
#include "tessel/tessel.h"

namespace {

// Marks a class as a signal class; the engine never calls it.
void *signalMethod(void *) { return nullptr; }

struct Control {
    t_object ob;
};

// The engine runs chains only when a host asks for an offline run: it is
// never running on its own.
t_atom_long controlStatus(Control *) { return 0; }

} // namespace

void z_sysinit(void) {
    t_symbol *dsp = gensym("dsp");
    if (dsp->s_thing) return;
    static t_class *control = [] {
        t_class *c = class_new("dsp_control", nullptr, nullptr, int32_t(sizeof(Control)), nullptr, 0);
        if (!c) return c;
        class_addmethod(c, reinterpret_cast<method>(controlStatus), "status", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    if (control) dsp->s_thing = object_alloc(control);
}

void z_dsp_setup(t_pxobject *x, int32_t nsignals) {
    if (!x) return;
    x->z_in = nsignals > 0 ? nsignals : 0;
    x->z_disabled = 0;
    x->z_count = 0;
    x->z_misc = 0;
    x->z_proxies = nullptr;
    if (x->z_in < 2) return;
    // The first signal arrives at the object's own inlet; each further one
    // has an inlet of its own, left to right.
    x->z_proxies = reinterpret_cast<void **>(sysmem_newptrclear(sizeof(void *) * uint64_t(x->z_in - 1)));
    if (!x->z_proxies) return;
    for (int32_t i = 1; i < x->z_in; ++i) x->z_proxies[i - 1] = proxy_append(x, i, nullptr);
}

void z_dsp_free(t_pxobject *x) {
    if (!x || !x->z_proxies) return;
    for (int32_t i = x->z_in - 1; i >= 1; --i)
        if (x->z_proxies[i - 1]) proxy_delete(static_cast<t_proxy *>(x->z_proxies[i - 1]));
    sysmem_freeptr(x->z_proxies);
    x->z_proxies = nullptr;
}

void z_add_signalmethod(void) { addmess(reinterpret_cast<method>(signalMethod), "signal", ATOMTYPE_CANT, 0); }
