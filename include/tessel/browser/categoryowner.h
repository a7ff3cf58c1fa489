/* The content browsers' category owners: the record head every owner
 * begins with, the table their constructors are registered in, and the
 * pieces of SQL text over the file database's table "_things" that owners
 * share. Owners are nobox objects driven by direct calls (see the protocol
 * below); all of this runs on the main thread. */
#ifndef TESSEL_BROWSER_CATEGORYOWNER_H
#define TESSEL_BROWSER_CATEGORYOWNER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The head of every owner's record, followed by the owner's own fields.
 * Set by the constructor and read through the attributes of the same
 * names; texts are translated. */
typedef struct _categoryowner {
    t_object c_ob;
    int32_t c_rowheight;     /* "rowheight": the result list's row height in pixels */
    int32_t c_detailsheight; /* "detailsheight": the details area's height in pixels */
    t_symbol *c_label;       /* "label": the category's title */
    t_symbol *c_description; /* "description" */
    t_symbol *c_omnistring;  /* "omnistring": search words that show the category */
    t_symbol *c_prefix;      /* "prefix": a name prefix of the items, or empty */
} t_categoryowner;

/* Makes the owner of a category for a class namespace. */
typedef t_object *(*t_categoryowner_new)(t_symbol *category, t_symbol *classnamespace);

/* Registers the constructor of the category's owner; an owner class calls
 * it once when it is registered. */
TESSEL_API void categoryowner_register(t_symbol *category, t_categoryowner_new constructor);
/* The owner of the category for the class namespace, made on first use
 * (one per pair, kept until the program ends), or null when no owner class
 * is registered for the category. */
TESSEL_API t_object *categoryowner_get(t_symbol *category, t_symbol *classnamespace);

/* The search clause over a column for a search text, written into buffer
 * (size bytes): empty for the empty symbol; "AND column LIKE 'text%'" for
 * a text shorter than three characters, or with flags bit 0 "AND ( column
 * LIKE 'text%' OR column LIKE '%.text%' )"; from three characters "AND (
 * column LIKE 'text%' OR column LIKE '%text%' )". In the text, quotes are
 * doubled and "%", "_" and "\" are escaped with "\" (each LIKE then ends
 * with "ESCAPE '\'"); a "%" or "_" counts as three characters and a quote
 * as two. Returns the clause's length; when it does not fit, the buffer
 * gets the empty text (never a cut clause). */
TESSEL_API long browser_likeclause(char *buffer, long size, const char *column, t_symbol *text, long flags);
/* The clause that leaves out built-in content, relative locations and
 * example folders, or the empty text with include set; as above. */
TESSEL_API long browser_builtinclause(char *buffer, long size, long include);
/* Stores under "description" in d the text between the first "##" and the
 * next " ##" (else "##") of a clipping's free text, one leading blank
 * skipped, at most 510 characters; nothing without both markers. */
TESSEL_API void browser_markerdescription(const char *text, t_dictionary *d);
/* An owner's first step in its "notify": 1 when the sender is the
 * collection manager and data a collection (the shared collections cache is
 * rebuilt before it returns), else 0. */
TESSEL_API long collections_categoryowner_notify(t_object *sender, t_symbol *message, void *data);
/* Appends to list (once each) the name symbol of every cached collection
 * that holds the file name. */
TESSEL_API void browser_collections_forfile(const char *filename, t_linklist *list);
/* 1 when the named collection is cached and holds the file, else 0. */
TESSEL_API long browser_collection_hasfile(t_symbol *filename, t_symbol *collection);
/* The order of tab names for linklist_sort (lists of symbols): byte order,
 * capitals before small letters; 1 when a comes first or ties. */
TESSEL_API t_atom_long browser_namecompare(void *a, void *b);

/* The owner protocol. Every message is a direct call (ATOMTYPE_CANT);
 * arguments follow the owner:
 *   query (t_symbol *text, t_dictionary *extra, char **sql) -> length:
 *     an owner that answers with SQL sets *sql to its own text, one that
 *     makes its rows sets it to null;
 *   results (long *rows, long *columns); nthresult (long index, char **row);
 *   filter (long index, long columns, char **row, t_dictionary *extra,
 *     char **display, long *skip, t_object **info, t_symbol **kind):
 *     skip 1 leaves the row out; info becomes the entry's "metadata";
 *   basequery (long index, char **sql); baseresult (long index, long, long,
 *     char **row); finalize ();
 *   filtertab (t_dictionary **tabs); ouc_dictionary (long tab, long subtab,
 *     t_dictionary **extra): new dictionaries the caller owns;
 *   makedetails (t_dictionary *entry, char **text, char *free);
 *   createpreviewcomponent (t_object *browser, void **component);
 *   option_layout, filtertab_layout (t_object *browser, t_object *patcher,
 *     long, t_rect *rect); results_customize (t_object *view);
 *   viewcontrol (t_symbol **first, t_symbol **second);
 *   submenucount (long tab, long *count);
 *   getresultinfo (long index, t_dictionary *entry, char **text);
 *   getname (t_object *browser, long index, t_symbol *default, t_symbol **name);
 *   getcontextmenu (t_object *browser, long index, long *count, t_symbol ***items);
 *   contextmenu (t_object *browser, long index); close ();
 *   notify (t_symbol *sendername, t_symbol *message, t_object *sender, void *data).
 * An owner sends the browser window that gave it a rectangle "sendquery",
 * "updatefiltertabs" or "initquery" (no arguments). */

TESSEL_END_DECLS

#endif
