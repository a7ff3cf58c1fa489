/* Message-list evaluation: a list of atoms that names receivers and the
 * messages to send them. A ';' ends a message and clears the receiver, a
 * ',' ends a message and keeps it; without a receiver the next atom names
 * one (the object bound to a symbol). Dollar atoms take the evaluation's
 * arguments, which are addressed from 1 ($1 is element 1; element 0 is the
 * caller's). Every problem is posted and costs at most its message. */
#ifndef TESSEL_KERNEL_MESSAGE_EVAL_H
#define TESSEL_KERNEL_MESSAGE_EVAL_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Evaluates packed binbuf storage (type bytes from the start of the handle's
 * data, values from valueoffset on) with a 4,096-atom message stack. The
 * handle is read again after every message sent, so a message may make the
 * storage move. The result of the last message sent, or null. */
TESSEL_API void *binbuf_evaluate(t_handle storage, t_atom_long valueoffset, t_atom_long argc, t_atom *argv,
                                 t_object *receiver);
/* Evaluates an array of atoms; "#i1".."#f9" placeholder symbols become 0. */
TESSEL_API void *atombuf_eval_imp(t_atom_long n, t_atom *atoms, t_atom_long argc, t_atom *argv, t_object *receiver);

/* For a named dollar whose text starts with a digit d <= argc: the symbol
 * of argument d's text followed by the rest of the name; else null. */
TESSEL_API t_symbol *dollsym_expand(t_symbol *s, t_atom_long argc, t_atom *argv);
/* Substitutes one atom in place from arguments addressed from 0 (argument
 * d is argv[d], present when d < argc): a dollar atom, or a symbol (or
 * string object) whose text starts with the marker c and a digit. Missing
 * arguments give "#d" with keep set, else 0. A replaced string object is
 * freed unless keepstring is set. 1 when the atom was replaced. */
TESSEL_API int32_t atom_substarg(t_atom *a, t_atom_long argc, t_atom *argv, char c, int32_t keep,
                                 int32_t keepstring);

TESSEL_END_DECLS

#endif
