/* The clue window: a small floating window with a headline over a body
 * text explaining what the pointer rests on, the texts it shows (kept
 * whether or not the window is open), and the table of predefined clues by
 * class and id read from "tesselclues.json" in the interfaces folder. Main
 * thread only. */
#ifndef TESSEL_DATAVIEW_CLUE_H
#define TESSEL_DATAVIEW_CLUE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers the class "jclue", reads the clue file and defines the
 * preferences "cluewindow_rect" and "cluewindow_startup". */
TESSEL_API void jclue_initclass(void);
/* Opens the clue window, made on first use, with the texts last set. */
TESSEL_API void jclue_show(void);
/* Frees the window object; the next jclue_show makes a new one. */
TESSEL_API void jclue_close(void);
/* The window object, or null. */
TESSEL_API t_object *jclue_get(void);

/* Mode 0 shows a clue of the program, a positive mode a user's own; a
 * negative mode keeps the last one. Texts are copied; never null. */
TESSEL_API void jclue_settext(long mode, const char *headline, const char *text);
TESSEL_API void jclue_clear(void);
/* On a hit sets both outputs to the entry's texts (the empty symbol for a
 * missing part) and returns 1; on a miss leaves them and returns 0. The
 * table is read from the interfaces folder on first use. */
TESSEL_API long jclue_lookup(t_symbol *classname, t_symbol *id, t_symbol **headline, t_symbol **text);
/* Shows the table's entry with mode 0 when it has one. */
TESSEL_API void jclue_showentry(t_symbol *classname, t_symbol *id);
/* Reads the clue file of a folder into the table: 0, -1 when the folder has
 * no such file, else the reader's error. */
TESSEL_API long jclue_readfile(t_pathid folder);
TESSEL_API void jclue_reload(void);
/* The texts last set and their mode. */
TESSEL_API const char *jclue_getheadline(void);
TESSEL_API const char *jclue_gettext(void);
TESSEL_API long jclue_getmode(void);

TESSEL_END_DECLS

#endif
