/* Folders with fixed roles: the application folder and its support folder,
 * the application's temporary folder (emptied once per run), the user's
 * documents, desktop and profile folders, the user's and the all-users
 * product folders, and the maker's folder. Each answers its path
 * identifier, or 0 when the folder cannot be found or registered. */
#ifndef TESSEL_FILES_SPECIAL_FOLDERS_H
#define TESSEL_FILES_SPECIAL_FOLDERS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_pathid path_getapppath(void);
TESSEL_API t_pathid path_getsupportpath(void);
TESSEL_API t_pathid path_tempfolder(void);
TESSEL_API t_pathid path_userdocfolder(void);
TESSEL_API t_pathid path_usertesselfolder(void);
TESSEL_API t_pathid path_commontesselfolder(void);
TESSEL_API t_pathid path_makerappdatafolder(void);
TESSEL_API t_pathid path_desktopfolder(void);
TESSEL_API t_pathid path_userprofilefolder(void);
/* The runtime executable's full path (slash form, MAX_PATH_CHARS bytes);
 * -1 with an empty text when it cannot be found. */
TESSEL_API int16_t path_tfl_getapppath(char *text);

TESSEL_END_DECLS

#endif
