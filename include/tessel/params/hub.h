/* The parameter hub of a patcher. */
#ifndef TESSEL_PARAMS_HUB_H
#define TESSEL_PARAMS_HUB_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The hub kept under "_parameter_hub" in the patcher's extension table;
 * with create non-zero one is made (class "param_hub" in "nobox", with the
 * patcher as argument) when there is none. Null without one. */
TESSEL_API t_object *param_hub_get(t_object *patcher, t_atom_long create);

TESSEL_END_DECLS

#endif
