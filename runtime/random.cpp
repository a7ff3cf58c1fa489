// rerand and the runtime's names for the shared random numbers, which the
// kernel keeps (kernel/shared_random.cpp).
#include "runtime/random.h"

#include "kernel/shared_random.h"
#include "tessel/runtime/random.h"

namespace tessel::runtime {

void seedSharedRandom(int32_t seed) { kernel::seedSharedRandom(seed); }

int32_t nextRandom(int32_t *state, int32_t table[32], int32_t *last) { return kernel::nextRandom(state, table, last); }

} // namespace tessel::runtime

t_atom_long rerand(void) { return tessel::kernel::nextSharedRandom(); }
