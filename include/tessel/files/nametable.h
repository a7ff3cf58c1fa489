/* The class-name table: a class name's file name (a plug-in file may hold
 * several classes; operator classes have word names for their files) and
 * alias, and a file name's classes in registration order. Filled by the
 * operator classes and the global object's "objectfile" message; main
 * thread only. Also the record of a device load: the first patcher made
 * while a device file loads. */
#ifndef TESSEL_FILES_NAMETABLE_H
#define TESSEL_FILES_NAMETABLE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _nametabentry {
    t_symbol *classname;
    t_symbol *filename;
    t_symbol *alias; /* the file name when none is given */
} t_nametabentry;

/* An empty (or null) alias stands for the file name. */
TESSEL_API void nametab_add(t_symbol *classname, t_symbol *filename, t_symbol *alias);
/* out holds 512 bytes: 1 with the file name, else 0 with the class name. */
TESSEL_API int16_t nametab_filename(char *out, t_symbol *classname);
/* out holds 256 bytes: 1 with the alias, else 0 with an empty text. */
TESSEL_API int16_t nametab_getalias(char *out, t_symbol *classname);
/* The file's entries (a list of t_nametabentry the table owns), or null;
 * the name without its patcher or plug-in-less suffix goes to *stripped. */
TESSEL_API t_linklist *nametab_findbyfilename(const char *filename, t_symbol **stripped);
/* 1 with the first class registered for the file (its suffix, plug-in
 * suffix included, taken off), else 0 with the stripped name. */
TESSEL_API int16_t nametab_findexternal(const char *filename, t_symbol **classname);
/* While a plug-in file's classes are declared: every class name mapped to
 * the file (its suffix, plug-in suffix included, taken off) that is not yet
 * a box class becomes an alias of the class being declared. */
TESSEL_API void nametab_applyaliases(t_symbol *filename);

/* The information dictionary of the innermost device load, or null. */
TESSEL_API t_dictionary *eventcontext_getpatcherload(void);
/* Claims the device load for the patcher (null gives the claim up). False
 * when no device load runs or another patcher claimed it. */
TESSEL_API int16_t eventcontext_setloadingpatcher(t_object *patcher);

TESSEL_END_DECLS

#endif
