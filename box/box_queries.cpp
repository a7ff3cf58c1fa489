// Whether an outlet of one box may reach an inlet of another, and the view
// layer's services the box layer reads.
#include "box/box_internal.h"
#include "box/box_view_services.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/symbol.h"

namespace tessel::box {

BoxViewServices &boxViewServices() {
    static BoxViewServices services;
    return services;
}

void installBoxViewServices(const BoxViewServices &services) { boxViewServices() = services; }

} // namespace tessel::box

using namespace tessel::box;

t_atom_long jbox_canconnect(t_object *from, t_object *to, t_atom_long outlet, t_atom_long inlet) {
    t_jbox *source = asBox(from);
    if (!source || !asBox(to)) return 0;
    t_atom_long outs = jbox_countoutlets(from), ins = jbox_countinlets(to);
    bool outletOk = outlet < 0 ? outs > 0 : outlet < outs;
    bool inletOk = inlet < 0 ? ins > 0 : inlet < ins;
    if (!outletOk || !inletOk) return 0;
    // A second cord between the same outlet and inlet would deliver twice.
    if (outlet >= 0 && inlet >= 0)
        if (t_jpatcher *p = tessel::patcher::asPatcher(source->b_patcher))
            for (t_object *o : tessel::patcher::linesOf(p)) {
                t_cord *c = tessel::patcher::asCord(o);
                if (c && c->box1 == from && c->box2 == to && c->outletnum == outlet && c->inletnum == inlet) return 0;
            }
    return 1;
}
