// Whether an outlet of one box may reach an inlet of another, and the view
// layer's services the box layer reads.
#include "box/box_internal.h"
#include "box/box_view_services.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"

namespace tessel::box {

BoxViewServices &boxViewServices() {
    static BoxViewServices services;
    return services;
}

// Copies the whole table, so a later install replaces every service at once, including with null
// entries.
void installBoxViewServices(const BoxViewServices &services) { boxViewServices() = services; }

t_jgraphics *viewDrawingContext(t_object *view) {
    // The entry may be null, and callers then get a null context they must check for.
    auto context = boxViewServices().drawingContext;
    return context ? context(view) : nullptr;
}

} // namespace tessel::box

using namespace tessel::box;

// The receiving box comes first. A negative index means any: with outlet 0, inlet -1 and three
// inlets, pairs (0,0), (0,1), (0,2) are tried until one is accepted.
t_atom_long jbox_canconnect(t_object *to, t_object *from, t_atom_long outlet, t_atom_long inlet) {
    t_jbox *source = asBox(from), *dest = asBox(to);
    if (!source || !dest || from == to) return 0;
    t_atom_long outs = jbox_countoutlets(from), ins = jbox_countinlets(to);
    if (outs <= 0 || ins <= 0) return 0;
    // The kernel's own test: not connected yet, and the receiver takes the
    // outlet's messages.
    auto accepts = [&](t_atom_long n, t_atom_long m) {
        t_outlet *o = jbox_getoutlet(from, n);
        void *in = jbox_getinlet(to, m);
        return o && in && outlet_canadd(o, in) != 0;
    };
    if (outlet >= 0 && inlet >= 0) {
        if (!accepts(outlet, inlet)) return 0;
        static t_symbol *const sAccept = gensym("connectionaccept");
        // The source's object has the last word, but only on an exact pair that passed the
        // kernel's test; if either box holds no object, or the method is absent, that test
        // decides.
        if (source->b_object && dest->b_object)
            if (method m = zgetfn(source->b_object, sAccept))
                return t_atom_long(intptr_t(reinterpret_cast<void *(*)(t_object *, t_object *, t_atom_long, t_atom_long,
                                                                       t_outlet *, void *)>(m)(
                    source->b_object, dest->b_object, outlet, inlet, jbox_getoutlet(from, outlet),
                    jbox_getinlet(to, inlet))))
                           ? 1
                           : 0;
        return 1;
    }
    if (outlet >= 0) {
        for (t_atom_long m = 0; m < ins; ++m)
            if (accepts(outlet, m)) return 1;
        return 0;
    }
    if (inlet >= 0) {
        for (t_atom_long n = 0; n < outs; ++n)
            if (accepts(n, inlet)) return 1;
        return 0;
    }
    // With both indices negative no pair is tested: one outlet and one inlet, established above,
    // are enough.
    return 1;
}
