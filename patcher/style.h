// The style system inside: the style record and its class, the tables that
// hold styles (each patcher's local table, the library, factory and
// vestibule tables), the inheritance table of every styled object, the
// lookup that walks box, style, parent styles, patcher and default style,
// and what the class declarations and the patcher need of them. The
// editing layer builds the style files, the menu and the operations of the
// format palette on these.
//
// Writers run on the main thread. Every change to what a lookup reads (a
// table, a style's values, an inherited mark, an object's fill or style
// name) happens under the style value lock (graphics/style_value_lock.h)
// and moves the style generation, which forgets the answers lookups keep.
#pragma once

#include <cstdint>
#include <vector>

#include "tessel/kernel/types.h"
#include "tessel/patcher/styles.h"

struct _style {
    t_object ob;
    void *obex;
    int32_t multi;          // 0: one value per attribute under "default"; else per box class
    t_symbol *name;
    t_symbol *parentstyle;  // the empty symbol when none
    t_object *patcher;      // not owned; set only for a style made from objects
    t_dictionary *values;   // owned: attribute name -> (class key -> value)
    char dirty;             // a library style still to be written to its file
};

namespace tessel::patcher {

// --- the style generation ---

// Moves with every change a lookup could see; an answer kept under an older
// value is not used. Read with acquire, moved with release while the style
// value lock is held.
uint64_t styleGeneration();
void styleChanged();
// What a walk from a patcher on can see: it moves with every change but
// those to a box's own inheritance table (its marks, its fills, the table
// made or set up), which a chain from a patcher on never passes through.
// A load marks each box's saved values its own, one box after another.
uint64_t styleChainGeneration();
// A change to the object's own inheritance table: styleChanged, but for a
// box, whose change moves only the style generation.
void ownStyleStateChanged(t_object *x);

// --- the style class (style.cpp) ---

void style_initsymbols();
// Declares and registers "style" and "inheritab", makes the tables empty
// and the default style. The first steps of the style system's set-up.
void style_declareclasses();
t_class *style_class();
bool isStyle(const void *x);
t_style *style_new(t_symbol *name);
void style_makedefault();
// The default style "global", and the starting content of a new fill
// dictionary (a new dictionary the caller owns).
t_style *style_default();
t_dictionary *style_defaultfilldictionary();
void style_setvalue(t_style *s, t_symbol *attr, t_symbol *classkey, t_atom_long ac, t_atom *av);
// The value of an attribute of the style for the box class C; X is the
// object being read (null for none). 0, or -1 when the style has none.
t_max_err style_getvalue(t_style *s, t_symbol *key, t_symbol *attrname, t_symbol *classname, t_atom_long *ac,
                         t_atom **av, t_object *x);
void style_copyvalues(t_style *from, t_style *to);
// 0 when copied, 1 when from has no value.
long style_copyattr(t_style *from, t_style *to, t_symbol *attr, t_symbol *classname);
t_style *style_fromdictionary(t_dictionary *d);
void style_appendtodictionary(t_style *s, t_dictionary *d);
// Whether the style defines the attribute (its inherited mark is clear).
bool style_defines(t_style *s, t_symbol *attr);
// The "dumpstyle" text, to the debugger output.
void style_dump(t_style *s);

// --- the tables (style_table.cpp) ---

t_hashtab *style_librarytable();
t_hashtab *style_factorytable();
t_hashtab *style_vestibuletable();
t_object *style_contextpatcher(t_object *context);
t_symbol *style_tablekey(t_object *context, t_symbol *name);
t_style *style_findbyname(t_object *context, t_symbol *name);
// Sorted names of the context patcher's local styles, or of the library
// styles without a patcher.
std::vector<t_symbol *> style_getstylenames(t_object *context);
void style_storeintable(t_object *patcher, t_symbol *name, t_style *s);
// Stores into a global table (library, factory, vestibule) under the name.
void style_storeinglobal(t_hashtab *table, t_symbol *name, t_style *s);
void style_addtotable(t_object *patcher, t_dictionary *d, long *renamed);
long style_isfactorystyle(t_symbol *name);
long style_isbasedon(t_object *context, t_symbol *name, t_symbol *ancestor);
long style_equals(t_style *a, t_style *b);
long style_colorsequal(const t_atom *a, const t_atom *b);
t_symbol *style_uniquecopyname(t_object *context, t_symbol *name);
t_symbol *style_makeuniquename(t_object *context, long multi);
void style_renameintable(t_style *s, t_object *patcher, t_symbol *oldname, t_symbol *newname);
void style_recordrename(t_object *patcher, t_symbol *oldname, t_symbol *newname);
// The name an old style name was given in the patcher's rename map, or null.
t_symbol *style_renamedname(t_object *patcher, t_symbol *oldname);
// Removes the patcher's map from the rename table.
void style_forgetrenames(t_object *patcher);
// Frees the patcher's local table with its styles (the patcher's end).
void style_freelocaltable(t_object *patcher);
// Sorted keys of a global table.
std::vector<t_symbol *> style_sortedkeys(t_hashtab *table);

// --- inherited marks (style_inheritance.cpp) ---

// An attribute-attribute of an attribute object ("stylemap", "fill",
// "get", ...), its answer kept while the attributes stay as they are.
bool style_attrmeta(t_object *attr, t_symbol *name, t_atom *out);

void inheritab_declareclass();
void object_attr_setinherited_nonotify(t_object *x, t_symbol *name, t_atom_long inherited, t_atom_long notify);
uint32_t object_attr_getinheritflags(t_object *x, t_symbol *name);
void object_style_setup(t_object *x);
long object_attr_isstyleable(t_object *x, t_symbol *name);
// Whether the attribute object reads through the style getter: the cheap
// question to ask before an object's inherited mark.
bool style_attrisstyleable(t_object *attr);
long object_attr_matchesstyle(t_object *x, t_symbol *name);
long object_style_hasoverrides(t_object *x);
long object_style_allinherited(t_object *x);
// The names of the object's inheritance table (unsorted), and whether it
// has one.
bool style_inheritednames(t_object *x, std::vector<t_symbol *> *names);
// The object's own fill dictionary for a fill attribute, or null; read
// under the style value lock.
t_dictionary *style_ownfill(t_object *x, t_symbol *name);
// Replaces the object's own fill (the table frees the one it held).
void style_setownfill(t_object *x, t_symbol *name, t_dictionary *fill);

// --- the lookup (style_lookup.cpp) ---

t_max_err style_attr_get(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av);
struct KeptStyleLink;
// style_attr_get, the link found again only when the one KEPT holds is of
// another question or generation (main thread; elsewhere as style_attr_get).
t_max_err style_attr_get_kept(t_object *x, t_object *attr, KeptStyleLink *kept, t_atom_long *ac, t_atom **av);
// The one atom a style gives for attr of x, as style_attr_get_kept answers it
// from KEPT, when KEPT still answers that question (main thread, the same
// object, attribute and generation) with a style's plain value: read
// without the lookup's lock or a copy into a getter's output. False to ask
// style_attr_get_kept.
bool style_keptplainvalue(const KeptStyleLink &kept, t_object *x, t_object *attr, t_atom *out);
t_max_err style_attr_set(t_object *x, t_object *attr, t_atom_long ac, t_atom *av);
long style_providesvalue(t_object *link, t_object *x, t_symbol *key);
t_max_err object_style_getfillvalue(t_object *x, t_symbol *key, t_atom_long *ac, t_atom **av);
t_max_err object_style_setvalue(t_object *x, t_object *attr, t_atom_long ac, t_atom *av);
long object_attr_valuediffers(t_object *x, t_symbol *name, t_atom_long ac, t_atom *av);
t_max_err object_attr_callsetter(t_object *x, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err object_attr_callgetter(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av);
void object_style_setfillvalue(t_object *x, t_symbol *name, t_atom_long ac, t_atom *av);
t_max_err object_style_get(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err object_style_set(t_object *x, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err object_style_getparentstyle(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av);
void object_style_reinherit(t_object *x);
// The object's style name (its obex "style"), or null.
t_symbol *object_style_name(t_object *x);
void style_setfromdictionary(t_object *x, t_dictionary *d);
// A value a constructor stored straight into the object's record while it
// read its dictionary becomes the object's own, unless it equals what the
// style chain gives.
void style_adoptsavedvalue(t_object *x, t_symbol *name);
// The chain links as methods of each kind of styled class.
void style_addchainmethods(t_class *c, bool patcher);

// --- class declarations (style_class_attributes.cpp) ---

t_max_err class_attr_saveaccessor(t_class *c, const char *attrname, t_symbol *which);
long style_objects_allinherit(long count, t_object **objects);
void jpatcher_style_applyrename(t_object *patcher, t_symbol *oldname, t_symbol *newname);
void jpatcher_style_redrawusers(t_object *patcher, t_symbol *name);
void jpatcher_style_repointbox(t_object *patcher, t_object *box);
void jbox_invalidateall(t_object *box);

// --- fills (fill_attributes.cpp) ---

void jgraphics_fill_unflattenfromdictionary(t_object *x, t_dictionary *d);

} // namespace tessel::patcher
