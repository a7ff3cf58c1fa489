// Colour elements of the interface description file: "id", "oncolor",
// "offcolor" (three or four numbers) and "flags". Floats are 0..1 as they
// stand; any other number counts in 255ths.
#include <cstdlib>

#include "app/interface_colours.h"
#include "app/menu_registry.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"

namespace tessel::app {

namespace {

t_jrgba colourFromAtoms(t_atom_long argc, const t_atom *argv) {
    if (argc < 3 || !argv) return t_jrgba{0, 0, 0, 1};
    double c[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4 && i < argc; ++i)
        if (argv[i].a_type == ATOMTYPE_FLOAT)
            c[i] = argv[i].a_w.w_float;
        else if (argv[i].a_type == ATOMTYPE_SYM)
            c[i] = double(std::strtol(argv[i].a_w.w_sym->s_name, nullptr, 10)) * (1.0 / 255.0);
        else
            c[i] = double(atom_getlong(&argv[i])) * (1.0 / 255.0);
    return t_jrgba{c[0], c[1], c[2], c[3]};
}

} // namespace

void colourFromDictionary(t_dictionary *d) {
    t_symbol *id = nullptr;
    if (!d || dictionary_getsym(d, gensym("id"), &id) != 0 || !id) return;
    t_atom_long n = 0;
    t_atom *v = nullptr;
    dictionary_getatoms(d, gensym("oncolor"), &n, &v);
    t_jrgba on = colourFromAtoms(n, v);
    t_jrgba off = on;
    n = 0;
    v = nullptr;
    if (dictionary_getatoms(d, gensym("offcolor"), &n, &v) == 0) off = colourFromAtoms(n, v);
    t_atom_long flags = 0;
    dictionary_getlong(d, gensym("flags"), &flags);
    interfaceColourDefine(id, on, off, int32_t(flags));
}

} // namespace tessel::app
