/* Commands, menus and the menu bar of the interface description file.
 * A command knows which message goes to which receiver; menus show
 * command items through native menus whose item ids come back as commands.
 * Everything here lives on the main thread and for the whole run. */
#ifndef TESSEL_APP_JMENU_H
#define TESSEL_APP_JMENU_H

#include "tessel/kernel/types.h"
#include "tessel/runtime/database.h"
#include "tessel/runtime/sysmenu.h"

TESSEL_BEGIN_DECLS

/* Shortcut kinds and modifier bits. */
enum { JSHORTCUT_NONE = 0, JSHORTCUT_CHAR = 1, JSHORTCUT_FKEY = 2 };
enum { JSHORTCUT_SHIFT = 1, JSHORTCUT_ALT = 2, JSHORTCUT_CTRL = 4 };
/* The key code of the Delete key and of every function key. */
enum { JSHORTCUT_DELETE = 9, JSHORTCUT_FUNCTION = 16 };

typedef struct _jshortcut {
    int32_t key;
    int16_t kind;
    int16_t fkey;
    int16_t modifiers;
    int16_t spare;
} t_jshortcut;

/* Command flags. */
enum {
    JCOMMAND_TOGGLE = 1,
    JCOMMAND_NOOPTIONSDIRTY = 2,
    JCOMMAND_ENUMSUBMENU = 8,
    JCOMMAND_CHECKED = 16,
};

typedef struct _jcommand {
    t_object ob;
    void *obex;
    t_symbol *message;
    t_symbol *label;
    t_symbol *target;
    t_symbol *invmsg;
    t_symbol *invlabel;
    t_symbol *enummsg;
    t_symbol *enumtarget;
    t_symbol *icon;
    t_symbol *downicon;
    t_symbol *downcaption;
    t_symbol *caption;
    t_symbol *extraarg;
    t_symbol *cluename;
    t_symbol *color;
    int32_t flags;
    t_jshortcut shortcut;
    int32_t state;
    int32_t navkey;
    int32_t id;
    t_linklist *menus;
    t_linklist *enummenus;
    t_linklist *pathwatchers;
} t_jcommand;

typedef struct _jcommandgroup {
    t_object ob;
    t_symbol *id;
    long count;
    t_symbol **commands;
} t_jcommandgroup;

/* Item kinds; the item's dynamic bits: 1 made by an enumeration, 2 shown
 * as a section header in popups. */
enum { JMENUITEM_COMMAND = 1, JMENUITEM_SUBMENU = 2, JMENUITEM_SEPARATOR = 3 };
enum { JMENUITEM_DYNAMIC = 1, JMENUITEM_HEADER = 2 };
/* Menu flags. */
enum { JMENU_ENUMERATED = 1, JMENU_FOLDER = 2, JMENU_TOOLBAR = 4, JMENU_NOPOPUP = 8 };

struct _jmenu;

typedef struct _jmenuitem {
    t_object ob;
    int32_t kind;
    struct _jmenu *menu;
    struct _jmenu *submenu;
    t_jcommand *command;
    int32_t id;
    int32_t enabled;
    t_jshortcut shortcut;
    int16_t position;
    int16_t relabelled;
    int32_t dynamic;
    int64_t data;
} t_jmenuitem;

typedef struct _jmenu {
    t_object ob;
    t_symbol *name;
    t_symbol *label;
    t_symbol *enabler;
    t_symbol *icon;
    t_symbol *downicon;
    t_symbol *downcaption;
    t_symbol *caption;
    t_symbol *defaultcommand;
    int32_t navkey;
    t_linklist *items;
    int32_t flags;
    t_sysmenu *native;
} t_jmenu;

/* The file record a folder enumeration keeps for each of its items. */
typedef struct _jenum {
    t_object ob;
    t_symbol *name;
    t_pathid path;
    t_fourcc type;
    int64_t extra;
} t_jenum;

/* A folder watcher that rebuilds a command's enumerations. */
typedef struct _jmenu_pathwatcher {
    t_object ob;
    t_jcommand *command;
    t_pathid path;
    int32_t value;
    t_object *watcher;
} t_jmenu_pathwatcher;

typedef struct _jmenubar {
    t_object ob;
    t_symbol *name;
    t_linklist *menus;
} t_jmenubar;

/* Loading. */
TESSEL_API void jmenu_interface_load(void);
TESSEL_API void jmenu_init(void);
/* 0 on success; -1 for a missing or unreadable file, a file of another
 * type than JSON or text, or one without an "interface" dictionary. */
TESSEL_API long jmenu_interface_fromfile(const char *name, t_pathid path);
/* The list of a dictionary key with its variants: key_runtime (an array),
 * key_runtime_windows, key, key_windows; the first present one wins.
 * Strings become symbols. 0 and the atoms (the caller frees them), or -1. */
TESSEL_API long jmenu_getlist(t_dictionary *d, const char *key, long *argc, t_atom **argv);

/* Commands. */
TESSEL_API t_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                                    t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                                    long flags, long navkey, t_symbol *icon, t_symbol *downicon,
                                    t_symbol *caption, t_symbol *downcaption, t_symbol *cluename,
                                    t_symbol *color, long attrcount, t_atom *attrs);
TESSEL_API t_jcommand *jcommand_fromdictionary(t_dictionary *d);
TESSEL_API t_jcommand *jcommand_lookup(t_symbol *name);
TESSEL_API t_jcommand *jcommand_lookup_byid(long id);
TESSEL_API long jcommand_newid(t_jcommand *c);
TESSEL_API long jcommand_invoke(t_jcommand *c, t_jmenuitem *item, long id, t_object *context);
TESSEL_API long jcommand_callupdate(t_jcommand *c, t_object *context);
TESSEL_API void jcommand_parseshortcut(t_symbol *text, t_jshortcut *out);
/* The text a menu appends for a shortcut: "" or a tab and the keys. */
TESSEL_API void jcommand_shortcuttext(const t_jshortcut *s, char *text, long size);
TESSEL_API long jmenu_process(long id, t_object *context);
/* Adds the attribute {"name", "type"} to the command, valued long 0. With
 * type "index", "number" or "name", setting it moves the check mark of the
 * command's items from those matching the old value to those matching the
 * new one: by position in the menu (from 0), by the text read as a number,
 * or by the text itself. */
TESSEL_API void jcommand_addattribute(t_jcommand *command, t_dictionary *d);
/* Sets (state 1) or clears the check mark of the command's items that
 * match the value as the kind ("index", "number", "name") says. */
TESSEL_API void jcommand_checkitems(t_jcommand *command, t_symbol *kind, const t_atom *value, long state);
/* Rebuilds the accelerator table from the shortcuts of every menu item;
 * with no shortcut at all the present table stays. */
TESSEL_API void jmenu_buildaccelerators(void);
TESSEL_API long jmenu_command_getstate(t_symbol *name, long *state);
TESSEL_API long jmenu_command_setstate(t_symbol *name, long state);
TESSEL_API long jmenu_command_enable(t_symbol *name, long enabled);
TESSEL_API void jmenu_command_enableall_fortarget(t_symbol *target, long enabled);
TESSEL_API long jmenu_command_settext(t_symbol *name, const char *text);
TESSEL_API long jmenu_command_invert(t_symbol *name, long inverted);
TESSEL_API void jmenu_command_setid(t_symbol *name, long id);
/* The object a running command or an open popup works for, else null. */
TESSEL_API t_object *jmenu_menucontext(void);

/* Command groups. */
TESSEL_API t_jcommandgroup *jcommandgroup_new(t_symbol *id, long argc, t_atom *argv);
TESSEL_API t_jcommandgroup *jcommandgroup_lookup(t_symbol *id);
TESSEL_API long jcommandgroup_contains(t_symbol *group, t_symbol *name);

/* Menus. */
TESSEL_API t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon,
                              t_symbol *downicon, t_symbol *caption, t_symbol *downcaption,
                              t_symbol *defaultcommand, long navkey, long flags, long argc, t_atom *argv);
TESSEL_API t_jmenu *jmenu_fromdictionary(t_dictionary *d);
TESSEL_API t_jmenu *jmenu_lookup(t_symbol *name);
TESSEL_API void jmenu_appenditem(t_jmenu *menu, t_jmenuitem *item, const char *text);
TESSEL_API void jmenu_addseparator(t_jmenu *menu);
TESSEL_API t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command);
TESSEL_API t_jmenuitem *jmenu_addcommand(t_jmenu *menu, t_jcommand *command);
TESSEL_API long jmenu_addenum(t_jmenu *menu, t_jcommand *command, const char *text);
TESSEL_API void jmenu_removecommand(t_jmenu *menu, t_jcommand *command);
TESSEL_API void jmenu_clearenums(t_jmenu *menu, t_jcommand *command);
/* Fills items from fn(i, user, 512-byte text, out value) until it gives 0;
 * values go into the table (item id -> value) when one is given. */
typedef long (*t_jmenu_enumfn)(long index, void *user, char *text, void **value);
TESSEL_API void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *command, void *unused, t_jmenu_enumfn fn,
                                     void *user, t_hashtab *table);
/* Folder enumeration flags. */
enum {
    JMENU_PATH_SUBFOLDERS = 1, /* subfolders become submenus */
    JMENU_PATH_NOSUFFIX = 2,   /* the registered suffix leaves the item text */
    JMENU_PATH_ELLIPSIS = 4,   /* "..." follows each item text */
    JMENU_PATH_KEEPITEMS = 8,  /* the command's items stay; new ones follow */
};
/* Non-zero skips the entry. */
typedef long (*t_jmenu_filterfn)(t_fourcc type, const char *name, t_pathid path);
/* Fills items from the files of a folder, sorted, skipping names that begin
 * with "."; the type flags (typelist_make) restrict the file types. With a
 * table, each item's file record (t_jenum) is stored under its id. */
TESSEL_API void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, t_pathid path, long flags,
                                     t_jmenu_filterfn filter, long typeflags, t_hashtab *table, const char *tag);
/* 0 and the file record of an enumerated item (name holds MAX_PATH_CHARS
 * bytes), or -1 when the table has none for the id. */
/* The same walk where the object database lists each folder's files (the
 * filter gives it a condition); only subfolders come from the disk. */
TESSEL_API void jmenu_enumerate_path_database(t_jmenu *menu, t_jcommand *command, t_pathid path, long flags,
                                              t_tesseldb_filterproc filter, long typeflags, t_hashtab *table,
                                              const char *tag);
TESSEL_API long jmenu_enumerate_getfile(t_hashtab *table, long id, t_fourcc *type, char *name, t_pathid *path,
                                        int64_t *extra);
TESSEL_API t_jenum *jenum_findbyname(t_hashtab *table, t_symbol *name);
/* Rebuilds the command's enumerations whenever the folder changes; callers
 * test jmenu_command_watchespath first so a folder is watched once. */
TESSEL_API void jmenu_command_watchpath(t_jcommand *command, t_pathid path);
TESSEL_API long jmenu_command_watchespath(t_jcommand *command, t_pathid path);
TESSEL_API void jmenu_command_invalidate(t_symbol *name, t_jmenu *menu, t_object *context);
/* Rebuilds every enumerating command that has items in the menu. */
TESSEL_API void jmenu_refreshenums(t_jmenu *menu, t_object *context);
TESSEL_API void jmenu_update(t_jmenu *menu, t_object *context);
TESSEL_API t_jmenuitem *jmenuitem_lookup_byid(long id);
TESSEL_API t_jmenuitem *jmenu_finditem(t_jmenu *menu, long id);
TESSEL_API void jmenu_checkitem(t_jmenu *menu, long id, long state);
TESSEL_API void jmenu_enableitem(t_jmenu *menu, long id, long enabled);

/* Shows the menu at (x, y) and runs the chosen command for the context. */
TESSEL_API void jmenu_popup(t_jmenu *menu, t_object *context, long x, long y, t_symbol *command);
/* Shows the names as a popup over the owner's window ("-" a separator, a
 * name beginning with "(" greyed): the chosen index, or -1. */
TESSEL_API long jmenu_proxy_popup(long count, t_symbol **names, t_object *owner, long x, long y);

/* Shows the command's clue (its clue name's, else its message's entry of
 * the "commands" clues) in the clue window; null or no entry clears it. */
TESSEL_API void jmenu_showclue(t_jcommand *command);

/* The menu bar. */
TESSEL_API t_jmenubar *jmenubar_fromdictionary(t_dictionary *d);

TESSEL_END_DECLS

#endif
