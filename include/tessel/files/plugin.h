/* Plug-ins: shared objects of type 'ts64' (suffix ".tse64") that link
 * against libTesselAPI and register their classes from their entry point,
 * "ext_main" (or else "main"), called once with the module handle. They are
 * loaded from a folder, or out of an open container through the private
 * container temporary folder, and freed newest first at shutdown.
 *
 * A plug-in may carry, readable without loading it, a JSON object of
 * properties of its class and its product version: declare them at file
 * scope with TESSEL_OBJECT_PROPERTIES("{\"h31factoryexternal\":\"yes\"}")
 * and TESSEL_PRODUCT_VERSION(7, 3, 5, 0). They are kept in the ELF sections
 * named below. */
#ifndef TESSEL_FILES_PLUGIN_H
#define TESSEL_FILES_PLUGIN_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

#define TESSEL_OBJECT_PROPERTIES_SECTION "tessel_objprops"
#define TESSEL_PRODUCT_VERSION_SECTION "tessel_version"
/* The first word of the version record. */
#define TESSEL_PRODUCT_VERSION_SIGNATURE 0xFEEF04BDu

#define TESSEL_OBJECT_PROPERTIES(json)                                                                   \
    __attribute__((used, section(TESSEL_OBJECT_PROPERTIES_SECTION))) static const char                  \
        tessel_object_properties[] = json
/* Signature, then the product version's four numbers as two words of two
 * 16-bit halves each (major.minor, third.fourth). */
#define TESSEL_PRODUCT_VERSION(major, minor, third, fourth)                                              \
    __attribute__((used, section(TESSEL_PRODUCT_VERSION_SECTION))) static const uint32_t                \
        tessel_product_version[3] = {TESSEL_PRODUCT_VERSION_SIGNATURE,                                   \
                                     ((uint32_t)(major) << 16) | (uint32_t)(minor),                      \
                                     ((uint32_t)(third) << 16) | (uint32_t)(fourth)}

/* Loading. 0, or -1 (reported once until the low-priority queue has run). */
TESSEL_API int load_external_dll(const char *filename, t_pathid path, t_symbol *classname);
TESSEL_API int xpcoll_loaddll(const char *filename, t_symbol *classname, int16_t vol);
TESSEL_API int xpcoll_loaddll_preferdisk(const char *filename, t_pathid path, t_symbol *classname);
TESSEL_API int externals_hasfailed(t_pathid path, const char *filename);
TESSEL_API void externals_markfailed(t_pathid path, const char *filename);
TESSEL_API void externals_remember(void *module);
TESSEL_API void unload_external_dlls(void);
TESSEL_API int force_install(void);

/* Classes of the "box" namespace by name without regard to case. */
TESSEL_API t_symbol *auxtable_checksym(t_symbol *name);
TESSEL_API t_object *newobj_fromloadedclass(t_symbol *name, int16_t argc, t_atom *argv);
TESSEL_API t_object *newobj_ifclassloaded(int16_t *found, t_symbol *name, int16_t argc, t_atom *argv);

/* Object properties and the version check of the maker's own plug-ins.
 * Path 0 finds the file first. Properties are read once per file. */
TESSEL_API t_symbol *objectproperties_get(t_symbol *filename, t_pathid path, t_symbol *key);
TESSEL_API int16_t objectproperties_readfromdll(const char *filename, t_pathid path, t_hashtab *table);
TESSEL_API int16_t objectproperties_locateandread(const char *filename, t_pathid path, t_hashtab *table);
/* 0 for no factory plug-in, path 0 or the runtime's own version; 1 newer;
 * -1 older (also without a readable version). */
TESSEL_API int16_t factoryexternal_checkversion(const char *filename, t_pathid path, const char *displayname,
                                                int16_t post);

TESSEL_END_DECLS

#endif
