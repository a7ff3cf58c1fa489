/* Packages: folders in the package roots that extend the application with
 * patchers, plug-ins, help and media in standard subfolders, described by
 * an optional "package-info.json". The scan keeps one record per package
 * name and puts the packages' folders on the search path. */
#ifndef TESSEL_FILES_PACKAGES_H
#define TESSEL_FILES_PACKAGES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API void packages_initroots(void);
TESSEL_API void packages_scan(void);
/* A new list of path identifiers (data, freed by the caller): with non-zero
 * flags first a negative flags value itself, or the application's own
 * folder of that name; then the matching folder of every enabled package. */
TESSEL_API t_linklist *packages_createsubpathlist(const char *name, int16_t flags);
TESSEL_API t_pathid packages_getpackagepath(const char *name);
/* Whether a package whose description is info may be loaded; the reasons
 * for a refusal are posted as warnings. */
TESSEL_API int32_t packages_checkcompat(const char *name, t_dictionary *info);
/* A copy of the package dictionary keeping only the summary keys. */
TESSEL_API t_dictionary *packages_getinfo(void);
/* The current package dictionary (name -> record), or null before a scan. */
TESSEL_API t_dictionary *packages_getdictionary(void);

/* A file that packages_getsubpathcontents found: a kernel memory block. */
typedef struct _packagefile {
    t_symbol *filename; /* with its suffix */
    t_symbol *basename; /* without it */
    t_pathid path;      /* the folder that holds it */
} t_packagefile;
/* The files with the exact suffix (its dot included) directly in the
 * folders of the subpath list of name and flags, one per base name (the
 * first found wins; a later one is warned about), sorted by the first
 * character of the file name ignoring case. *files gets a list of
 * t_packagefile blocks that it owns, *folders the subpath list; either
 * may be null. 0. */
TESSEL_API t_max_err packages_getsubpathcontents(const char *name, const char *suffix, int16_t flags,
                                                 t_linklist **folders, t_linklist **files);
/* Once per run: the packages of the active translation, each subfolder of
 * the folder's "packages" folder; their records replace the packages' own
 * descriptions in every scan. */
TESSEL_API void packages_scansubfolder(t_symbol *translation, t_pathid folder);

/* The settings of "tesselpackages.json" in the preferences folder, read
 * afresh each time: 1 unless the entry says "enable" 0; the entry's
 * "domain" (4 for a package the installer put in place), else 0. */
TESSEL_API t_atom_long packages_isenabled(const char *name);
TESSEL_API t_atom_long packages_getsettingsdomain(const char *name);
/* 1 enables (rescan, then the package's "init" and "extensions" folders
 * are loaded), 0 disables (its folders leave the search path), -1 forgets
 * the settings entry (and disables). */
TESSEL_API void packages_setenabled(const char *name, t_atom_long state);
/* A removable package: 1 when its removal waits for the next start, 0
 * when its folder was deleted now, -1 on failure. */
TESSEL_API t_atom_long packages_remove(const char *name);
/* Installs a package archive (".tesselpack") from the folder: 1 when the
 * install waits for the next start, 0 when it was unpacked and registered,
 * -1 on failure. force replaces an installed copy; atstartup marks the
 * pending installs of the start-up. */
TESSEL_API t_atom_long packages_installarchive(const char *filename, t_pathid folder, t_atom_long force,
                                               t_atom_long atstartup);
/* Works off the removals and installs that waited for this start. */
TESSEL_API void packages_installpending(void);

TESSEL_END_DECLS

#endif
