/* What editing leans on while a user works: the notifications that bracket
 * an undoable edit, batches that postpone cord updates while many boxes
 * move, dismissing a patcher's obtrusive errors and following their links,
 * and searching the boxes of a patcher and its subpatchers. */
#ifndef TESSEL_PATCHER_TRANSACTIONS_H
#define TESSEL_PATCHER_TRANSACTIONS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* "begintransaction" / "endtransaction" to the view, or to every view. */
TESSEL_API void jpatcher_notify_begintransaction(t_object *p, t_object *view);
TESSEL_API void jpatcher_notify_endtransaction(t_object *p, t_object *view);
/* While a batch is open, cords of moved boxes are updated at its end. */
TESSEL_API void jpatcher_deferlineupdates_begin(t_object *p);
TESSEL_API void jpatcher_deferlineupdates_end(t_object *p);
TESSEL_API void jpatcher_error_dismissfirst(t_object *p);
TESSEL_API void jpatcher_error_dismissall(t_object *p);
/* Runs a "tessel:<selector>" link: only the application's informational
 * windows may be opened this way. */
TESSEL_API void jpatcher_error_followlink(const char *linktext);

/* Search flags of jpatcher_find. */
enum {
    JPATCHER_FIND_CLASS = 0x1,
    JPATCHER_FIND_TEXT = 0x2,
    JPATCHER_FIND_VARNAME = 0x4,
    JPATCHER_FIND_CASESENSITIVE = 0x10000,
    JPATCHER_FIND_WHOLE = 0x20000
};
/* The ids of the matching boxes of the patcher, and pairs (patcher id,
 * match count) for its subpatchers; the caller frees both arrays. */
TESSEL_API t_max_err jpatcher_find(t_object *p, const char *text, t_atom_long flags, t_atom_long *count, t_atom **av,
                                   t_atom_long *subcount, t_atom **subav);

TESSEL_END_DECLS

#endif
