/* Data views: the model behind every list and table window. A data view
 * (nobox class "jdataview") holds columns ("jcolumn"), sections and opaque
 * row ids chosen by its client; it holds no cell contents, which it asks of
 * the client object by named messages (getcelltext, getcellvalue, ...).
 * Every patcher view that shows a data view gets its own table component,
 * and every change of the model is broadcast to all of them.
 *
 * Rows and columns may be added and removed on any thread; the views hear
 * of every change on the main thread. Everything else is main thread. */
#ifndef TESSEL_DATAVIEW_JDATAVIEW_H
#define TESSEL_DATAVIEW_JDATAVIEW_H

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jdataview t_jdataview;
typedef struct _jcolumn t_jcolumn;
typedef struct _jdataview_section t_jdataview_section;

/* A row id: any pointer-sized value but null, chosen by the client
 * (usually the address of its own record of the row). */
typedef void *t_rowref;

/* The argument of the cell notifications: the row's position within its
 * section (-1 for every row), the column id (-1 for every column), the
 * section, and the enabled state for "rowenabled" and "cellenabled". */
typedef struct _jdataview_cell {
    int32_t row;
    int32_t column;
    t_jdataview_section *section;
    int32_t flag;
} t_jdataview_cell;

/* What the client's "sortdata" receives: the sort in progress. */
typedef struct _jdataview_sortinfo {
    t_jcolumn *column;
    char direction; /* non-zero: ascending */
    t_object *client;
    t_jdataview *dataview;
} t_jdataview_sortinfo;

/* Creation, views and client. A new data view has one section "default"
 * without a header, no rows and no columns. */
TESSEL_API t_jdataview *jdataview_new(void);
TESSEL_API void jdataview_setclient(t_jdataview *dv, t_object *client);
TESSEL_API t_object *jdataview_getclient(t_jdataview *dv);
/* Builds the table component of one patcher view and hands it to the box
 * ("setcontainedcomponent"); the view owns it. */
TESSEL_API void jdataview_patchervis(t_jdataview *dv, t_object *box, t_object *patcherview);
/* Detaches the component of that view and forgets it; the box frees it. */
TESSEL_API void jdataview_patcherinvis(t_jdataview *dv, t_object *patcherview);
/* The component shown in that patcher view, or null. */
TESSEL_API void *jdataview_getcomponent(t_jdataview *dv, t_object *patcherview);
/* Any notification to every view (the argument is passed unchanged). */
TESSEL_API void jdataview_notifycomponents(t_jdataview *dv, t_symbol *selector, void *arg);

/* Columns. Ids come from one process-wide counter from 1 and are never
 * reused. A column lives until its data view is freed; a deleted column is
 * taken out of the view but kept until then. */
TESSEL_API t_jcolumn *jdataview_addcolumn(t_jdataview *dv, t_symbol *name, t_symbol *before);
TESSEL_API t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *dv, t_symbol *name, t_symbol *before);
TESSEL_API void jdataview_deletecolumn(t_jdataview *dv, t_jcolumn *column);
TESSEL_API t_jcolumn *jdataview_getnamedcolumn(t_jdataview *dv, t_symbol *name);
/* The column at that header position of the first view, else the index-th
 * in creation order; null past the end. */
TESSEL_API t_jcolumn *jdataview_getnthcolumn(t_jdataview *dv, t_atom_long index);
TESSEL_API t_atom_long jdataview_getnumcolumns(t_jdataview *dv);
TESSEL_API t_jcolumn *jdataview_id2column(t_jdataview *dv, t_atom_long id);
/* The name of the column with that id, or null. */
TESSEL_API t_symbol *jdataview_id2columnname(t_jdataview *dv, t_atom_long id);
/* The id of the named column, -1 when there is none. */
TESSEL_API t_atom_long jdataview_columnname2id(t_jdataview *dv, t_symbol *name);
/* The first view's sort column id, 0 without a view. */
TESSEL_API t_atom_long jdataview_getsortcolumnid(t_jdataview *dv);
/* Marks the column ascending and sorts the views by it; without a view
 * yet, the next view made picks it up. */
TESSEL_API void jdataview_setsortcolumn(t_jdataview *dv, t_symbol *name);
/* A new dictionary (in *out) of the first view's column widths, 0 for a
 * hidden column; empty without a view. */
TESSEL_API void jdataview_savecolumnwidths(t_jdataview *dv, t_dictionary **out);
/* For each key naming a column: 0 hides it, any other width shows it. */
TESSEL_API void jdataview_restorecolumnwidths(t_jdataview *dv, t_dictionary *d);

TESSEL_API t_symbol *jcolumn_getname(t_jcolumn *c);
TESSEL_API t_atom_long jcolumn_getid(t_jcolumn *c);
TESSEL_API t_atom_long jcolumn_getvisible(t_jcolumn *c);
/* These notify the views, unless the value is unchanged. */
TESSEL_API void jcolumn_setlabel(t_jcolumn *c, t_symbol *label);
TESSEL_API void jcolumn_setwidth(t_jcolumn *c, t_atom_long width);
TESSEL_API void jcolumn_setmaxwidth(t_jcolumn *c, t_atom_long width);
TESSEL_API void jcolumn_setminwidth(t_jcolumn *c, t_atom_long width);
TESSEL_API void jcolumn_sethideable(t_jcolumn *c, t_atom_long flag);
TESSEL_API void jcolumn_setvisible(t_jcolumn *c, t_atom_long flag);
TESSEL_API void jcolumn_setsortable(t_jcolumn *c, t_atom_long flag);
TESSEL_API void jcolumn_setdraggable(t_jcolumn *c, t_atom_long flag);
TESSEL_API t_atom_long jcolumn_getwidth(t_jcolumn *c);
TESSEL_API t_symbol *jcolumn_getlabel(t_jcolumn *c);
/* These only store. */
TESSEL_API t_atom_long jcolumn_setnumeric(t_jcolumn *c, t_atom_long flag);
/* Sets the value message; the column is a check box column (and numeric)
 * exactly when the message is not null. Returns that flag. */
TESSEL_API t_atom_long jcolumn_setcheckbox(t_jcolumn *c, t_symbol *valuemsg);
TESSEL_API void jcolumn_setinitiallysorted(t_jcolumn *c, t_atom_long sorted);
TESSEL_API void jcolumn_setoverridesort(t_jcolumn *c, t_atom_long flag);
TESSEL_API void jcolumn_setreference(t_jcolumn *c, void *reference);
TESSEL_API void *jcolumn_getreference(t_jcolumn *c);
TESSEL_API void jcolumn_setindentspacing(t_jcolumn *c, double pixels);
TESSEL_API void jcolumn_setcustomsort(t_jcolumn *c, t_symbol *msg);
TESSEL_API void jcolumn_setcustompaint(t_jcolumn *c, t_symbol *msg);
TESSEL_API void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *valuemsg, t_symbol *beginmsg, t_symbol *endmsg);
TESSEL_API void jcolumn_setrowcomponentmsg(t_jcolumn *c, t_symbol *msg);
TESSEL_API void jcolumn_setcellcluemsg(t_jcolumn *c, t_symbol *msg);
TESSEL_API void jcolumn_setcelltextcolormsg(t_jcolumn *c, t_symbol *msg);
TESSEL_API void jcolumn_setcelltextstylemsg(t_jcolumn *c, t_symbol *msg);
/* The messages the clients of other systems write into the column. */
TESSEL_API void jcolumn_setcellmenumsg(t_jcolumn *c, t_symbol *menumsg, t_symbol *choicemsg);
TESSEL_API void jcolumn_setcellhovermsgs(t_jcolumn *c, t_symbol *entermsg, t_symbol *exitmsg, t_symbol *movedmsg);
TESSEL_API void jcolumn_setcasesensitivesort(t_jcolumn *c, t_atom_long flag);
TESSEL_API void jcolumn_setinfobutton(t_jcolumn *c, t_atom_long flag);
TESSEL_API void jcolumn_setcontentautosize(t_jcolumn *c, t_atom_long flag);
/* Tells the views the selector with the column, after the client changed
 * the column's fields itself. */
TESSEL_API void jcolumn_update(t_jcolumn *c, t_symbol *selector);

/* Rows of the first section. Each change tells the views
 * "numrowschanged" once. */
TESSEL_API void jdataview_addrow(t_jdataview *dv, t_rowref id);
TESSEL_API void jdataview_addrows(t_jdataview *dv, t_atom_long count, t_rowref *ids);
TESSEL_API void jdataview_deleterow(t_jdataview *dv, t_rowref id);
TESSEL_API void jdataview_deleterows(t_jdataview *dv, t_atom_long count, t_rowref *ids);
/* Empties every section and frees all but the first. */
TESSEL_API void jdataview_clear(t_jdataview *dv);
TESSEL_API t_atom_long jdataview_getnumrows(t_jdataview *dv);
/* The row's position within its section, and the section; a row no
 * section holds gives 0 and the first section. */
TESSEL_API t_atom_long jdataview_row2id(t_jdataview *dv, t_rowref id, t_jdataview_section **section);
TESSEL_API void jdataview_showrow(t_jdataview *dv, t_rowref id);
/* A new null-terminated block of every row id, section by section, each
 * in the first view's order; null without a view. The caller frees it. */
TESSEL_API t_rowref *jdataview_getallrows(t_jdataview *dv);

/* Sections: the first, "default", is never removed. */
TESSEL_API t_jdataview_section *jdataview_section_new(t_jdataview *dv, t_symbol *name, t_jsurface *icon,
                                                      t_atom_long headervisible);
TESSEL_API void jdataview_section_addrow(t_jdataview *dv, t_jdataview_section *s, t_rowref id);
TESSEL_API void jdataview_section_addrows(t_jdataview *dv, t_jdataview_section *s, t_atom_long count,
                                          t_rowref *ids);
TESSEL_API void jdataview_section_deleterow(t_jdataview *dv, t_jdataview_section *s, t_rowref id);
TESSEL_API void jdataview_section_deleterows(t_jdataview *dv, t_jdataview_section *s, t_atom_long count,
                                             t_rowref *ids);
TESSEL_API t_atom_long jdataview_getnumsections(t_jdataview *dv);
TESSEL_API t_jdataview_section *jdataview_getnthsection(t_jdataview *dv, t_atom_long index);
TESSEL_API t_symbol *jdataview_section_getname(t_jdataview_section *s);
TESSEL_API t_jsurface *jdataview_section_geticon(t_jdataview_section *s);
TESSEL_API t_atom_long jdataview_section_isopen(t_jdataview_section *s);
TESSEL_API t_atom_long jdataview_section_isheadervisible(t_jdataview_section *s);
TESSEL_API t_atom_long jdataview_section_getnumrows(t_jdataview_section *s);
/* Null outside 0 .. count - 1. */
TESSEL_API t_rowref jdataview_section_getnthrow(t_jdataview_section *s, t_atom_long index);
/* Tells the views only when the state changes. */
TESSEL_API void jdataview_section_setopen(t_jdataview *dv, t_jdataview_section *s, t_atom_long open);
/* The open flags of all sections as a new block of one byte per section
 * (the caller frees it), and setting them back: a 0 byte closes, any other
 * opens, and sections past the end of the block close. */
TESSEL_API char *jdataview_getsectionopenness(t_jdataview *dv, t_atom_long *count);
TESSEL_API void jdataview_setsectionopenness(t_jdataview *dv, const char *flags, t_atom_long count);
/* Every view scrolls the section (null: the first) to its top. */
TESSEL_API void jdataview_scrolltosection(t_jdataview *dv, t_jdataview_section *s);
TESSEL_API void jdataview_scrolltofirstsection(t_jdataview *dv);

/* Selection, scrolling and editing. */
TESSEL_API void jdataview_selectcell(t_jdataview *dv, t_symbol *column, t_rowref id);
TESSEL_API void jdataview_selectcellinview(t_jdataview *dv, t_object *patcherview, t_symbol *column, t_rowref id);
TESSEL_API void jdataview_forcecellvisible(t_jdataview *dv, t_symbol *column, t_rowref id);
/* 300 ms later, on the data view's scheduler, the views start editing the
 * cell. */
TESSEL_API void jdataview_editcell(t_jdataview *dv, t_symbol *column, t_rowref id);
/* The selected row ids of the first view (or of one view) as a new
 * null-terminated block the caller frees; null without a view. */
TESSEL_API t_rowref *jdataview_getselected(t_jdataview *dv);
TESSEL_API t_atom_long jdataview_getnumselected(t_jdataview *dv);
TESSEL_API t_rowref *jdataview_getselectedinview(t_jdataview *dv, t_object *patcherview);
TESSEL_API t_atom_long jdataview_getnumselectedinview(t_jdataview *dv, t_object *patcherview);
TESSEL_API void jdataview_selectallinview(t_jdataview *dv, t_object *patcherview);
TESSEL_API void jdataview_endmodalstateinview(t_jdataview *dv, t_object *patcherview);
/* Deletes the selected rows of that view (null: the first), then clears
 * the first view's selection. */
TESSEL_API void jdataview_deleteselectedrows(t_jdataview *dv, t_object *patcherview);
/* The rows' cell texts, one line per row ("\r\n"), the non-empty texts of
 * each row joined by ": ", in a new block the caller frees (null when
 * there is no text). */
TESSEL_API char *jdataview_rowstotext(t_jdataview *dv, t_rowref *rows);
/* 0 with the first view's scroll bar ranges, -1 without one. */
TESSEL_API t_max_err jdataview_gethorizscrollvalues(t_jdataview *dv, double *min, double *max, double *start,
                                                    double *size);
TESSEL_API t_max_err jdataview_getvertscrollvalues(t_jdataview *dv, double *min, double *max, double *start,
                                                   double *size);
TESSEL_API void jdataview_sethorizscrollvalues(t_jdataview *dv, double start, double size);
TESSEL_API void jdataview_setvertscrollvalues(t_jdataview *dv, double start, double size);
TESSEL_API t_max_err jdataview_setscrollvisible(t_jdataview *dv, t_atom_long vertical, t_atom_long horizontal);
/* The text editor of the cell being edited in the first view. */
TESSEL_API void jdataview_paste(t_jdataview *dv);
TESSEL_API void jdataview_copy(t_jdataview *dv);
TESSEL_API void jdataview_cut(t_jdataview *dv);
TESSEL_API t_atom_long jdataview_hastextselection(t_jdataview *dv);

/* Display settings; each notifies the views, also when unchanged. */
TESSEL_API void jdataview_setheight(t_jdataview *dv, t_atom_long height);
TESSEL_API t_atom_long jdataview_getheight(t_jdataview *dv);
TESSEL_API void jdataview_setfontname(t_jdataview *dv, t_symbol *name);
TESSEL_API t_symbol *jdataview_getfontname(t_jdataview *dv);
TESSEL_API void jdataview_setfontsize(t_jdataview *dv, double size);
TESSEL_API double jdataview_getfontsize(t_jdataview *dv);
TESSEL_API void jdataview_setcolumnheaderheight(t_jdataview *dv, double height);
TESSEL_API void jdataview_setrowcolor1(t_jdataview *dv, t_jrgba *c);
TESSEL_API void jdataview_setrowcolor2(t_jdataview *dv, t_jrgba *c);
TESSEL_API void jdataview_setselectcolor(t_jdataview *dv, t_jrgba *c);
TESSEL_API void jdataview_setbordercolor(t_jdataview *dv, t_jrgba *c);
TESSEL_API void jdataview_setborderthickness(t_jdataview *dv, t_atom_long thickness);
TESSEL_API void jdataview_setkeyfocusable(t_jdataview *dv, t_atom_long flag);
TESSEL_API void jdataview_setcanselectmultiple(t_jdataview *dv);
/* Inset between the edge of a view and its table; tells "insetchanged". */
TESSEL_API void jdataview_setinset(t_jdataview *dv, t_atom_long pixels);
/* These only store (flags are normalised to 0 or 1 and returned). */
TESSEL_API void jdataview_setdrawgrid(t_jdataview *dv, t_atom_long flag);
TESSEL_API void jdataview_setcustomselectcolor(t_jdataview *dv, t_atom_long flag);
TESSEL_API t_atom_long jdataview_setautosizeright(t_jdataview *dv, t_atom_long flag);
TESSEL_API t_atom_long jdataview_setautosizebottom(t_jdataview *dv, t_atom_long flag);
TESSEL_API t_atom_long jdataview_setautosizerightcolumn(t_jdataview *dv, t_atom_long flag);
TESSEL_API t_atom_long jdataview_setusegradient(t_jdataview *dv, t_atom_long flag);
TESSEL_API t_atom_long jdataview_setusesystemfont(t_jdataview *dv, t_atom_long flag);
TESSEL_API t_atom_long jdataview_setusecharheightfont(t_jdataview *dv, t_atom_long flag);
TESSEL_API t_atom_long jdataview_setdragenabled(t_jdataview *dv, t_atom_long flag);
TESSEL_API void jdataview_setcolumnheadercluemsg(t_jdataview *dv, t_symbol *msg);
TESSEL_API void jdataview_setrowinset(t_jdataview *dv, t_atom_long top, t_atom_long bottom);
TESSEL_API void jdataview_setdeletekeydeletesrows(t_jdataview *dv, t_atom_long flag);
TESSEL_API void jdataview_sethorizontalgridlines(t_jdataview *dv, t_atom_long flag);
TESSEL_API void jdataview_settypeaheadcolumn(t_jdataview *dv, t_jcolumn *column);
/* The column whose cell Return edits in the selected row (null: none). */
TESSEL_API void jdataview_seteditcolumn(t_jdataview *dv, t_jcolumn *column);
TESSEL_API t_jcolumn *jdataview_geteditcolumn(t_jdataview *dv);
TESSEL_API void jdataview_setstylemenutarget(t_jdataview *dv, t_object *target);
TESSEL_API void jdataview_setsectionheaderflat(t_jdataview *dv, t_atom_long flag);
TESSEL_API void jdataview_setsectionheaderbgcolor(t_jdataview *dv, t_jrgba *c);
TESSEL_API void jdataview_setsectionheadertextcolor(t_jdataview *dv, t_jrgba *c);
TESSEL_API void jdataview_getsectionheadertextcolor(t_jdataview *dv, t_jrgba *c);
/* For a box's "containersizechange": the offered size less the box's
 * patching position in each autosized direction becomes the box's size
 * and is given back; returns 1. */
TESSEL_API t_atom_long jdataview_containersizechange(t_object *box, double width, double height, double *outwidth,
                                                     double *outheight, t_atom_long autosizeright,
                                                     t_atom_long autosizebottom);

/* Redraws. A row, cell or column redraw asked for off the main thread is
 * moved there; asking for everything any number of times redraws once. */
TESSEL_API void jdataview_redrawrow(t_jdataview *dv, t_rowref id);
TESSEL_API void jdataview_redrawcell(t_jdataview *dv, t_symbol *column, t_rowref id);
TESSEL_API void jdataview_redrawcolumn(t_jdataview *dv, t_symbol *column);
TESSEL_API void jdataview_enablerow(t_jdataview *dv, t_rowref id, t_atom_long flag);
TESSEL_API void jdataview_enablecell(t_jdataview *dv, t_symbol *column, t_rowref id, t_atom_long flag);

/* Sorting and type-ahead. jdataview_sort sorts every section by the
 * column (direction 1 ascending, 0 descending); equal texts keep their
 * order. Sorting is not reentrant. */
TESSEL_API void jdataview_sort(t_jdataview *dv, t_symbol *column, t_atom_long direction);
/* The views sort again by their current column and direction. */
TESSEL_API void jdataview_resort(t_jdataview *dv);
/* Selects and reveals the row of the type-ahead column whose text best
 * matches the typed text; an empty text forgets the list of texts. */
TESSEL_API void jdataview_typeahead(t_jdataview *dv, const char *text);

TESSEL_END_DECLS

#endif
