/* Patcher templates: patcher files in the template folders (the user's
 * "Templates", the shared one, then the "templates" folders of the
 * application and the packages) whose patcher attributes can be given to a
 * patcher; one default template per class namespace. Main thread only. */
#ifndef TESSEL_APP_TEMPLATES_H
#define TESSEL_APP_TEMPLATES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Makes the template file of the name (".tesselpat" added when missing) in
 * the user's "Templates" folder, empty; with makedefault set the name
 * becomes the default template of the patcher's class namespace. */
TESSEL_API void templates_savepatcher(t_object *patcher, t_symbol *name, long makedefault);
/* Gives the patcher the saved and styled attributes of the template file
 * found first in the template folders; nothing when none is found. */
TESSEL_API void templates_applytopatcher(t_object *patcher, t_symbol *name);
/* New patchers start empty: always null. */
TESSEL_API t_object *templates_find(t_symbol *classnamespace);
/* The default template name of the namespace; the empty symbol when none. */
TESSEL_API t_symbol *templates_getdefault(t_symbol *classnamespace);
/* "<none>" (or its translation) records the empty symbol. */
TESSEL_API void templates_setdefault(t_symbol *name, t_symbol *classnamespace);
/* "<none>" followed by the template names of the folders (suffixes
 * removed, sorted) in a new array of *count symbols the caller frees with
 * sysmem_freeptr; count 0 and no array when there is no template. */
TESSEL_API void templates_listnames(long *count, t_symbol ***names);

TESSEL_END_DECLS

#endif
