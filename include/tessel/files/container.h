/* Containers: one archive file (or block of memory) holding many files, its
 * entries. While a container is open its volume number is a positive path
 * identifier, so the path layer opens its entries like files of a folder.
 * The file is a chain of big-endian chunks: a header that points to the
 * directory, the entries' bytes one after another, and the directory of
 * typed, flagged entries. */
#ifndef TESSEL_FILES_CONTAINER_H
#define TESSEL_FILES_CONTAINER_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

TESSEL_BEGIN_DECLS

typedef struct _xpcoll t_xpcoll;
typedef struct _xpcentry t_xpcentry;

/* Flags of an entry. */
enum {
    XPCENTRY_FLAG_OPEN = 0x1,        /* loaded when the container is loaded */
    XPCENTRY_FLAG_HIDDEN = 0x2,      /* never found by name */
    XPCENTRY_FLAG_COPYTOTEMP = 0x8,  /* copied to the container's temporary folder when it opens */
    XPCENTRY_FLAG_MAIN = 0x10,       /* found when no name is given */
    XPCENTRY_FLAG_LOWPRIORITY = 0x20 /* found by name, but the file search goes on */
};

/* The folder of a container that lives in memory. */
#define XPCOLL_MEMORY_PATH ((t_pathid)0x7fff)

/* Called for each entry the load passes load, with the object it gave (or
 * null). */
typedef void (*t_xpcoll_clientfn)(t_object *client, t_xpcoll *coll, t_object *loaded);

/* Opening. xpcoll_new makes the container object over an open file (the
 * container owns the file from then on) and appends it to the open
 * containers; xpcoll_openbyname opens the file first. Neither reads the
 * directory. */
TESSEL_API t_xpcoll *xpcoll_new(t_symbol *name, t_pathid path, t_sysfile *f, int16_t vol);
TESSEL_API t_xpcoll *xpcoll_openbyname(t_symbol *name, t_pathid path);
/* 0, or -1 (or the file's error) for a directory that cannot be read; a
 * chunk that runs past its parent or the file, an entry whose bytes lie
 * outside the container or a text without its terminator is an error. */
TESSEL_API int16_t xpcoll_readdirectory(t_xpcoll *x);
/* Opens a container file of type 'ts@c', reads its directory and runs the
 * load passes (load nonzero) or only the copy-outs. Null, with the error
 * posted, when anything fails. */
TESSEL_API t_xpcoll *xpcoll_open(const char *name, t_pathid path, t_fourcc type, int16_t load, int16_t argc,
                                 t_atom *argv);
/* The same over a file already open; a type other than a container type
 * makes a container of one entry covering the whole file. On failure the
 * caller keeps its file. */
TESSEL_API t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_sysfile *f, int16_t load, int16_t argc,
                                        t_atom *argv);
/* The open container that holds an entry of that name; else, with a handle
 * and a nonzero flag, a new container in memory holding the handle's bytes
 * as its one entry, freed a minute after its last use. */
TESSEL_API t_xpcoll *xpcoll_fromnameddata(t_handle h, int16_t flag, const char *name);

/* References: every open entry file holds one. A container without a
 * release clock is freed when its count drops to 0. */
TESSEL_API void xpcoll_reference(t_xpcoll *x);
TESSEL_API void xpcoll_dereference(t_xpcoll *x);
TESSEL_API int16_t xpcoll_getvol(t_xpcoll *x);

/* Finding entries. Names compare with A-Z folded to a-z (no other folding);
 * hidden entries are never found; the first match in directory order wins.
 * A null name finds the entry flagged main. */
TESSEL_API t_xpcentry *xpcoll_findentry(t_xpcoll *x, t_symbol *name);
TESSEL_API t_xpcentry *xpcoll_findentry_sym(t_xpcoll *x, t_symbol *lowercased);
/* Only entries of type 'ts64' (a null name still finds the main entry). */
TESSEL_API t_xpcentry *xpcoll_finddll(t_xpcoll *x, t_symbol *name);
/* The first open container, in order of opening, holding a visible entry
 * of that name. */
TESSEL_API t_xpcoll *xpcoll_findcollective(t_symbol *name);
TESSEL_API t_xpcoll *xpcoll_findbyvol(int16_t vol);
/* 0 with the entry's type when the container of that volume holds the name
 * (with one of the types, when count > 0); else -1. */
TESSEL_API int16_t xpcoll_entryinfo(const char *name, int16_t vol, t_fourcc *types, int16_t count, t_fourcc *type);
/* In the container of the volume (0: the first open one holding the name):
 * 0 with its volume, the entry's type and whether it is low priority. */
TESSEL_API int16_t xpcoll_findentry_typed(const char *name, int16_t vol, int16_t *outvol, t_fourcc *type,
                                          t_fourcc *types, int16_t count, int16_t *lowpriority);
/* Every entry whose lower-cased name contains the text, in a new block the
 * caller frees (none when the count is 0). */
TESSEL_API void xpcoll_findentries_containing(t_xpcoll *x, t_symbol *text, t_xpcentry ***entries, int32_t *count);

/* Opening an entry as a file: reads never leave the entry's bytes, and the
 * file holds a reference to the container until it is closed. */
TESSEL_API int16_t xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_sysfile **f);
TESSEL_API int16_t xpcoll_openfile(const char *name, int16_t vol, t_sysfile **f, int16_t perm);

/* The directory dump to the debugger output, on while nonzero. */
TESSEL_API void xpcoll_setdumpdirectories(int32_t on);

TESSEL_END_DECLS

#endif
