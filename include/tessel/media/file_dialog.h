/* The multiple-selection open dialog: files or folders, one or several, as
 * a list of path records (t_dialogitem, 520 bytes each) the list frees with
 * itself. Main thread. */
#ifndef TESSEL_MEDIA_FILE_DIALOG_H
#define TESSEL_MEDIA_FILE_DIALOG_H

#include <stddef.h>

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _linklist t_linklist;

/* Flags of open_dialog_multiple. */
enum { OPEN_DIALOG_MULTIPLE = 0x02, OPEN_DIALOG_FOLDERS = 0x20 };

/* One chosen item: the folder that holds a chosen file, or a chosen folder
 * itself (0 when none was found or made); a file's name inside it ("" for a
 * folder); the type the path layer reports ('fold' for a folder, 0 when
 * unknown). */
typedef struct _dialogitem {
    t_pathid path;
    char name[514];
    t_fourcc type;
} t_dialogitem;

/* 0 with a new list stored through out when the user chose; -1 (out left
 * as it was) when the dialog cannot be shown or was cancelled. */
TESSEL_API int16_t open_dialog_multiple(t_linklist **out, long flags);

TESSEL_END_DECLS

#ifdef __cplusplus
static_assert(sizeof(t_dialogitem) == 520 && offsetof(t_dialogitem, name) == 2 && offsetof(t_dialogitem, type) == 516,
              "a dialog item is 520 bytes");
#endif

#endif
