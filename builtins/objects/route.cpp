// "route" and "routepass": a message whose first element matches one of the
// arguments goes out of that argument's outlet, without the match
// ("route") or whole ("routepass", the same class made under another
// name). Every matching argument fires, left to right; the last outlet gets
// what matches none. The extra inlets change the match values.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "builtins/objects/route_message.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/object.h"

#include <cstdio>
#include <cstring>

namespace tessel::builtins {

// Sends what is left of a list once its match is taken off, choosing the message type from the
// first remaining atom. With match 5, the list "5" leaves nothing and gives a bang, "5 7" gives
// the int 7, "5 7 8" the list "7 8", and "5 foo 3" the message foo with the argument 3.
void sendWithoutSelector(t_outlet *out, t_atom_long argc, t_atom *argv) {
    if (argc <= 0 || !argv) {
        outlet_bang(out);
        return;
    }
    const t_atom &a = argv[0];
    if (a.a_type == ATOMTYPE_SYM) outlet_anything(out, a.a_w.w_sym, int16_t(argc - 1), argv + 1);
    else if (argc == 1 && a.a_type == ATOMTYPE_LONG) outlet_int(out, a.a_w.w_long);
    else if (argc == 1 && a.a_type == ATOMTYPE_FLOAT) outlet_float(out, a.a_w.w_float);
    else if (a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT) outlet_list(out, ps_list, int16_t(argc), argv);
}

namespace {

struct RouteEntry {
    t_atom match;
    t_outlet *outlet;
};

struct Route {
    t_object ob;
    void *obex;
    // The rightmost outlet, used only when the loop over the entries found no match.
    t_outlet *noMatch;
    // Length of both arrays below; each loop over them is bounded by it.
    int16_t count;
    // Its address is handed to each proxy; the handlers ask proxy_getinlet for the number rather
    // than reading it here.
    int32_t inletNumber;
    // Entry k - 1 is the proxy of extra inlet k; the left inlet has none.
    t_proxy **proxies;
    RouteEntry *entries; // in argument order
    // 1 when created under the name "routepass": matches then go out whole.
    char pass;
};

t_class *routeClass = nullptr;

// The arguments become the initial match values, one outlet and one extra inlet for each.
void *routeNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_atom zero;
    // Without arguments the object acts as if given the single int 0. The local atom may stand in
    // for argv because its value is copied into the entry before this returns.
    if (argc <= 0 || !argv) {
        atom_setlong(&zero, 0);
        argc = 1;
        argv = &zero;
    }
    // Must come before the allocations and the assignment to count, which has only 16 bits.
    if (argc > INT16_MAX) argc = INT16_MAX;
    auto *x = static_cast<Route *>(object_alloc(routeClass));
    if (!x) return nullptr;
    // Outlets are added from right to left, so the no-match outlet is made first and the loop
    // below runs backwards, leaving entry 0 with the leftmost.
    x->noMatch = outlet_new_sym(x, nullptr);
    x->pass = s == gensym("routepass") ? 1 : 0;
    x->entries = reinterpret_cast<RouteEntry *>(sysmem_newptrclear(sizeof(RouteEntry) * uint64_t(argc)));
    x->proxies = reinterpret_cast<t_proxy **>(sysmem_newptrclear(sizeof(t_proxy *) * uint64_t(argc)));
    if (!x->entries || !x->proxies) return x;
    // Set only once both arrays exist, since the handlers index them up to count without a null
    // test.
    x->count = int16_t(argc);
    for (int32_t k = x->count; k >= 1; --k) x->proxies[k - 1] = proxy_new(x, k, &x->inletNumber);
    for (int32_t i = x->count - 1; i >= 0; --i) {
        x->entries[i].match = argv[i];
        x->entries[i].outlet = outlet_new_sym(x, nullptr);
    }
    return x;
}

void routeFree(Route *x) {
    // The proxies have to go before the array that holds their pointers.
    if (x->proxies)
        for (int32_t i = 0; i < x->count; ++i)
            if (x->proxies[i]) proxy_delete(x->proxies[i]);
    sysmem_freeptr(x->proxies);
    sysmem_freeptr(x->entries);
}

// A message at extra inlet k sets match value k; true when it did.
bool routeSetsMatch(Route *x, const t_atom &value) {
    // 0 is the left inlet, whose messages are routed. The stored atom replaces the old one
    // together with its type, so a symbol sent to an inlet can turn an int match into a symbol
    // match.
    int32_t k = proxy_getinlet(&x->ob);
    if (k < 1 || k > x->count) return false;
    x->entries[k - 1].match = value;
    return true;
}

bool isSymbolEntry(const RouteEntry &e, t_symbol *s) { return e.match.a_type == ATOMTYPE_SYM && e.match.a_w.w_sym == s; }

// An int is compared with int entries only: 1 does not match an entry 1.0 here, though a list
// starting with 1 does.
void routeInt(Route *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    if (routeSetsMatch(x, a)) return;
    // A flag instead of an early exit, because entries may hold equal values: with arguments 1 1,
    // the int 1 fires both outlets.
    bool matched = false;
    for (int32_t i = 0; i < x->count; ++i) {
        const RouteEntry &e = x->entries[i];
        // The symbol "int" as an argument takes any int and sends the number on even for "route",
        // as there is no literal match to strip.
        if (isSymbolEntry(e, ps_int)) outlet_int(e.outlet, n);
        else if (e.match.a_type == ATOMTYPE_LONG && e.match.a_w.w_long == n) {
            if (x->pass) outlet_int(e.outlet, n);
            else outlet_bang(e.outlet);
        } else continue;
        matched = true;
    }
    if (!matched) outlet_int(x->noMatch, n);
}

void routeFloat(Route *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    if (routeSetsMatch(x, a)) return;
    bool matched = false;
    for (int32_t i = 0; i < x->count; ++i) {
        // As with ints, "float" matches by type and keeps the value, while a float entry needs
        // exact equality.
        const RouteEntry &e = x->entries[i];
        if (isSymbolEntry(e, ps_float)) outlet_float(e.outlet, f);
        else if (e.match.a_type == ATOMTYPE_FLOAT && e.match.a_w.w_float == f) {
            if (x->pass) outlet_float(e.outlet, f);
            else outlet_bang(e.outlet);
        } else continue;
        matched = true;
    }
    if (!matched) outlet_float(x->noMatch, f);
}

// Whether a list's first atom matches a numeric or symbol entry; numbers of
// the other kind compare through single precision.
bool routeListMatches(const t_atom &m, const t_atom &a1) {
    if (m.a_type == ATOMTYPE_SYM) return a1.a_type == ATOMTYPE_SYM && a1.a_w.w_sym == m.a_w.w_sym;
    if (m.a_type == ATOMTYPE_LONG) {
        if (a1.a_type == ATOMTYPE_LONG) return a1.a_w.w_long == m.a_w.w_long;
        // The entry is rounded, not the incoming float: an int entry 16777217 becomes 16777216.0
        // and so matches that float.
        return a1.a_type == ATOMTYPE_FLOAT && a1.a_w.w_float == double(float(m.a_w.w_long));
    }
    if (m.a_type == ATOMTYPE_FLOAT) {
        if (a1.a_type == ATOMTYPE_FLOAT) return a1.a_w.w_float == m.a_w.w_float;
        return a1.a_type == ATOMTYPE_LONG && double(float(a1.a_w.w_long)) == m.a_w.w_float;
    }
    return false;
}

void routeList(Route *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc <= 0 || !argv) return;
    // Only the first atom of a list sent to an extra inlet is used; the rest is ignored.
    if (routeSetsMatch(x, argv[0])) return;
    const t_atom &a1 = argv[0];
    bool number = a1.a_type == ATOMTYPE_LONG || a1.a_type == ATOMTYPE_FLOAT;
    bool matched = false;
    for (int32_t i = 0; i < x->count; ++i) {
        const RouteEntry &e = x->entries[i];
        // The argument "list" takes any list that starts with a number, and passes it whole even
        // for "route".
        if (isSymbolEntry(e, ps_list) && number) {
            outlet_list(e.outlet, ps_list, int16_t(argc), argv);
        } else if (routeListMatches(e.match, a1)) {
            if (x->pass) outlet_list(e.outlet, ps_list, int16_t(argc), argv);
            else sendWithoutSelector(e.outlet, argc - 1, argv + 1);
        } else {
            continue;
        }
        matched = true;
    }
    if (!matched) outlet_list(x->noMatch, ps_list, int16_t(argc), argv);
}

void routeAnything(Route *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_atom a;
    // The selector plays the part of the first element, so it is also what an extra inlet stores.
    atom_setsym(&a, s);
    if (routeSetsMatch(x, a)) return;
    if (argc < 0 || !argv) argc = 0;
    bool matched = false;
    for (int32_t i = 0; i < x->count; ++i) {
        const RouteEntry &e = x->entries[i];
        if (!isSymbolEntry(e, s)) continue;
        if (x->pass) outlet_anything(e.outlet, s, int16_t(argc), argv);
        else sendWithoutSelector(e.outlet, argc, argv);
        matched = true;
    }
    if (!matched) outlet_anything(x->noMatch, s, int16_t(argc), argv);
}

// Handled as the selector "bang" without arguments: it matches an argument "bang", and at an extra
// inlet it makes that entry the symbol "bang".
void routeBang(Route *x) { routeAnything(x, ps_bang, 0, nullptr); }

// The caller's buffer needs room for 10 bytes, "routepass" and its terminator.
void routeHelpname(Route *x, char *s) {
    if (s) std::strcpy(s, x->pass ? "routepass" : "route");
}

void routeAssist(Route *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    char value[200] = "";
    // Leaves the text empty when the index has no entry.
    auto valueText = [&](t_atom_long i) {
        char *p = value;
        t_atom_long size = sizeof value;
        if (i >= 0 && i < x->count) atom_gettext(1, &x->entries[i].match, &size, &p, 2);
    };
    if (direction == kAssistInlet) {
        if (index == 0) {
            assistf(s, "Number or list to be Routed");
        } else {
            // Inlet 1 changes entry 0, hence the shift; outlets are numbered like the entries, and
            // index count is the no-match outlet.
            valueText(index - 1);
            assistf(s, "Change Selector for Match %s", value);
        }
    } else if (index < x->count) {
        valueText(index);
        assistf(s, "Outputs if Input Matches %s", value);
    } else {
        assistf(s, "Input if Input Doesn't Match");
    }
}

} // namespace

void route_initclass() {
    t_class *c = class_new("route", M(routeNew), M(routeFree), int32_t(sizeof(Route)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Route, obex));
    class_addmethod(c, M(routeInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(routeFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(routeList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(routeAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(routeBang), "bang", 0);
    class_addmethod(c, M(routeAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(routeHelpname), "helpname", ATOMTYPE_CANT, 0);
    // The second name leads to the same routeNew, which tells the two apart by the symbol it
    // receives.
    routeClass = registerBoxClass(c, "routepass");
}

} // namespace tessel::builtins
