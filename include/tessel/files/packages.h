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

TESSEL_END_DECLS

#endif
