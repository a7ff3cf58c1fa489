/* The open and save dialogs. Names are MAX_PATH_CHARS buffers changed in
 * place. Both answer nonzero when the user cancels or when dialogs are
 * suppressed (no display, test programs). */
#ifndef TESSEL_FILES_FILE_DIALOGS_H
#define TESSEL_FILES_FILE_DIALOGS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* 0 with the chosen name, folder and type; a count of -1 takes any type. */
TESSEL_API int16_t open_dialog(char *name, t_pathid *path, t_fourcc *type, t_fourcc *types, int16_t count);
/* Keeps a copy of the prompt of the next save dialog. */
TESSEL_API void saveas_promptset(const char *prompt);
/* 0 with the name, folder and chosen type; the name proposes one. */
TESSEL_API int16_t saveasdialog_extended(char *name, t_pathid *path, t_fourcc *type, t_fourcc *types, int16_t count);

TESSEL_END_DECLS

#endif
