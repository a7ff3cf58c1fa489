/* Preferences: the per-user preferences folder, text preference files (lines
 * of messages to `tessel`, replayed when read), and the preferences
 * themselves, which are attributes of the class of `tessel` stored as JSON
 * in "tesselpreferences.tesselpref". Main thread only. */
#ifndef TESSEL_APP_PREFERENCES_H
#define TESSEL_APP_PREFERENCES_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* ---- The preferences folder ---- */

/* The folder "<name> Files" in the maker's folder "Hollowbrook" of the
 * user's configuration folder; an empty or null name is the runtime's own
 * ("Tessel 7 Preferences"). The maker's folder is made when missing; the
 * named folder only with `create`. 0 with its path identifier in *folder,
 * else -1 with *folder unchanged. */
TESSEL_API t_max_err preferences_path(const char *name, int16_t create, t_pathid *folder);
/* The subfolder `name` of `folder`: 0 with its identifier; when missing and
 * `create` is set it is made (0, or the error of making it); -1 otherwise. */
TESSEL_API t_max_err preferences_subpath(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder);

/* ---- Text preference files ---- */

/* A new empty message buffer, owned by the caller until
 * textpreferences_close. */
TESSEL_API t_binbuf *textpreferences_open(void);
/* Append one message: `tessel`, then one atom per format letter (l a 32-bit
 * integer, f a double kept at single precision, s a symbol, o an object;
 * other letters take no value), then a semicolon. At most 4,096 atoms. */
TESSEL_API void textpreferences_add(t_binbuf *b, const char *fmt, ...);
/* As textpreferences_add, with "setoption" after `tessel`. */
TESSEL_API void textpreferences_addoption(t_binbuf *b, const char *fmt, ...);
/* The atoms alone, without `tessel`: the first argument names the receiver. */
TESSEL_API void textpreferences_addraw(t_binbuf *b, const char *fmt, ...);
/* `tessel`, the name, and four coordinates taken as signed 16-bit values. */
TESSEL_API void textpreferences_addrect(t_binbuf *b, const char *name, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom);
/* Writes the buffer's text as the file in the folder, replacing an
 * existing file in one step, and frees the buffer. 0, or the error of
 * making or writing the file (the old file is then left as it was). */
TESSEL_API t_max_err textpreferences_close(t_binbuf *b, const char *filename, t_pathid folder);
/* Reads a text preference file of the preferences folder and sends each of
 * its messages. `folder` must be 0: any other folder reads nothing and
 * returns -1. 0 when the file was found (whatever its messages did), else
 * -1; `verbose` asks for a console message when it cannot be read. */
TESSEL_API t_max_err textpreferences_read(const char *filename, t_pathid folder, int16_t verbose);
/* No longer does anything: reports so and returns -1. */
TESSEL_API t_max_err textpreferences_default(void);

/* ---- Preference definitions ---- */

/* The last argument of every define call: bit 0 hides the preference from
 * the Preferences window, bit 1 keeps it out of the preference file. */
enum { PREFERENCE_INVISIBLE = 1, PREFERENCE_NOSAVE = 2 };

/* Defines a preference of `tessel`: a class attribute of the type ("char",
 * "long", "float32", "float64", "symbol" or "atom") with the accessors
 * (null: the attribute keeps the value itself), and its properties. An
 * attribute of the name that exists already (an earlier definition, or a
 * placeholder read from the file) keeps its type and value: a given setter
 * is first called with that value, then the accessors are installed.
 * Returns the attribute. */
TESSEL_API t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                        const char *category, int32_t attrflags, method getter, method setter,
                                        int32_t flags);
/* Defines an on/off preference whose value is the byte at optionpointer;
 * after each change notifier(attribute, value) is called when given. An
 * existing attribute keeps its accessors and value. */
TESSEL_API t_object *preferences_defineoption(const char *name, const char *label, const char *category,
                                              uint8_t *optionpointer, method notifier, int32_t flags);
/* The same on any class; a new attribute every time. */
TESSEL_API t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                              const char *style, const char *category, int32_t attrflags,
                                              method getter, method setter, int32_t flags);
TESSEL_API t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label,
                                                    const char *category, uint8_t *optionpointer, method notifier,
                                                    int32_t flags);
/* Adds the preference properties to an existing class attribute. */
TESSEL_API void preferences_attr_setproperties(t_class *c, const char *name, const char *label, const char *category,
                                               const char *style, void *optionpointer, method notifier,
                                               int32_t flags);

/* Values through the attribute interface of `tessel`. getchar gives 0 and
 * getsym null when the preference cannot be read. */
TESSEL_API t_max_err preferences_getatoms(const char *name, t_atom_long *argc, t_atom **argv);
TESSEL_API t_max_err preferences_setatoms(const char *name, t_atom_long argc, t_atom *argv);
TESSEL_API t_atom_long preferences_getlong(const char *name);
TESSEL_API t_max_err preferences_setlong(const char *name, int32_t value);
TESSEL_API int8_t preferences_getchar(const char *name);
TESSEL_API t_max_err preferences_setchar(const char *name, int8_t value);
TESSEL_API t_symbol *preferences_getsym(const char *name);
TESSEL_API t_max_err preferences_setsym(const char *name, t_symbol *value);

/* The value the preference file held for the key when it was read at
 * start-up (not the current one); strings come as symbols. 0, or -1. */
TESSEL_API t_max_err preferences_getatomforkey(const char *key, t_atom *atom);

/* Dictionaries as JSON files of the preferences folder (made when missing);
 * writing replaces the file in one step. */
TESSEL_API t_max_err preferences_readdictionary(const char *filename, t_dictionary **d);
TESSEL_API t_max_err preferences_writedictionary(t_dictionary *d, const char *filename);

/* An object's attributes as JSON {key: {name: value, ...}}: flags bit 0 all
 * attributes (else only those with "save" 1), bit 1 leaves out values equal
 * to the class's prototype. The text handle is the caller's. */
TESSEL_API t_max_err preferences_attrs_tojson(t_object *x, const char *key, t_handle *text, int32_t flags);
/* The same written as a JSON file, replacing it in one step. */
TESSEL_API t_max_err preferences_attrs_tofile(t_object *x, const char *key, const char *filename, t_pathid folder,
                                              int32_t flags);
/* Reads a JSON file and applies the sub-dictionary under the key to the
 * object's attributes; keys the object lacks become invisible, saved
 * attributes holding the value. The dictionaries go to the caller when
 * asked for (else they are freed). 0, or -1. */
TESSEL_API t_max_err preferences_attrs_fromfile(t_object *x, const char *filename, const char *key, t_pathid folder,
                                                t_dictionary **filedict, t_dictionary **subdict);

/* The interface font: "Lato Regular", or its bold and italic faces (a flag
 * counts only when it is 1). */
TESSEL_API t_symbol *preferences_uifontname(void);
TESSEL_API t_symbol *preferences_uifontname_styled(int32_t bold, int32_t italic);

TESSEL_END_DECLS

#endif
