/* The system clipboard as the editor reads and writes it: copied boxes
 * travel as text, the JSON of a patcher dictionary (plain or in the
 * compressed patcher text form) or a message list of the older text patcher
 * form. The "clipboard" class in "nobox" (made for one operation and freed
 * at once) tells which kinds of data the clipboard holds and converts
 * between its text and dictionaries or binbufs; its messages are "datatypes",
 * "hasdatatype", "objectcount", "todictionary", "fromdictionary",
 * "fromdictionary_compress", "tobinbuf", "frombinbuf", "getcopytext",
 * "getdata", "setdata", "getdatasize", "getimage", "clear" and "newfrom".
 * Main thread only. */
#ifndef TESSEL_EDITING_CLIPBOARD_H
#define TESSEL_EDITING_CLIPBOARD_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The data type bits of "datatypes". */
enum {
    CLIPBOARD_DATATYPE_TEXT = 1,
    CLIPBOARD_DATATYPE_OLDPATCHER = 2,
    CLIPBOARD_DATATYPE_PATCHER = 4,
    CLIPBOARD_DATATYPE_IMAGE = 8,
    CLIPBOARD_DATATYPE_ATTRIBUTES = 16
};

/* Registers the class (once). */
TESSEL_API void clipboard_initclass(void);

/* Puts length bytes of the text (null: the empty text) on the system
 * clipboard; 0. */
TESSEL_API t_max_err clipboard_settext(const char *text, t_atom_long length);
/* clipboard_settext of the data; its result. */
TESSEL_API t_max_err clipboard_setpatcherdata(const char *data, t_atom_long length);
/* The clipboard's text: its length into *length (when given) and, when a
 * handle is given, the text with a terminating zero into it (resized to the
 * length + 2). 0 when a handle was given, else -1. */
TESSEL_API t_max_err clipboard_getpatcherdata(t_atom_long *length, t_handle h);
/* A bitmap from the system clipboard as a toolkit image: the toolkit gives
 * no access to clipboard images, so always -1. */
TESSEL_API t_max_err clipboard_getimage(t_handle h);

TESSEL_END_DECLS

#endif
