/* The workspace: a process-wide store of patcher contents keyed by a
 * patcher's or device's name (unsaved edits of a device patcher wait here
 * until a patcher of that name loads), and the open windows' state, both
 * written to a workspace file of the preferences folder when the
 * application quits and offered to the next run. */
#ifndef TESSEL_APP_WORKSPACE_H
#define TESSEL_APP_WORKSPACE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _tesselworkspace t_tesselworkspace;

/* The instance, registering the class and making it on first use. */
TESSEL_API t_tesselworkspace *tesselworkspace_get(void);
/* The workspace key of a name: "tesselworkspacedata-" and the name, cut to
 * at most 127 characters. */
TESSEL_API t_symbol *workspace_key(const char *name);
/* Stores the dictionary (the workspace owns it) under the name's key. */
TESSEL_API t_max_err workspace_storepatcherdata(const char *name, t_dictionary *d);
TESSEL_API void workspace_removepatcherdata(const char *name);
/* The dictionary stored under the name's key, still owned by the
 * workspace, or null. */
TESSEL_API t_dictionary *workspace_lookuppatcherdata(const char *name);
/* Raised while stored data is applied to a loaded patcher. */
TESSEL_API int32_t workspace_restorecount(void);
TESSEL_API void workspace_restorebegin(void);
TESSEL_API void workspace_restoreend(void);

/* The quit attempt: a snapshot of the data and of the open top patchers'
 * window state; written when the quit proceeds, discarded otherwise. */
TESSEL_API void workspace_snapshot(void);
TESSEL_API t_dictionary *workspace_getsnapshot(void);
/* Writes the snapshot (null: an empty dictionary) to the workspace file of
 * this process; 0, or -1 without a preferences folder or on a write error. */
TESSEL_API t_max_err workspace_writefile(t_dictionary *snapshot);
TESSEL_API void workspace_discardsnapshot(void);

TESSEL_END_DECLS

#endif
