/* Files and folders through path identifiers: opening and creating files,
 * their type, dates and size, copying, moving and deleting, reading a
 * folder's entries, making and copying folders, and temporary copies that
 * are deleted at shutdown. A name of "" addresses the folder itself; other
 * names are single names inside the folder (a name holding a separator, or
 * "." or "..", is refused), except that with the default path (0) a name
 * holding separators is a full path. Positive identifiers (open containers)
 * support opening and type queries only. Dates are seconds since
 * 1 January 1904, UTC. */
#ifndef TESSEL_FILES_PATH_FILES_H
#define TESSEL_FILES_PATH_FILES_H

#include "tessel/files/path.h"
#include "tessel/runtime/sysfile.h"

TESSEL_BEGIN_DECLS

/* Permissions of path_opensysfile; any other value reads. */
enum { PATH_READ_PERM = 1, PATH_WRITE_PERM = 2, PATH_RW_PERM = 3 };

/* Flags of t_fileinfo. */
enum { PATH_FILEINFO_FOLDER = 2 };
/* Flags of t_fileentry. */
enum { FILEENTRY_FOLDER = 1, FILEENTRY_TYPED = 4 };

/* The answer of path_fileinfo. */
typedef struct _fileinfo {
    t_fourcc type;
    t_fourcc creator; /* always 0 */
    int32_t reserved;
    int32_t flags;    /* PATH_FILEINFO_FOLDER for a folder */
} t_fileinfo;

/* One file or folder seen through its full path. */
typedef struct _fileentry {
    int32_t flags;            /* FILEENTRY_FOLDER, FILEENTRY_TYPED */
    t_pathid folder;          /* the folder that holds it, when built from a (path, name) pair */
    char path[MAX_PATH_CHARS]; /* its full native path */
    t_fourcc type;            /* 0 until determined */
} t_fileentry;

/* A folder being read: see path_openfolder. */
typedef struct _pathfolder t_pathfolder;

/* Files. */
/* 0 with the file open at its start; -1 with *f null. */
TESSEL_API int16_t path_opensysfile(const char *name, t_pathid path, t_sysfile **f, int16_t perm);
/* 0 with the file open for reading and writing; a missing file is made, an
 * existing one keeps its bytes. -1 with *f null. The type is not used. */
TESSEL_API int16_t path_createsysfile(const char *name, t_pathid path, t_fourcc type, t_sysfile **f);
TESSEL_API int16_t path_fileinfo(const char *name, t_pathid path, t_fileinfo *info);
TESSEL_API int16_t path_extendedfileinfo(const char *name, t_pathid path, t_fileinfo *info, const t_fourcc *types,
                                         int16_t count, int16_t sniff);
TESSEL_API int16_t path_setfileinfo(const char *name, t_pathid path, const t_fileinfo *info);
TESSEL_API int16_t fileinfo_fromfullpath(t_fileentry *entry, const char *fullpath);
TESSEL_API t_fourcc fileinfo_gettype(t_fileentry *entry, int16_t sniff);
TESSEL_API int16_t path_getfilemoddate(const char *name, t_pathid path, uint64_t *date);
TESSEL_API int16_t path_getmoddate(t_pathid path, uint64_t *date);
TESSEL_API int16_t path_getfilecreationdate(const char *name, t_pathid path, uint64_t *date);
TESSEL_API int16_t path_setfilemoddate(const char *name, t_pathid path, uint64_t date);
TESSEL_API int16_t path_getfilesize(const char *name, t_pathid path, uint64_t *size);
TESSEL_API int16_t pathentry_filedatesize(const t_pathentry *entry, const char *name, uint64_t *date, uint64_t *size);
/* Replaces an existing destination in one step. */
TESSEL_API int16_t path_copyfile(t_pathid srcpath, const char *srcname, t_pathid dstpath, const char *dstname);
/* Fails when the destination exists. */
TESSEL_API int16_t path_movefile(t_pathid srcpath, const char *srcname, t_pathid dstpath, const char *newname);
TESSEL_API int16_t path_renamefile(const char *name, t_pathid path, const char *newname);
TESSEL_API int16_t path_deletefile(const char *name, t_pathid path);
/* 0, 0xffff when the system refuses, -1 when the path does not resolve. */
TESSEL_API int32_t path_deleterecursive(t_pathid path, const char *name);

/* Folders. */
TESSEL_API t_pathfolder *path_openfolder(t_pathid path);
/* Flags of path_foldernextfile. */
enum { PATH_NEXT_BUNDLEASFOLDER = 1, PATH_NEXT_SNIFF = 2 };
/* 1 with the next entry's type and name (MAX_PATH_CHARS bytes), 0 at the end. */
TESSEL_API int16_t path_foldernextfile(t_pathfolder *folder, t_fourcc *type, char *name, int16_t flags);
TESSEL_API void path_closefolder(t_pathfolder *folder);
/* 1 when the folder and its subfolders hold no file but those whose name
 * begins with "."; also 1 when the folder cannot be read. */
TESSEL_API int16_t path_folderisempty(t_pathid path);
TESSEL_API int16_t path_createfolder(t_pathid path, const char *name, t_pathid *newpath);
TESSEL_API int16_t path_createsubfolder(t_pathid path, const char *name, t_pathid *newpath, int16_t replace);
TESSEL_API int16_t path_getpath(t_pathid path, const char *name, t_pathid *out);
TESSEL_API int16_t path_getsubfolder(t_pathid path, const char *name, t_pathid *out);
TESSEL_API int16_t path_isfolder(t_pathid path, const char *name, int16_t bundles_are_files);
TESSEL_API int16_t path_fileexists(t_pathid path, const char *name);
/* name holds MAX_PATH_CHARS bytes. */
TESSEL_API int16_t path_getname(t_pathid path, char *name, t_pathid *parent);
TESSEL_API int16_t path_copyfolder(t_pathid srcpath, t_pathid dstpath, const char *name, int16_t recursive,
                                   t_pathid *newpath);
/* excluded: an atom array of string objects whose texts name entries to
 * skip at every level, or null. */
TESSEL_API int16_t path_copyfolder_recursive(t_pathid srcpath, t_pathid dstpath, const char *name, int16_t recursive,
                                             t_pathid *newpath, int16_t keep_existing, t_atomarray *excluded);
/* newname holds MAX_PATH_CHARS bytes. */
TESSEL_API int16_t path_copytotempfile(t_pathid path, const char *name, t_pathid *newpath, char *newname);
/* Puts the binbuf writer's finished temporary file in place of its target,
 * both in the folder `path`, and sets the target's file information; 0 or
 * an error number. */
TESSEL_API t_max_err bf_committempfile(t_pathid path, t_fourcc type);
/* The folder and name of an open container's file. */
TESSEL_API int16_t path_collpathnamefrompath(t_pathid vol, t_pathid *path, char *name);

/* Answers that never change on this system. */
TESSEL_API int16_t path_openresfile(const char *name, t_pathid path);
TESSEL_API int16_t path_openressysfile(const char *name, t_pathid path, t_sysfile **f, int16_t perm);
TESSEL_API int16_t path_createressysfile(const char *name, t_pathid path, t_fourcc type, t_sysfile **f);
TESSEL_API int16_t path_infoforopensysfile(t_sysfile *f, t_pathid *path, char *name);
TESSEL_API int16_t path_fileisresource(const char *name, t_pathid path);

TESSEL_END_DECLS

#endif
