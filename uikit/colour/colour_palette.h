// Colour palettes: named sets of colours that the colour popup offers as
// a grid of cells. They are read once, when the colour classes are
// registered, from the patcher files of the packages' "palettes" folders
// (each box with a "bgcolor" is one colour; boxes named "attrname",
// "label", "user" and "default" carry the settings); a built-in "Standard"
// palette of 30 colours stands in when no file gives a default. Main
// thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit::colour {

struct t_colorpalette {
    t_object ob;
    t_symbol *attrname; // the colour attribute it is tied to; empty for none
    t_symbol *label;
    t_symbol *file; // empty for "Standard"
    t_atom_long user;
    t_atom_long isdefault;
    t_atom_long count;
    t_jrgba *colours; // owned
};

// Registers "colorpalette", loads every palette and sorts them by label;
// once.
void colorpalette_initclass();
// Reads one palette file of a folder and adds what it gives.
void colorpalette_readfile(const char *name, t_pathid folder);

// The palette tied to attrname, else the default one, else null.
t_colorpalette *colorpalette_find(t_symbol *attrname);
// A new block of every palette's label in list order (the caller frees it
// with sysmem_freeptr); 0 and null when there is none.
void colorpalette_getlabels(t_atom_long *count, t_symbol ***labels);
// The palette at a place of the sorted list, or null.
t_colorpalette *colorpalette_getnth(t_atom_long index);
t_atom_long colorpalette_count();
// Colour i, or white outside 0..count-1.
t_jrgba colorpalette_colour(const t_colorpalette *p, t_atom_long index);

} // namespace tessel::uikit::colour
