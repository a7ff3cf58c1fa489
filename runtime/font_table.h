// Inside view of the font tables and class categories: what the global
// object's messages ("fontinfo", "fontmap", "oblist", "findertest", ...)
// call, and the category lists the object palette reads.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::runtime {

// "fontinfo": enters (number, name) into both tables, replacing entries.
void fontinfoEnter(int32_t number, t_symbol *name);
// "fontmap" (generic false) and "genericfontmap" (true): sets the target of
// the source's mapping, or appends a new one.
void fontmapSet(t_symbol *source, t_symbol *target, bool generic);
// "savefontmap" and "genericsavefontmap": appends to the save-mapping list.
void fontmapSave(t_symbol *source, t_symbol *target, bool generic);
// The save-mapping list as (source, target, generic) triples.
struct FontMapping {
    t_symbol *source;
    t_symbol *target;
    bool generic;
};
std::vector<FontMapping> savedFontMappings();

// "oblist": files the class under the category, both in name order (case
// ignored; duplicates kept).
void oblistAdd(t_symbol *category, t_symbol *classname);
// "findertest": posts each category and its classes.
void findertest();
// The categories, and the classes of one (empty for an unknown category).
std::vector<t_symbol *> classCategories();
std::vector<t_symbol *> classesOfCategory(t_symbol *category);

} // namespace tessel::runtime
