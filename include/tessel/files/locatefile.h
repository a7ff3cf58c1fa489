/* File lookup: a bare file name, with a list of acceptable file types, is
 * turned into the folder (or open container volume) that holds it, its
 * type and the name as found. The container a patcher is being loaded from
 * is searched first, then the current project, then the path lists in a
 * fixed order. Name buffers hold MAX_PATH_CHARS bytes and are changed in
 * place; a lookup that finds nothing gives them back as they were. */
#ifndef TESSEL_FILES_LOCATEFILE_H
#define TESSEL_FILES_LOCATEFILE_H

#include "tessel/files/path.h"

TESSEL_BEGIN_DECLS

/* Flags of locatefile_pathlists and of the flagged entry. */
enum {
    LOCATEFILE_NOCONTAINERS = 1,   /* do not look in open containers */
    LOCATEFILE_CONTAINERONLY = 2,  /* as if missing files were searched in containers only */
    LOCATEFILE_NODEFAULTLIST = 8   /* do not look in the default list */
};

/* The full lookup: 0 when found, non-zero when not. A count of 0 or less
 * accepts any type. */
TESSEL_API int16_t locatefile_extended(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                                       int16_t count);
/* The same with flags and without the container hook; plug-ins reach it
 * through the symbol "__locatefile_extended_flags__". */
TESSEL_API int16_t locatefile_extended_flags(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                                             int16_t count, int32_t flags);
/* The ordered search of the open containers and the path lists; 0 or 1. */
TESSEL_API int16_t locatefile_pathlists(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                                        int16_t count, int32_t flags);
/* Older lookups: patchers ('tsxb' or 'TEXT'), one type and creator, a type
 * list without completion, and a patcher in one folder or volume. */
TESSEL_API int16_t locatefile(const char *name, t_pathid *path, int16_t *is_old_patcher);
TESSEL_API int16_t locatefiletype(const char *name, t_pathid *path, t_fourcc type, t_fourcc creator);
TESSEL_API int16_t locatefilelist(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count);
TESSEL_API int16_t locatefile_patcherinpath(const char *name, t_pathid path, t_fourcc *type);

/* A name that may hold folder parts, inside the folder (or, with path 0, a
 * path on its own) that must exist: a file gives its folder and leaves its
 * last component in the buffer; a folder gives itself and empties it.
 * With bundles_are_files a folder ending in ".tso" counts as a file. */
TESSEL_API int16_t path_resolvefile(char *name, t_pathid path, t_pathid *outpath);
TESSEL_API int16_t path_resolvename(char *name, t_pathid path, t_pathid *outpath, int16_t bundles_are_files);
/* The same in the folder, else in each subfolder, sorted, depth first. */
TESSEL_API int16_t path_resolvenameinsubfolders(char *name, t_pathid path, t_pathid *outpath);

/* 0 when the name is not found, or is found where it was; else where it
 * is found now. */
TESSEL_API t_pathid updatepath_pathhaschanged(const char *name, t_pathid path);
/* The absolute path of a file found by name: 0, 1 when nothing applies,
 * -1 when it lies in a container or cannot be expressed. */
TESSEL_API int16_t path_absolutepath(t_symbol **out, t_symbol *name, const t_fourcc *types, int16_t count);
/* A "file://" address (out holds MAX_PATH_CHARS bytes) for a name with an
 * optional "#..." or "?..." tail; 0 or -1. */
TESSEL_API int16_t locatefile_url(const char *name, char *out);
/* The search folders of the current event context, in a block the caller
 * frees; their count. */
TESSEL_API int16_t searchpath_forcontext(int16_t *count, t_pathid **paths);

/* The container hook: a patcher being read from a container finds its
 * files there first. 0 found, 1 not (a low-priority hit leaves the name,
 * path and type set but reports 1). */
TESSEL_API int16_t xpcoll_locatefile(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                                     int16_t count);

TESSEL_END_DECLS

#endif
