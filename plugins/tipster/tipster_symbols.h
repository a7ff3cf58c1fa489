// The names the tipster asks for on every build, interned once when the
// class is set up: scripting names, menu items, reference-data keys and the
// messages and attributes of the boxes it makes.
#pragma once

#include "tessel/tessel.h"

struct t_tipster_symbols {
    // Scripting names.
    t_symbol *toppanel, *title, *digest, *description, *refbutton, *picture, *picturepanel;
    t_symbol *seetitle, *seemenu, *seepanel, *transport, *timingtitle, *timingpanel, *dac, *dactext;
    // Menu headings and items.
    t_symbol *objectsheading, *tutorialsheading, *vignettesheading, *topicsheading, *separator;
    t_symbol *dash, *escapeddash, *empty;
    // Reference-data keys.
    t_symbol *h31object, *digestkey, *descriptionkey, *seealsos, *displayname;
    // Messages and attributes.
    t_symbol *set, *clear, *append, *text, *pic, *getnamedbox, *showdoc, *openfile, *iterate;
    t_symbol *spacing_x, *spacing_y, *fontlink, *bordercolor, *bgovercolor, *bgoveroncolor, *bgoncolor;
    t_symbol *textoncolor, *textovercolor, *border, *mode, *grad1, *grad2, *bgcolor, *textcolor;
    t_symbol *patching_rect, *patching_position, *patching_size, *activeindex, *name, *varname;
    t_symbol *free, *mousedown, *modified, *bringtofront, *sendtoback, *midpoints, *nobox;
    t_symbol *globaltransportfile, *arial, *tessel;
};

// Filled by the class set-up; read-only afterwards.
const t_tipster_symbols &tipster_symbols();
void tipster_intern_symbols();
