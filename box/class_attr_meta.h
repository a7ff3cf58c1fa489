// Attribute-attributes a box class declares on its own attributes, one
// symbol or number at a time ("label", "save", "paint", "invisible", ...).
#pragma once

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_instance.h"

namespace tessel::box {

inline void classAttrSymbol(t_class *c, const char *attr, const char *key, const char *value) {
    t_atom a;
    atom_setsym(&a, gensym(value));
    class_attr_addattr_atoms(c, attr, key, gensym("symbol"), 0, 1, &a);
}

inline void classAttrLong(t_class *c, const char *attr, const char *key, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    class_attr_addattr_atoms(c, attr, key, gensym("long"), 0, 1, &a);
}

} // namespace tessel::box
