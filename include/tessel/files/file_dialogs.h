/* Open and save dialogs and the folder chooser. Callers list the file types
 * that may be chosen; each purpose (a four-character dialog key) remembers
 * the folder last chosen under it across runs. Results: 0 for a choice, 1
 * for a cancel, an error, or while dialogs are suppressed. Main thread. */
#ifndef TESSEL_FILES_FILE_DIALOGS_H
#define TESSEL_FILES_FILE_DIALOGS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* name holds MAX_PATH_CHARS bytes. */
TESSEL_API int16_t open_dialog(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t ntypes);
TESSEL_API int16_t saveasdialog_extended(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                                         int16_t ntypes);
/* With a flag: offers 'tsxb' and 'TEXT'; afterwards 2 for 'tsxb', else 0. */
TESSEL_API int16_t saveas_dialog(char *name, t_pathid *path, int16_t *binary);
/* 0 after a choice, -1 after a cancel (the output is then 0), 1 when suppressed. */
TESSEL_API int16_t getfolder(t_pathid *path);

/* Type-list flags. */
enum {
    TYPELIST_DOCUMENTS = 1,
    TYPELIST_PLUGINS = 2,
    TYPELIST_CONTAINERS = 4,
    TYPELIST_DEVICES = 8,
    TYPELIST_SNAPSHOTS = 16,
    TYPELIST_GENERATORS = 32,
    TYPELIST_SNIPPETS = 64,
};
/* Holds at most 15 types. */
TESSEL_API void typelist_make(t_fourcc *types, long flags, int16_t *count);

TESSEL_API void dialog_setkey(t_fourcc key);
TESSEL_API void open_promptset(const char *text);
TESSEL_API void saveas_promptset(const char *text);
TESSEL_API void open_messageset(const char *text);
TESSEL_API void saveas_messageset(const char *text);
TESSEL_API void saveas_setselectedtype(t_fourcc type);
TESSEL_API void saveas_autoextension(int16_t flag);
TESSEL_API void saveasdialog_pathset(t_pathid path, int16_t force);

TESSEL_END_DECLS

#endif
