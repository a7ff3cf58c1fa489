// The names the tipster asks for on every build, interned once when the
// class is set up: the menu items, reference-data keys and the messages and
// attributes it looks up by symbol. The set-up also interns the scripting
// names and the attribute names the boxes are given, which are passed on as
// text.
#pragma once

#include "tessel/tessel.h"

struct t_tipster_symbols {
    // Scripting names moved with the patcher's content.
    t_symbol *dac, *dactext;
    // Menu headings and items.
    t_symbol *objectsheading, *tutorialsheading, *vignettesheading, *topicsheading, *separator;
    t_symbol *dash, *escapeddash;
    // Reference-data keys.
    t_symbol *h31object, *digestkey, *descriptionkey, *seealsos, *displayname;
    // Messages and attributes.
    t_symbol *clear, *getnamedbox, *showdoc, *openfile, *iterate, *bringtofront, *sendtoback;
    t_symbol *patching_rect, *patching_position, *patching_size, *activeindex, *name, *midpoints;
    t_symbol *free, *mousedown, *modified, *nobox;
    t_symbol *globaltransportfile, *arial, *tessel;
};

// Filled by the class set-up; read-only afterwards.
const t_tipster_symbols &tipster_symbols();
void tipster_intern_symbols();
