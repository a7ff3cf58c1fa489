/* The older class interface: a plug-in's entry point declares the class
 * that its loader pushed as pending (`setup`, then `addmess` and its
 * shortcuts once per message), and the class is built when the entry point
 * returns. The class handle of an older class is the address of its message
 * list, whose entry 0 holds the class record; `newobject` makes instances
 * from it. The builder calls are what loaders (and the kernel, for its own
 * older classes) use around the declarations. Main thread only. */
#ifndef TESSEL_OBJECT_LEGACY_CLASS_H
#define TESSEL_OBJECT_LEGACY_CLASS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Declares the pending class: constructor, free function, instance size
 * and the constructor's argument types (zero-ended, at most 6 kept). The
 * class handle is stored at *ident when the class is built. A menu function
 * (an older user-interface object) refuses the class. */
TESSEL_API void setup(t_messlist **ident, method makefun, method freefun, int32_t size, method menufun,
                      int32_t type, ...);
/* Appends a message with its zero-ended argument types (at most 8 bytes
 * of types are kept); the selector symbol. */
TESSEL_API t_symbol *addmess(method f, const char *s, int32_t type, ...);
TESSEL_API void addint(method f);
TESSEL_API void addfloat(method f);
TESSEL_API void addbang(method f);
/* "in1".."in9" (long) and "ft1".."ft9" (float); n outside 1..9 is reported
 * and taken as 1. */
TESSEL_API void addinx(method f, int16_t n);
TESSEL_API void addftx(method f, int16_t n);
TESSEL_API void class_setname(const char *name, const char *filename);
/* Another name under which the pending class is registered. */
TESSEL_API t_symbol *alias(const char *name);

/* Kernel blocks by their older names (null for size 0). */
TESSEL_API char *getbytes(t_atom_ulong size);
TESSEL_API void freebytes(void *b, t_atom_ulong size);

/* The builder. */
TESSEL_API void class_build_begin(t_messlist *constructor, t_symbol *name, t_pathid path, t_symbol *filename);
TESSEL_API void class_build_setup(t_symbol *name, method freefun, int32_t size, int32_t headeronly);
TESSEL_API t_symbol *class_build_addmess(method f, t_symbol *s, int32_t type, ...);
/* The next free message entry (the room grows by 10), or null. */
TESSEL_API t_messlist *class_build_newentry(void);
/* Builds the pending class (handle stored at *handle, or where setup was
 * asked to store it) and pops the record; always null. */
TESSEL_API void *class_build_end(t_messlist **handle);
/* Pushes the file name without its plug-in suffix as an alias when it
 * differs from the class name. */
TESSEL_API void class_build_addfilealias(const char *filename, const char *classname);

TESSEL_END_DECLS

#endif
