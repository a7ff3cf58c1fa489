// Moving the help patcher's own content below the header: every box and
// cord bend that is not part of the header goes down by as much as the
// topmost visible box lies above the description's bottom.
#include <algorithm>
#include <cstring>

#include "tipster.h"
#include "tipster_symbols.h"

namespace {

constexpr double kNoBoxYet = 10000000;

// Boxes of the header carry the word in their scripting name.
bool isHeaderBox(t_object *box) {
    t_symbol *name = jbox_get_varname(box);
    return name && name->s_name[0] && std::strstr(name->s_name, "tipster");
}

bool movesWithContent(t_object *box) {
    const t_tipster_symbols &s = tipster_symbols();
    t_symbol *name = jbox_get_varname(box);
    return !isHeaderBox(box) || name == s.dac || name == s.dactext;
}

void moveCordBends(t_object *patcher, double d) {
    const t_tipster_symbols &s = tipster_symbols();
    for (t_object *cord = jpatcher_get_firstline(patcher); cord; cord = jpatchline_get_nextline(cord)) {
        const t_atom_long points = jpatchline_get_nummidpoints(cord);
        if (points <= 0) continue;
        // Two single-precision numbers a bend: x, then y.
        auto *xy = reinterpret_cast<float *>(sysmem_newptr(uint64_t(points) * 2 * sizeof(float)));
        if (!xy) continue;
        // The answer is the attribute's whole count, which may be more than
        // the block holds.
        const t_atom_long got =
            std::min(object_attr_getfloat_array(cord, s.midpoints, points * 2, xy), t_atom_long(points * 2));
        for (t_atom_long i = 1; i < got; i += 2) xy[i] = float(double(xy[i]) + d);
        if (got > 0) object_attr_setfloat_array(cord, s.midpoints, got, xy);
        sysmem_freeptr(xy);
    }
}

} // namespace

void tipster_shift_patcher(t_tipster *x) {
    t_object *patcher = tipster_patcher(x);
    if (!patcher) return;
    // Asked of the patcher again: the second shift comes later, and the box
    // the record points at may have been deleted since.
    x->description = tipster_named_box(patcher, tipster_names::kDescription);
    if (!x->description) return;
    t_rect description{};
    jbox_get_patching_rect(x->description, &description);
    x->headerbottom = description.y + description.height;

    double top = kNoBoxYet;
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        if (jbox_get_hidden(box) || isHeaderBox(box)) continue;
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        if (r.y < top) top = r.y;
    }
    if (!(x->headerbottom > top)) return;
    const double d = x->headerbottom - top;
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        if (!movesWithContent(box)) continue;
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        r.y += d;
        jbox_set_patching_rect(box, &r);
    }
    moveCordBends(patcher, d);
}
