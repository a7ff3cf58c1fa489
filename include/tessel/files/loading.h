/* Patcher loading: the placeholder arguments of a load. */
#ifndef TESSEL_FILES_LOADING_H
#define TESSEL_FILES_LOADING_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Fills ten atoms with the symbols "#0" to "#9", the arguments of a
 * top-level load. */
TESSEL_API void crosshatch(t_atom *argv);

TESSEL_END_DECLS

#endif
