/* The runtime's shared random-number generator: a minimal-standard
 * generator (multiplier 16,807, modulus 2^31 - 1) behind a 32-entry shuffle
 * table. Results lie in 1 to 2,147,483,646. */
#ifndef TESSEL_RUNTIME_RANDOM_H
#define TESSEL_RUNTIME_RANDOM_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_atom_long rerand(void);

TESSEL_END_DECLS

#endif
