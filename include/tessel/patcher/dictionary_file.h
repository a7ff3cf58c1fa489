/* Dictionaries as JSON files (read into a new dictionary, written in the
 * system's JSON layout as a file of type 'JSON'), posting a dictionary, the
 * version of the patcher dictionary being read, and the help, reference and
 * search requests for an object class. */
#ifndef TESSEL_PATCHER_DICTIONARY_FILE_H
#define TESSEL_PATCHER_DICTIONARY_FILE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* 0 with a new dictionary the caller owns; the file error when the file
 * cannot be opened; -1 when its text is not a whole JSON object (the
 * reader's message then goes to the debugger output) or for a null
 * output. The output is null unless a dictionary was read. */
TESSEL_API t_max_err dictionary_read(const char *filename, t_pathid path, t_dictionary **d);
/* 0; -1 without a dictionary or a writer; the file error, after posting
 * "error %d writing %s". The file is replaced whole, with CR LF line ends. */
TESSEL_API t_max_err dictionary_write(t_dictionary *d, const char *filename, t_pathid path);
/* The dictionary's JSON text as one plain console message. */
TESSEL_API void postdictionary(t_dictionary *d);

/* The "major" version of the patcher dictionary being read (7 when none). */
TESSEL_API t_atom_long jpatcher_dictionary_version(void);
/* The "modernui" flag of a patcher dictionary (null: the one being read;
 * 1 when none is). */
TESSEL_API t_atom_long jpatcher_dictionary_modernui(t_dictionary *d);
/* The version record assumed for a dictionary that has none (5.0.0 "x86"),
 * new, owned by the caller. */
TESSEL_API t_dictionary *jpatcher_currentappversion(void);
/* Tells the application that ".json" files are of type 'JSON'. */
TESSEL_API void jpatcher_registerjsonformat(void);

/* Help and reference requests for a class: no help patcher or reference
 * page is opened; a help request posts "no help file found for %s". */
TESSEL_API void classname_openhelp(const char *classname);
TESSEL_API void classname_openrefpage(const char *classname);
/* The reference-page file name; the text lives for the whole run. */
TESSEL_API const char *classname_refpagefilename(t_symbol *c, const char *classname);
TESSEL_API void classname_openquery(const char *classname);
TESSEL_API void jbox_help(t_object *box);
TESSEL_API void jbox_reference(t_object *box);
/* 1 when the object says it answers the selector ("understands"), else 0. */
TESSEL_API t_atom_long object_understands(t_object *x, t_symbol *selector);
/* The kinds of data on the system clipboard, as the clipboard reports them. */
TESSEL_API t_atom_long clipboard_datatypes(void);
/* The atom's object when it is a live object of the class, else null. */
TESSEL_API t_object *atom_getobj_ifclass(const t_atom *a, t_symbol *classname);

TESSEL_END_DECLS

#endif
