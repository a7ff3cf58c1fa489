/* Path identifiers and path texts. Every folder the runtime works with is
 * named by a t_pathid that stays valid, and keeps naming the same folder,
 * until the process ends: 0 is the default path, negative identifiers are
 * entries of the path table, positive ones are open container volumes.
 * Path texts are UTF-8 of at most MAX_PATH_CHARS bytes with the terminator;
 * path_nameconform converts between their forms. Results are 0 for success
 * and -1 for failure unless told otherwise. */
#ifndef TESSEL_FILES_PATH_H
#define TESSEL_FILES_PATH_H

#include "tessel/kernel/types.h"

#ifndef __cplusplus
#include <uchar.h>
#endif

TESSEL_BEGIN_DECLS

enum { MAX_PATH_CHARS = 2048 };

/* A folder record: its identifier (0 until registered) and its full native
 * path, without a trailing separator except for the root, in Unicode normal
 * form C when it holds non-ASCII bytes. Callers keep copies by value. */
typedef struct _pathentry {
    t_pathid id;
    t_symbol *folder;
} t_pathentry;

/* The path table. */
TESSEL_API int16_t path_table_resize(int32_t count, int32_t take_lock);
TESSEL_API t_pathid path_id_new(t_pathentry *entry);
TESSEL_API t_pathid path_id_find(t_pathentry *entry);
TESSEL_API t_pathid path_id_ensure(t_pathentry *entry);
/* The table's record for an identifier (0 is the default path), or null.
 * Copy the record; never keep the pointer. */
TESSEL_API t_pathentry *path_indexlookup(t_pathid id);
TESSEL_API int16_t pathentry_fromfolder(t_pathentry *entry, const char *path);
TESSEL_API int16_t pathentry_fromname(const char *fullpath, t_pathentry *entry, char *name);
TESSEL_API int16_t pathentry_getsubfolder(const t_pathentry *parent, const char *name, t_pathentry *out);
TESSEL_API void path_setpermanent(t_pathid id, int16_t flag);

/* Styles of path texts. The runtime's own form is the slash form; native
 * paths of this system are slash paths too, "/" being the system volume's
 * root. The backslash form is kept for texts written for other systems. */
enum {
    PATH_STYLE_DEFAULT = 0,  /* the runtime's own form, as PATH_STYLE_SLASH */
    PATH_STYLE_NATIVE = 1,   /* this system's native form */
    PATH_STYLE_COLON = 2,    /* vol:dir:name */
    PATH_STYLE_SLASH = 3,    /* vol:/dir/name */
    PATH_STYLE_BACKSLASH = 4 /* vol:\dir\name, \\server\share\name */
};

/* What a converted text is relative to. */
enum {
    PATH_TYPE_NONE = 0,        /* only the form changes */
    PATH_TYPE_ABSOLUTE = 1,
    PATH_TYPE_RELATIVE = 2,    /* to the application folder: ./dir/name */
    PATH_TYPE_ROOT = 3,        /* as PATH_TYPE_ABSOLUTE */
    PATH_TYPE_SUPPORT = 4,     /* to the support folder: H31:/dir/name */
    PATH_TYPE_VOLUME = 5,      /* as PATH_TYPE_ABSOLUTE */
    PATH_TYPE_DESKTOP = 6,     /* Desktop:/dir/name */
    PATH_TYPE_HOME = 7,        /* to the user's profile folder: ~/dir/name */
    PATH_TYPE_TEMPFOLDER = 8,  /* Tempfolder:/dir/name */
    PATH_TYPE_USERPRODUCT = 9, /* to the user's product folder: Usertessel:/dir/name */
    PATH_TYPE_ANY = 10         /* the first of 4, 7, 2, 1 that gives a result */
};

/* dst holds MAX_PATH_CHARS bytes and must not overlap src. 0, or -1 with an
 * empty dst. */
TESSEL_API int16_t path_nameconform(const char *src, char *dst, int32_t style, int32_t type);
TESSEL_API int16_t path_nameconform_anystyle(const char *src, char *dst);
TESSEL_API int16_t path_getstyle(const char *text);
TESSEL_API char path_getseparator(const char *text);
TESSEL_API int16_t path_nameisrelative(const char *text, int16_t *kind);
/* folder and name hold MAX_PATH_CHARS bytes each. */
TESSEL_API void path_splitnames(const char *path, char *folder, char *name);
TESSEL_API void path_lastcomponent(const char *path, char *name);
/* Rewrites the text in place in normal form C when it holds non-ASCII bytes
 * and the composed form is not longer. */
TESSEL_API void path_nfcnormalize(char *text);

/* A folder's or a file's full path in the slash form. Names here are single
 * names inside the folder: a name holding a separator, or "." or "..", is
 * refused; with the default path (0) a name holding separators is a full
 * path on its own. Outputs hold MAX_PATH_CHARS bytes unless told otherwise. */
TESSEL_API int16_t pathentry_topathname(const t_pathentry *entry, const char *name, char *out, int16_t check);
TESSEL_API int16_t path_topathname(t_pathid path, const char *name, char *out);
TESSEL_API int16_t path_topotentialname(t_pathid path, const char *name, char *out, int16_t check);
/* out holds 512 bytes; -1 when the path does not fit. */
TESSEL_API int16_t path_toabsolutesystempath(t_pathid path, const char *name, char *out);
TESSEL_API int16_t path_frompathname(const char *fullpath, t_pathid *path, char *name);
TESSEL_API int16_t path_frompotentialpathname(const char *fullpath, t_pathid *path, char *name);
/* A new UTF-16 text (free it with sysmem_freeptr) of an existing item. */
TESSEL_API int16_t path_topotentialunicodename(t_pathid path, const char *name, char16_t **wide, int32_t *length);
TESSEL_API int16_t path_fromunicodepathname(const char16_t *wide, t_pathid *path, char *name, int16_t must_exist);

/* Whether the folder is the given one or lies inside it; false when either
 * is 0. */
TESSEL_API int16_t path_isinside(t_pathid path, t_pathid folder);
/* Whether the folder is a special folder, lies in a folder the project code
 * keeps, or holds (itself or its parent) a project file. */
TESSEL_API int16_t path_isreserved(t_pathid path);

TESSEL_END_DECLS

#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"

#endif
