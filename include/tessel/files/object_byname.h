/* Objects made from a class name: a registered box class (compared without
 * regard to case), else the class's plug-in found and loaded, else an older
 * class declared under the class's file name, else a patcher file of that
 * name made as an abstraction. What fits nothing is reported as "No such
 * object" on the box being made. Main thread only. */
#ifndef TESSEL_FILES_OBJECT_BYNAME_H
#define TESSEL_FILES_OBJECT_BYNAME_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The object, or null. *path (may be null) receives nothing yet; it is
 * kept for callers that pass a folder. */
TESSEL_API t_object *newobj_create_byname(t_symbol *classname, int16_t argc, t_atom *argv, t_pathid *path);
/* The next creation by name takes this type and folder instead of a search
 * (a nonzero path), and clears them. */
TESSEL_API void loader_setpath(t_fourcc type, t_pathid path);
TESSEL_API t_object *newobj_fromexternalfile(const char *filename, t_pathid path, t_symbol *classname, int16_t argc,
                                             t_atom *argv);
TESSEL_API t_object *newobj_abstraction(const char *filename, t_pathid path, t_fourcc type, int16_t argc,
                                        t_atom *argv);

TESSEL_END_DECLS

#endif
