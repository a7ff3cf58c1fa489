// Single atoms by short names, for the tests that build many argument
// lists inline: L(1), F(0.5), S("foo"), a bare type tag, a "$1"-style word.
#pragma once

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

namespace tessel::test {

inline t_atom L(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
inline t_atom F(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
inline t_atom S(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
// An atom of any type tag, its word set as a long.
inline t_atom typed(int type, t_atom_long v = 0) {
    t_atom a;
    a.a_type = int16_t(type);
    a.a_w.w_long = v;
    return a;
}
// A word holding a "$" argument, as the text reader makes it.
inline t_atom named(const char *name) {
    t_atom a;
    a.a_type = ATOMTYPE_DOLLSYM;
    a.a_w.w_sym = gensym(name);
    return a;
}

} // namespace tessel::test
