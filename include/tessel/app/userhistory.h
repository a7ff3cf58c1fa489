/* The user history: per category, the texts the user has entered, most
 * recent first, kept across runs in "userhistory.tesselpref" of the
 * preferences folder. The object box records class names under "newobj";
 * name completion asks for the recorded names containing what is typed. */
#ifndef TESSEL_APP_USERHISTORY_H
#define TESSEL_APP_USERHISTORY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _userhistory_entry {
    t_symbol *text;
    t_symbol *kind;
    t_symbol *othertext; /* the empty symbol when absent */
    int64_t number;      /* sequence number in its category; higher is newer */
} t_userhistory_entry;

/* Records the text at the front of its category (an earlier use of the same
 * text is dropped). Null category or text: nothing. */
TESSEL_API void userhistory_add(t_symbol *category, t_symbol *text, t_symbol *kind, t_symbol *othertext);
/* The entries whose text contains the given text (case-sensitive), most
 * recent first, in a new array the caller frees with sysmem_freeptr;
 * count 0 and no array when none match. */
TESSEL_API void userhistory_getentries(t_symbol *category, t_symbol *text, t_atom_long *count,
                                       t_userhistory_entry **entries);
/* Writes the file; shutdown calls it. */
TESSEL_API t_max_err userhistory_save(void);

TESSEL_END_DECLS

#endif
