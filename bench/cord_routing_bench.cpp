// Cord routing: "route" of one cord across a patcher laid out like a large
// one (rows of boxes, the cord's ends at two corners of the field), for
// cords of 500, 1,000 and 2,000 units from end to end (horizontal plus
// vertical distance). The counter "routed" is 1 when the search found its
// path within its own time budget and 0 when it fell back to "lineup".
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

// A box object as the runtime's own box classes are: its obex in a field
// of its own, so that its leftmost inlet counts and a cord can end there.
struct RouteBox {
    t_object ob;
    void *obex;
};
t_class *routeBoxClass = nullptr;

void *routeBoxNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<RouteBox *>(object_alloc(routeBoxClass));
    if (!x) return nullptr;
    outlet_new(x, nullptr);
    return x;
}

void registerRouteBoxClass() {
    if (routeBoxClass) return;
    routeBoxClass = class_new("routebenchobj", reinterpret_cast<method>(routeBoxNew), nullptr,
                              int32_t(sizeof(RouteBox)), nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(routeBoxClass, int32_t(offsetof(RouteBox, obex)));
    class_register(gensym("box"), routeBoxClass);
}

std::string boxJson(const std::string &id, double x, double y) {
    return "{ \"box\" : { \"id\" : \"" + id + "\", \"tesselclass\" : \"newobj\", \"text\" : \"routebenchobj\", " +
           "\"patching_rect\" : [ " + std::to_string(x) + ", " + std::to_string(y) +
           ", 50.0, 22.0 ], \"numinlets\" : 1, \"numoutlets\" : 1 } }";
}

// The source box at (100, 100), the destination half the length to the
// right and half below, and between and around them boxes 50 by 22 every
// 150 units across and 75 down, offset from row to row.
t_object *routePatcher(int length) {
    registerRouteBoxClass();
    const double ex = 100 + length / 2, ey = 100 + length / 2;
    std::string boxes = boxJson("src", 100, 100) + ", " + boxJson("dst", ex, ey + 22);
    int n = 0;
    for (double y = 40; y < ey + 200; y += 75)
        for (double x = (int(y) / 75 % 2 ? 20 : 95); x < ex + 200; x += 150) {
            const bool nearSource = x > 30 && x < 170 && y > 60 && y < 140;
            const bool nearDestination = x > ex - 70 && x < ex + 70 && y > ey - 20 && y < ey + 60;
            if (nearSource || nearDestination) continue;
            boxes += ", " + boxJson("b" + std::to_string(++n), x, y);
        }
    const std::string text = "{ \"patcher\" : { \"fileversion\" : 1, \"boxes\" : [ " + boxes +
                             " ], \"lines\" : [ { \"patchline\" : { \"source\" : [ \"src\", 0 ], "
                             "\"destination\" : [ \"dst\", 0 ] } } ] } }";
    return jpatcher_load_frombuffer_namespace("route.tesselpat", 0, text.data(), t_atom_long(text.size()), 0,
                                              nullptr, nullptr);
}

std::vector<double> routeMidpoints(t_object *cord) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(cord, gensym("midpoints"), &ac, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// A sum over the route's points weighted by their place, so that two
// builds' counters show whether they found the same route.
double routeChecksum(t_object *cord) {
    std::vector<double> points = routeMidpoints(cord);
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i) sum += points[i] * double(i + 1);
    return sum;
}

void BM_CordRoute(benchmark::State &state) {
    t_object *p = routePatcher(int(state.range(0)));
    t_object *cord = p ? jpatcher_get_firstline(p) : nullptr;
    if (!cord) {
        state.SkipWithError("no cord");
        if (p) object_free(p);
        return;
    }
    t_symbol *route = gensym("route");
    t_atom_long failed = 0;
    for (auto _ : state) failed = reinterpret_cast<t_atom_long>(object_method(cord, route));
    state.counters["routed"] = failed == 0 ? 1 : 0;
    state.counters["points"] = double(routeMidpoints(cord).size() / 2);
    state.counters["route_sum"] = routeChecksum(cord);
    object_free(p);
}
BENCHMARK(BM_CordRoute)->Arg(500)->Arg(1000)->Arg(2000)->ArgName("units")->Unit(benchmark::kMillisecond);

} // namespace
