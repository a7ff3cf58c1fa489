/* The patcher layer's set-up: its shared symbols and the registration of
 * the patcher, cord, box and interface classes, once per process. */
#ifndef TESSEL_PATCHER_SETUP_H
#define TESSEL_PATCHER_SETUP_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers every class of the patcher layer in its fixed order; a second
 * call does nothing. */
TESSEL_API void jpatcher_ui_init(void);
/* Makes the shared symbols (called by jpatcher_ui_init). */
TESSEL_API void jpatcher_ui_symbols(void);

TESSEL_END_DECLS

#endif
