/* Simple preferences: one free-form dictionary of settings for plug-ins,
 * kept as "tesselsimplepreferences.json" in the preferences folder. Every
 * store into it schedules one rewrite of the file on the main thread;
 * several stores before that give one write. */
#ifndef TESSEL_APP_SIMPLEPREFS_H
#define TESSEL_APP_SIMPLEPREFS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The dictionary, owned by the runtime; null before start-up made it. */
TESSEL_API t_dictionary *simpleprefs_dictionary(void);

TESSEL_END_DECLS

#endif
