/* The global application object: the one instance of the class "tessel",
 * bound to the symbol `tessel`. Text preference files, run options and menu
 * commands are messages to it; its attributes hold application state and
 * the preferences. */
#ifndef TESSEL_APP_TESSEL_H
#define TESSEL_APP_TESSEL_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _tessel t_tessel;

/* Makes the application object and its companions (start-up calls it once
 * after the class model exists; later calls do nothing). */
TESSEL_API void tessel_create(void);
/* Declares the classes "tessel" and "weftdummy" (called by tessel_create). */
TESSEL_API void tessel_initclass(void);
/* The class's constructor. */
TESSEL_API t_tessel *tessel_new(void);

TESSEL_END_DECLS

#endif
