// "select" ("sel"): bangs the outlet of the first match value equal to what
// arrives; the last outlet gets what matches none. The extra inlets change
// the match values; a number arriving there also turns on loose matching,
// in which a float value matches the integers it truncates to. An
// older-interface class, declared when the first one is made.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::builtins {

namespace {

// Compares what reaches the left inlet with the entries of values in index order. The typed
// handlers first offer each message to selectSetsValue, which takes it when it came from an extra
// inlet; otherwise a selectTest function runs the comparison through selectFire, and the handler
// or test sends a miss to noMatch. proxies, outlets and values are parallel arrays of count
// entries, made in selectNew and given back in selectFree. selectNew calls selectDeclare first,
// because the class must exist before an object can be made from it.
struct Select {
    t_object ob;
    void *obex;
    t_outlet *noMatch;
    int32_t inletNumber;
    t_proxy **proxies;
    t_outlet **outlets; // entry i is the outlet of match value i
    t_atom *values;
    // Set only after all three arrays have been allocated; every loop over them is bounded by it.
    int32_t count;
    // Set when the object is made without arguments or when a number arrives at an extra inlet.
    // Nothing turns it off again.
    char loose;
};

t_messlist *selectHandle = nullptr;
t_messlist selectConstructorEntry{};

// The match value a message at an extra inlet sets, or false at the left inlet.
bool selectSetsValue(Select *x, const t_atom &a, bool number) {
    int32_t k = proxy_getinlet(&x->ob);
    // Inlet k sets entry k - 1, so with three values inlets 1 to 3 are accepted and inlet 0 falls
    // through to the test.
    if (k < 1 || k > x->count) return false;
    x->values[k - 1] = a;
    if (number) x->loose = 1;
    return true;
}

// The first match fires; the rest are not tested.
bool selectFire(Select *x, auto &&matches) {
    // With values 5 7 5, an incoming 5 bangs outlet 0, and the entry at index 2 is never reached
    // for it.
    for (int32_t i = 0; i < x->count; ++i) {
        if (!matches(x->values[i])) continue;
        outlet_bang(x->outlets[i]);
        return true;
    }
    return false;
}

// Without loose matching an int equals only int values: 3 misses even a stored 3.0. With it, 3
// also matches a stored 3.7, which truncates to 3.
void selectTestInt(Select *x, t_atom_long n) {
    bool hit = selectFire(x, [x, n](const t_atom &v) {
        return (v.a_type == ATOMTYPE_LONG && v.a_w.w_long == n) ||
               (x->loose && v.a_type == ATOMTYPE_FLOAT && truncateTo64(v.a_w.w_float) == n);
    });
    if (!hit) outlet_int(x->noMatch, n);
}

void selectTestFloat(Select *x, double f) {
    // An incoming float is truncated for int values whether or not loose is set: 3.7 matches a
    // stored 3. Against a stored 3.2 it matches only when loose, since both truncate to 3.
    t_atom_long whole = truncateTo64(f);
    bool hit = selectFire(x, [x, f, whole](const t_atom &v) {
        if (v.a_type == ATOMTYPE_FLOAT)
            return v.a_w.w_float == f || (x->loose && truncateTo64(v.a_w.w_float) == whole);
        return v.a_type == ATOMTYPE_LONG && v.a_w.w_long == whole;
    });
    // The float goes out as it came, not as its truncated form.
    if (!hit) outlet_float(x->noMatch, f);
}

bool selectTestSymbol(Select *x, t_symbol *s) {
    // Symbols are interned, so comparing pointers is enough to compare names.
    return selectFire(x, [s](const t_atom &v) { return v.a_type == ATOMTYPE_SYM && v.a_w.w_sym == s; });
}

void selectInt(Select *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    if (!selectSetsValue(x, a, true)) selectTestInt(x, n);
}

void selectFloat(Select *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    if (!selectSetsValue(x, a, true)) selectTestFloat(x, f);
}

// Replaces the first match value and, unlike a number taken by selectSetsValue, leaves loose as it
// was.
void selectIn1(Select *x, t_atom_long n) {
    if (x->count > 0) atom_setlong(&x->values[0], n);
}

void selectSymbol(Select *x, t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s);
    if (selectSetsValue(x, a, false)) return;
    // A miss leaves as a "symbol" message with the symbol as its argument, whereas selectAnything
    // sends the symbol itself as the selector.
    if (!selectTestSymbol(x, s)) outlet_anything(x->noMatch, ps_symbol, 1, &a);
}

// A bang is tested as the symbol "bang", so it can be a match value. At an extra inlet it is
// stored as one, and on a miss it goes out as "symbol bang".
void selectBang(Select *x) { selectSymbol(x, ps_bang); }

void selectAnything(Select *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_atom a;
    atom_setsym(&a, s);
    if (selectSetsValue(x, a, false)) return;
    // Only the selector is tested. On a match the arguments are dropped; on a miss they follow the
    // selector out.
    if (!selectTestSymbol(x, s)) outlet_anything(x->noMatch, s, int16_t(argc < 0 ? 0 : argc), argv);
}

void selectList(Select *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (proxy_getinlet(&x->ob) != 0 || argc <= 0 || !argv) return;
    // In loose mode the second atom becomes the first match value before the test. With the
    // default value 0, the list 7 7 stores 7 and bangs, while 7 3 stores 3 and sends 7 to noMatch.
    // The stored value stays for later messages.
    if (x->loose && argc > 1 && x->count > 0) x->values[0] = argv[1];
    const t_atom &a1 = argv[0];
    // Only the first atom is tested; later ones never reach noMatch.
    if (a1.a_type == ATOMTYPE_LONG) selectTestInt(x, a1.a_w.w_long);
    else if (a1.a_type == ATOMTYPE_FLOAT) selectTestFloat(x, a1.a_w.w_float);
    else if (a1.a_type == ATOMTYPE_SYM && !selectTestSymbol(x, a1.a_w.w_sym))
        outlet_anything(x->noMatch, a1.a_w.w_sym, 0, nullptr);
}

void selectAssist(Select *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    char value[2048] = "";
    auto valueText = [&](t_atom_long i) {
        char *p = value;
        t_atom_long size = sizeof value;
        // An index outside the array leaves the text empty.
        if (i >= 0 && i < x->count) atom_gettext(1, &x->values[i], &size, &p, 0);
    };
    if (direction == kAssistInlet) {
        if (index == 0) {
            assistf(s, "Value to be Tested");
        } else {
            // Inlet 0 is the tested input, so inlet text is looked up one entry lower; outlet
            // indexes need no shift.
            valueText(index - 1);
            assistf(s, "Set Value (%s) to Match", value);
        }
    } else if (index < x->count) {
        valueText(index);
        assistf(s, "bang if Input Matches %s", value);
    } else {
        assistf(s, "Input if Input Doesn't Match");
    }
}

void selectFree(Select *x) {
    if (x->proxies)
        for (int32_t i = 0; i < x->count; ++i)
            if (x->proxies[i]) proxy_delete(x->proxies[i]);
    sysmem_freeptr(x->proxies);
    sysmem_freeptr(x->outlets);
    sysmem_freeptr(x->values);
}

// Declared ahead because selectDeclare registers this constructor, and the constructor calls
// selectDeclare.
void *selectNew(t_symbol *s, t_atom_long argc, t_atom *argv);

void selectDeclare() {
    // The handle doubles as the mark that the class is already declared, so each later object
    // skips the work.
    if (selectHandle) return;
    class_build_begin(&selectConstructorEntry, gensym("select"), 0, nullptr);
    setup(&selectHandle, M(selectNew), M(selectFree), int32_t(sizeof(Select)), nullptr, ATOMTYPE_GIMME, 0);
    // These calls name no class; they add to the one setup has just begun, so they belong between
    // setup and class_build_end.
    addmess(M(selectBang), "bang", 0);
    addmess(M(selectInt), "int", ATOMTYPE_LONG, 0);
    addmess(M(selectIn1), "in1", ATOMTYPE_LONG, 0);
    addmess(M(selectFloat), "float", ATOMTYPE_FLOAT, 0);
    addmess(M(selectList), "list", ATOMTYPE_GIMME, 0);
    addmess(M(selectAnything), "anything", ATOMTYPE_GIMME, 0);
    addmess(M(selectSymbol), "symbol", ATOMTYPE_DEFSYM, 0);
    addmess(M(selectAssist), "assist", ATOMTYPE_CANT, 0);
    addmess(M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    class_build_end(nullptr);
    if (selectHandle) useObexAt(reinterpret_cast<t_class *>(selectHandle[0].m_sym), offsetof(Select, obex));
}

void *selectNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    selectDeclare();
    auto *x = static_cast<Select *>(newobject(selectHandle));
    if (!x) return nullptr;
    // Must be read before the default below sets argc to 1, or an object without arguments would
    // no longer start loose.
    x->loose = argc <= 0 ? 1 : 0;
    // Lives at function scope because argv may point at it until the values are copied.
    t_atom zero;
    if (argc <= 0 || !argv) {
        atom_setlong(&zero, 0);
        argc = 1;
        argv = &zero;
    }
    // Outlets are placed from right to left in the order they are made, so the one for misses
    // comes first and ends up rightmost.
    x->noMatch = outlet_new_sym(x, nullptr);
    x->proxies = reinterpret_cast<t_proxy **>(sysmem_newptrclear(sizeof(t_proxy *) * uint64_t(argc)));
    x->outlets = reinterpret_cast<t_outlet **>(sysmem_newptrclear(sizeof(t_outlet *) * uint64_t(argc)));
    x->values = reinterpret_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * uint64_t(argc)));
    if (!x->proxies || !x->outlets || !x->values) return x;
    x->count = int32_t(argc);
    for (int32_t k = x->count; k >= 1; --k) x->proxies[k - 1] = proxy_new(x, k, &x->inletNumber);
    for (int32_t i = 0; i < x->count; ++i) x->values[i] = argv[i];
    // Runs downwards so that entry 0 is made last and becomes the leftmost outlet, in line with
    // values[0].
    for (int32_t i = x->count - 1; i >= 0; --i) x->outlets[i] = outlet_new_sym(x, ps_bang);
    return x;
}

} // namespace

void *select_create(t_symbol *s, t_atom_long argc, t_atom *argv) { return selectNew(s, argc, argv); }

} // namespace tessel::builtins
