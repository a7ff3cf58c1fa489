/* Merging a container back into files: each entry is compared with the file
 * of the same name that the search finds on disk, and written back, kept or
 * backed up into a dated "discarded" folder. Unfreezing a device merges its
 * container into the device's project folder and lets the patcher go of it.
 * The container class answers "initmerge", "numconflicts",
 * "numunresolvedconflicts", "nummergeaction", "nummergeactionusecollective",
 * "nummergeactionusedisk" and "merge". Main thread. */
#ifndef TESSEL_FILES_CONTAINER_MERGE_H
#define TESSEL_FILES_CONTAINER_MERGE_H

#include "tessel/files/container.h"

TESSEL_BEGIN_DECLS

/* Merge actions of an entry. */
enum {
    XPCENTRY_MERGE_UNCHOSEN = 0,   /* counts as an unresolved conflict */
    XPCENTRY_MERGE_NOTHING = 1,    /* the disk file equals the entry, or the entry is low priority */
    XPCENTRY_MERGE_USECOLL = 2,    /* write the entry to disk */
    XPCENTRY_MERGE_USEDISK = 3     /* keep the disk file, back the entry up */
};

/* Flags of "initmerge" and "merge". */
enum {
    XPCOLL_MERGE_INCLUDEMAIN = 1, /* the main entry takes part */
    XPCOLL_MERGE_INSIDETARGET = 2 /* write back beside the disk file only inside the target folder */
};

/* Bits of the "initmerge" answer. */
enum { XPCOLL_MERGE_HASLOWPRIORITY = 1, XPCOLL_MERGE_LOWPRIORITYMISSING = 2 };

/* Writes the container's entries into the project's folder and detaches the
 * patcher from it: 0, or -1 (reported) when a conflict is unresolved or the
 * project has no folder. */
TESSEL_API int16_t xpcoll_unfreezedevice(t_xpcoll *x, t_object *patcher, t_object *project);

TESSEL_END_DECLS

#endif
