/* Object prototypes: named sets of box settings for one class, kept as
 * files in a folder named after the class under an "object-prototypes"
 * folder (the application's, the user's "Prototypes" folder, every
 * package's). The registry is built once at start-up; files added later are
 * seen at the next start. */
#ifndef TESSEL_EDITING_PROTOTYPES_H
#define TESSEL_EDITING_PROTOTYPES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* One prototype file: a kernel block that lives until the program ends. */
typedef struct _prototype_entry {
    t_symbol *filename; /* with its suffix */
    t_symbol *name;     /* the file name without a registered suffix */
    t_pathid path;      /* the folder holding the file */
} t_prototype_entry;

/* Builds the registry once (later calls do nothing). */
TESSEL_API void prototypes_init(void);
/* The first prototype of the class with that name, or null (also before
 * the registry is built). */
TESSEL_API t_prototype_entry *prototypes_find(t_symbol *classname, t_symbol *name);
/* The prototype's box settings as a new dictionary in *out (the caller
 * frees it): 0, or -1 when there is no such prototype, its file is gone, or
 * it is not a ".tesselproto" file (then *out is null and the caller reads
 * the file in its own way). Without a class, the first class in the
 * registry that has the name. */
TESSEL_API t_max_err prototypes_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **out);

TESSEL_END_DECLS

#endif
