/* The records by which a completion provider (a box class answering
 * "autocompletion") describes an object's arguments and attributes to the
 * completion popup of an object box: the provider allocates each array as
 * one kernel memory block and the popup frees it with sysmem_freeptr. Texts
 * may be null where noted; the provider keeps them alive as long as the
 * popup may ask again. */
#ifndef TESSEL_DATAVIEW_AUTOCOMPLETION_H
#define TESSEL_DATAVIEW_AUTOCOMPLETION_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* One argument: "getargumentinfo" (name, out count, out records). */
typedef struct _autocompletion_argument {
    t_symbol *name;
    const char *type;
    const char *description; /* may be null */
    t_atom_long optional;    /* non-zero: the argument may be left out */
} t_autocompletion_argument;

/* One attribute: "getattributeinfo" (name, out count, out records). */
typedef struct _autocompletion_attribute {
    t_symbol *name;
    const char *type;        /* may be null */
    const char *description; /* may be null */
    const char *label;       /* may be null; "TEXT_HERE" counts as none */
    char matching;           /* written by the popup */
    t_atom_long size;        /* the number of values */
} t_autocompletion_attribute;

TESSEL_END_DECLS

#endif
