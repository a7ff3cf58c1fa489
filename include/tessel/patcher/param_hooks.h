/* A patcher's part in the parameter, snapshot and attribute-definer
 * services. */
#ifndef TESSEL_PATCHER_PARAM_HOOKS_H
#define TESSEL_PATCHER_PARAM_HOOKS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Gives a patcher that is the top of its load the per-object snapshot
 * methods ("cansnapshot", "snapshotname", "getsearchdata",
 * "createsnapshotpayload", "applysnapshotpayload", "getsnapshotlist"). */
TESSEL_API void jpatcher_addsnapshothooks(t_object *p, t_dictionary *d);
/* Tells a box, or else its object, that a snapshot restore is over
 * ("aftersnapshotrestore" when it has one). */
TESSEL_API void jpatcher_box_aftersnapshotrestore(t_object *box);

TESSEL_END_DECLS

#endif
