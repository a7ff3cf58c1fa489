/* symobject: a small object holding a symbol and two fields for the user,
 * used as a linked-list element that can be matched by its symbol. */
#ifndef TESSEL_RUNTIME_SYMOBJECT_H
#define TESSEL_RUNTIME_SYMOBJECT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _symobject {
    t_object obj;
    t_symbol *sym; /* the empty symbol when none was given */
    void *flags;   /* for the user; 0 at creation */
    void *thing;   /* for the user; 0 at creation */
} t_symobject;

TESSEL_API void *symobject_new(t_symbol *sym);
/* 1 when the symobject's symbol is the given one: a match function for
 * linklist_findfirst. */
TESSEL_API int32_t symobject_linklist_match(void *a, void *b);
TESSEL_API void symobject_initclass(void);

TESSEL_END_DECLS

#endif
