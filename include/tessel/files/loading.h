/* Patcher loading: a file becomes a running patcher (or the messages of a
 * text file are evaluated). Loads nest through abstractions; the outermost
 * one brackets everything it loads inside, so that load-bang is sent once,
 * at its end, into the new patcher tree. Main thread only. */
#ifndef TESSEL_FILES_LOADING_H
#define TESSEL_FILES_LOADING_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Fills ten atoms with the symbols "#0" to "#9", the arguments of a
 * top-level load. */
TESSEL_API void crosshatch(t_atom *argv);

/* The loader every road ends in: a patcher file of any form, by its type.
 * With show_text set, a text file that holds no patcher opens as text. */
TESSEL_API t_object *lowload_jpatcher_fromfile(const char *name, t_pathid path, t_fourcc type, int16_t argc,
                                               t_atom *argv, int16_t show_text);

/* JSON patchers: from a file, from a text, from a parsed dictionary. The
 * namespace names the class namespace of the boxes ("box" when null). */
TESSEL_API t_object *jpatcher_load_namespace(const char *name, t_pathid path, int16_t argc, t_atom *argv,
                                             t_symbol *classnamespace);
TESSEL_API t_object *jpatcher_load(const char *name, t_pathid path, int16_t argc, t_atom *argv);
TESSEL_API t_object *jpatcher_load_frombuffer_namespace(const char *name, t_pathid path, const char *text,
                                                        t_atom_long length, int16_t argc, t_atom *argv,
                                                        t_symbol *classnamespace);
/* With no text or a length of 0: an empty patcher. */
TESSEL_API t_object *jpatcher_load_frombuffer(const char *name, t_pathid path, const char *text, t_atom_long length,
                                              int16_t argc, t_atom *argv);
TESSEL_API t_object *jpatcher_load_fromdictionary_namespace(const char *name, t_pathid path, t_dictionary *d,
                                                            int16_t argc, t_atom *argv, t_symbol *classnamespace);
TESSEL_API t_object *jpatcher_load_fromdictionary(const char *name, t_pathid path, t_dictionary *d, int16_t argc,
                                                  t_atom *argv);
/* A top-level load of a JSON text without name or arguments; the second
 * hands the options table to the patcher that is made first. */
TESSEL_API t_object *lowload_jpatcher_frombuffer(const char *text, t_atom_long length);
TESSEL_API t_object *lowload_jpatcher_frombuffer_withobexprototype(const char *text, t_atom_long length,
                                                                   t_hashtab *options);

/* The loading family. Top-level loads reset the names of the files being
 * loaded; `*out` is set to 0. */
TESSEL_API t_object *fileload_extended(const char *name, t_pathid path, t_fourcc type, int16_t argc, t_atom *argv,
                                       int16_t *out);
TESSEL_API t_object *fileload_type(const char *name, t_pathid path, t_fourcc type);
TESSEL_API t_object *fileload(const char *name, t_pathid path);
/* A load with instance-numbered arguments (the next instance number, then
 * up to nine of the caller's atoms, padded with the long 0). */
TESSEL_API t_object *intload(const char *name, t_pathid path, t_symbol *ignored, int16_t argc, t_atom *argv,
                             int16_t show_text);
/* By name on the search path (containers first); the patcher is shown. */
TESSEL_API t_object *nameload_unique(const char *name, int16_t argc, t_atom *argv, int16_t front, int16_t reuse);
TESSEL_API t_object *nameload(const char *name, int16_t argc, t_atom *argv, int16_t front);
TESSEL_API t_object *nameload_unique_internal(const char *name, t_pathid path, t_fourcc type, int16_t argc,
                                              t_atom *argv, int16_t front, int16_t reuse);
TESSEL_API t_object *stringload(const char *name);
/* An open window of the file gives its patcher, else it is loaded; either
 * way the patcher is shown. */
TESSEL_API t_object *onecopy_fileload(const char *name, t_pathid path);

/* Opening a document chosen by its type: 1 handled, 0 not. */
TESSEL_API int16_t openfile_bytype(const char *name, t_pathid path);
TESSEL_API t_object *openfile_fordialog(const char *name, t_pathid path, t_fourcc type, t_fourcc default_type);
/* The "open" command: the open dialog for documents; the chosen file opens
 * through openfile_fordialog and a patcher that comes back is shown. */
TESSEL_API void opendialog_openfile(void);

/* The load bracket: while suspended, nothing is sent at the end of a load;
 * objects queue their load-bang until the matching resume. */
TESSEL_API t_atom_long loadbang_suspend(void);
TESSEL_API void loadbang_resume(void);

/* Kept for plug-ins built against older interfaces. */
TESSEL_API void inspector_open(t_object *x, t_object *target, t_object *box);
TESSEL_API void notify_free(t_object *x);
TESSEL_API int16_t rescopy(t_fourcc type, int16_t id);

TESSEL_END_DECLS

#endif
