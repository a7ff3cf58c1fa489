// Inside view of the attribute inspector: the box "inspector" that owns a
// data view of attribute rows and is its client, and its rows
// ("attreditor" in "nobox"), one per attribute name the inspected objects
// share. The box's editing, views and window controller live in files of
// their own and meet here. Main thread only.
#pragma once

#include <map>
#include <string_view>

#include "tessel/box/jbox.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/types.h"

struct t_objectlist;
struct t_inspector;

// One row: one attribute name edited on a list of objects at once.
struct t_attreditor {
    t_object ob;
    t_object *attr;          // the attribute object on the first object, taken at creation
    t_inspector *inspector;  // not owned
    t_objectlist *objects;   // the inspectees or the inner objects; not owned
    t_symbol *name;          // also the row's key
    t_symbol *dragrole;
    t_atom_long revertcount; // the value "revert" restores; owned
    t_atom *revert;
    t_symbol *filestyle;     // the style of a file cell
    char hasclassdefault;
    char shown;              // passed the view and the search, stands in a section
    char objectattr;         // made from the inner objects of the boxes
    char boxattr;            // every object marks it "jboxattr"
    char basic;
};

namespace tessel::inspector {

struct ByName {
    bool operator()(const t_symbol *a, const t_symbol *b) const { return std::string_view(a->s_name) < b->s_name; }
};
using RowTable = std::map<t_symbol *, t_attreditor *, ByName>;

// One attribute category of the rows.
struct InspectorCategory {
    t_jdataview_section *section = nullptr;
    bool used = false;
    int32_t popupitem = 0;
};
using CategoryTable = std::map<t_symbol *, InspectorCategory, ByName>;

// The views of the tab bar.
enum InspectorView : t_atom_long {
    kViewBasic = 0,
    kViewCommon = 1,
    kViewRecent = 2,
    kViewAll = 3,
    kViewCategory = 4,
};

// A filter of the common view. It takes the row as an object, since an
// inspected object may give its own and knows rows only by their messages
// ("getname", "getfirstobject").
using CommonTabFilter = bool (*)(t_object *row);

} // namespace tessel::inspector

struct t_inspector {
    t_jbox box;
    t_jrgba brgba, frgba;      // even rows, odd rows
    t_jrgba selectedrowcolor;  // "inspector_selectedrow", zero when undefined
    t_jdataview *dv;           // owned
    t_objectlist *inspectees;  // owned
    t_objectlist *inner;       // the boxes' inner objects when they differ; owned
    tessel::inspector::RowTable *rows; // owns the rows
    double name_width, name_minwidth, name_maxwidth;
    double attrname_width, attrname_minwidth, attrname_maxwidth;
    double value_width, value_minwidth, value_maxwidth;
    double rowheight;
    char autosize, boxtarget, attrvisible, cluelookupattr, showsaveable;
    t_atom_long untitled;      // number of the next "untitled_attr_%ld"
    t_symbol *clueclass;
    char objtype, modal;
    t_atom_long top_inset, bottom_inset;
    char savelasttab;
    char changeinprogress;     // between begin and end change
    t_object *controller;      // not owned
    t_object *singleinspector; // not owned
    t_symbol *selectedcategory;
    tessel::inspector::CategoryTable *categories; // owned
    t_symbol *searchtext;
    t_atom_long popuptime;
    t_atom_long view;          // the view applied last
    t_jdataview_sortinfo sortinfo;
};

namespace tessel::inspector {

// Registers "objectlist", "inspector", "attreditor", "inspectorcontroller",
// "singleinspector" and "symobj", and defines the preferences; once.
void inspector_initclass();
void inspectorClassesInit(); // the same, under the name the start-up uses

t_inspector *inspectorOf(t_object *boxOrObject);

// ---- rows (attreditor.cpp) ----
void attreditor_initclass();
t_attreditor *attreditor_new(t_inspector *inspector, t_objectlist *objects, t_symbol *name, bool shown,
                             bool objectattr);
t_object *attreditor_firstobject(t_attreditor *row);
t_symbol *attreditor_getcategory(t_attreditor *row);
// Out kind, options and symbol of the value cell.
void inspector_getrowcomponent(t_inspector *x, t_attreditor *row, t_atom_long *kind, t_atom_long *options,
                               t_symbol **option);
// The message box that sets the row's attribute, made in the target's
// patcher (and connected to a target box) as one undoable creation.
void attreditor_dropaction(t_attreditor *row, t_object *target, t_object *view);

// ---- the box (inspector_box.cpp) ----
void inspector_box_initclass();
t_attreditor *inspector_rowfor(t_inspector *x, t_symbol *name);
t_attreditor *inspector_getselectedrow(t_inspector *x);
// Adds a shown row for the name to the first section.
t_attreditor *inspector_addrow(t_inspector *x, t_objectlist *objects, t_symbol *name, bool objectattr);
void inspector_deleterow(t_inspector *x, t_attreditor *row);
void inspector_redrawvalue(t_inspector *x, t_attreditor *row);
// Points the font panel (made on first use) at the inspectees and the view
// the controller names for them.
void inspector_updatefontpanel(t_inspector *x);

// ---- editing (attribute_editing.cpp) ----
void inspector_beginchange(t_inspector *x, t_attreditor *row);
void inspector_setvalue(t_inspector *x, t_attreditor *row, t_atom_long count, t_atom *atoms);
void inspector_endchange(t_inspector *x, t_attreditor *row);
void inspector_rename(t_inspector *x, t_attreditor *row, t_atom_long count, t_atom *atoms);
void inspector_revert(t_inspector *x, t_attreditor *row);
void inspector_setdefault(t_inspector *x, t_attreditor *row);
void inspector_setnameddefault(t_inspector *x, t_attreditor *row);
void inspector_setfrozenvalue(t_inspector *x, t_attreditor *row);
void objectlist_attr_setfrozen(t_objectlist *objects, t_symbol *name, bool on);
t_attreditor *inspector_addinstanceattr(t_inspector *x);
void inspector_removeinstanceattr(t_inspector *x, t_attreditor *row);
void inspector_copyattr(t_inspector *x);
void inspector_pasteattr(t_inspector *x);
// What a paste would take from the clipboard: its attribute dictionary,
// its text, or nothing.
enum class ClipboardHolds { nothing, text, attributes };
ClipboardHolds inspector_clipboardholds();
// The revert values differ from the current value.
bool attreditor_revertdiffers(t_attreditor *row);

// ---- views (inspector_views.cpp) ----
// "symobj": how a symbol is kept in an object's extension table.
void symobj_initclass();
void inspector_selectview(t_inspector *x, t_atom_long view);
void inspector_selectcategory(t_inspector *x, t_symbol *category);
void inspector_buildcategories(t_inspector *x);
void inspector_markbasic(t_inspector *x);
bool inspector_matchsearch(t_inspector *x, t_attreditor *row);
void inspector_remembertab(t_objectlist *inspectees, t_symbol *tab);
// The tab remembered for one object, or for the common class; null.
t_symbol *inspector_rememberedtab(t_objectlist *inspectees);
void inspector_setsearch(t_inspector *x, t_symbol *text);
t_symbol *inspector_tabname(t_atom_long view); // Basic, Layout, Recent, the All tab
t_symbol *inspector_alltabname();
// The image of an SVG icon found on the search paths, cached; null.
t_jsurface *inspector_getsvgicon(const char *filename);
void inspector_categorypopup(t_inspector *x, t_object *tabbox, t_symbol *tab, double xoffset);

} // namespace tessel::inspector
