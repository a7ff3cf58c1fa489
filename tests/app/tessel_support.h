// The global object `tessel` as the application tests reach it: through the
// name it is bound to, and sent messages with atoms as text would send them.
#pragma once

#include <cstdint>
#include <vector>

#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"

namespace tessel::test {

inline t_object *tesselOb() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

inline void sendToTessel(const char *selector, std::vector<t_atom> atoms = {}) {
    typedmess(tesselOb(), gensym(selector), int16_t(atoms.size()), atoms.data());
}

} // namespace tessel::test
