/* The preferences folder: the per-user folder of the runtime's settings,
 * "<name> Files" inside the maker's folder "Hollowbrook" of the user's
 * application-data folder. */
#ifndef TESSEL_APP_PREFERENCES_FOLDER_H
#define TESSEL_APP_PREFERENCES_FOLDER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The folder named by `name` (null or empty: the runtime's own, "Tessel 7
 * Preferences"). The maker's folder is made when missing; the named folder
 * only with `create`. 0 with its identifier in *folder, else -1. */
TESSEL_API int16_t preferences_path(const char *name, int16_t create, t_pathid *folder);
/* The subfolder `name` of `folder`: 0 with its identifier when it exists;
 * when it does not, made with `create` (the folder creation's result), else
 * -1. */
TESSEL_API int16_t preferences_subpath(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder);

TESSEL_END_DECLS

#endif
