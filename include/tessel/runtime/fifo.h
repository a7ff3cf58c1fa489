/* Fifos: bounded lists of symbols, most recent first (nobox class "fifo").
 * Putting a symbol in puts it at the front; the oldest falls out once the
 * capacity is passed. Main thread only. */
#ifndef TESSEL_RUNTIME_FIFO_H
#define TESSEL_RUNTIME_FIFO_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _fifo t_fifo;

/* Flags of fifo_putatoms. */
enum {
    FIFO_FLAG_TOUCH = 0x2,   /* touch each symbol: no duplicates */
    FIFO_FLAG_FORWARD = 0x4  /* take the atoms first to last (the last ends at the front) */
};

TESSEL_API t_fifo *fifo_new(int32_t capacity);
/* Puts the symbol at the front; returns the element that fell out, or null. */
TESSEL_API t_symbol *fifo_push(t_fifo *x, t_symbol *s);
/* Moves the symbol to the front (pushing it when absent); nothing when it
 * is already first. Returns what the push returns. */
TESSEL_API t_symbol *fifo_touch(t_fifo *x, t_symbol *s);
TESSEL_API void fifo_putatoms(t_fifo *x, t_atom_long ac, const t_atom *av, int32_t flags);
/* The symbols, most recent first, as a new block of atoms (sysmem_freeptr)
 * and its count; count 0 and no block when the fifo is empty. */
TESSEL_API t_max_err fifo_getatoms(t_fifo *x, t_atom_long *ac, t_atom **av);

TESSEL_END_DECLS

#endif
