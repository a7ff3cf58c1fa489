// A box's path through the patchers that hold it, and which of its
// corners lie above a line (the patcher's test for boxes wholly on one
// side of a cord).
#include <string>
#include <vector>

#include "box/box_internal.h"
#include "patcher/patcher_internal.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

using tessel::patcher::asPatcher;

namespace {

// Patchers nest only so deep; the walk out stops there.
constexpr int kMaxPathDepth = 256;
// The path is built in a text of at most this many bytes.
constexpr size_t kPathLimit = 2048;

// The box that holds the patcher, and whether that level is one instance
// of several (an index then follows its id).
struct Holder {
    t_object *box = nullptr;
    t_object *assoc = nullptr;
};

Holder holderOf(t_jpatcher *p) {
    Holder h;
    if (p->box && jbox_get_object(p->box)) {
        h.box = p->box;
        return h;
    }
    void *stored = nullptr;
    if (object_obex_lookup(&p->ob, gensym("###box###"), &stored) == KERNEL_ERR_NONE && stored) {
        h.box = static_cast<t_object *>(stored);
        return h;
    }
    t_object *assoc = nullptr;
    object_method(&p->ob, gensym("getassoc"), &assoc);
    if (!assoc) return h;
    void *box = nullptr;
    if (object_obex_lookup(assoc, gensym("#B"), &box) != KERNEL_ERR_NONE || !box) {
        auto *owner = static_cast<t_object *>(object_attr_getobj(assoc, gensym("owner")));
        if (!owner || object_obex_lookup(owner, gensym("#B"), &box) != KERNEL_ERR_NONE) box = nullptr;
    }
    h.box = static_cast<t_object *>(box);
    h.assoc = h.box ? assoc : nullptr;
    return h;
}

} // namespace

t_symbol *jbox_get_boxpath(t_object *box) {
    t_jbox *b = tessel::box::asBox(box);
    if (!b) return nullptr;
    std::vector<std::string> levels;
    t_jpatcher *p = asPatcher(b->b_patcher);
    for (int depth = 0; p && depth < kMaxPathDepth; ++depth) {
        Holder h = holderOf(p);
        t_jbox *e = tessel::box::asBox(h.box);
        if (!e) break;
        std::string name = e->b_id ? e->b_id->s_name : "";
        if (h.assoc) {
            if (method getindex = zgetfn(h.assoc, gensym("getindex"))) {
                auto n = t_atom_long(intptr_t(reinterpret_cast<void *(*)(t_object *, t_object *)>(getindex)(h.assoc, &p->ob)));
                if (n > 0) name += "." + std::to_string(n);
            }
        }
        levels.push_back(name);
        p = asPatcher(e->b_patcher);
    }
    std::string path;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) path += *it + "::";
    path += b->b_id ? b->b_id->s_name : "";
    // A path cut short would name another box, or none: no path at all.
    if (path.size() >= kPathLimit) return nullptr;
    return gensym(path.c_str());
}

t_atom_long jbox_rect_linecrossings(t_object *box, t_symbol *rectattr, double x1, double y1, double x2, double y2) {
    t_jbox *b = tessel::box::asBox(box);
    if (!b || x1 == x2) return 0;
    const t_rect &r = rectattr == gensym("presentation_rect") ? b->b_presentation_rect : b->b_patching_rect;
    const double corners[4][2] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}};
    t_atom_long above = 0;
    for (const auto &c : corners) {
        double y = (c[0] - x1) * (y2 - y1) / (x2 - x1) + y1;
        if (y > c[1]) ++above;
    }
    return above;
}
