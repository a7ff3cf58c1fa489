// Single atoms for argument lists: longAtom(1), floatAtom(0.5), symAtom("foo"),
// their short forms L, F and S, a bare type tag, a "$1"-style word.
#pragma once

#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

namespace tessel::test {

inline t_atom longAtom(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
inline t_atom floatAtom(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
inline t_atom symAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
inline t_atom symAtom(const std::string &s) { return symAtom(s.c_str()); }
// The short forms, for argument lists written inline.
inline t_atom L(t_atom_long v) { return longAtom(v); }
inline t_atom F(double v) { return floatAtom(v); }
inline t_atom S(const char *s) { return symAtom(s); }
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
