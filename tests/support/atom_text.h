// Atoms as the text a test compares against: atom_gettext's form, "" for no
// atoms and "<error>" when the text cannot be made.
#pragma once

#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

namespace tessel::test {

inline std::string textOf(t_atom_long ac, const t_atom *av) {
    char *text = nullptr;
    t_atom_long size = 0;
    if (ac <= 0) return "";
    if (atom_gettext(ac, av, &size, &text, 0) != 0 || !text) return "<error>";
    std::string s(text);
    sysmem_freeptr(text);
    return s;
}

} // namespace tessel::test
