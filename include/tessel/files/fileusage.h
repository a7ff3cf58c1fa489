/* File usage: an object asked which files it uses (its "fileusage" method)
 * appends one message per file, folder or package to the collector's list.
 * Each message goes to "#CX", which the collector binds to itself while it
 * evaluates the list. */
#ifndef TESSEL_FILES_FILEUSAGE_H
#define TESSEL_FILES_FILEUSAGE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A file by name; a path identifier of 0 looks the name up (container
 * being loaded, current project, search path) and reports 0 when it is
 * nowhere. */
TESSEL_API void fileusage_addfile(void *list, t_atom_long flags, t_symbol *name, t_pathid path);
TESSEL_API void fileusage_addfilename(void *list, t_atom_long flags, t_symbol *name);
TESSEL_API void fileusage_addpathname(void *list, t_atom_long flags, t_symbol *fullpath);
TESSEL_API void fileusage_copyfolder(void *list, t_symbol *folder, t_atom_long flag);
TESSEL_API void fileusage_makefolder(void *list, t_symbol *folder);
/* An installed package and the items of it that are used (null: none). */
TESSEL_API void fileusage_addpackage(void *list, t_symbol *name, t_object *items);

TESSEL_END_DECLS

#endif
