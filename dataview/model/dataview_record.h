// The records of the data view model, for the code inside the runtime that
// reads or writes their fields directly (the views, the cells, and clients
// such as the console and the inspector, which set the edit column and the
// section header colours themselves), and the interface through which the
// model speaks to the table component of each view.
#pragma once

#include <atomic>
#include <cstdint>

#include "dataview/model/indexmap.h"
#include "tessel/dataview/jdataview.h"

namespace tessel::dataview {

// The model's side of one view's table component: the model broadcasts
// every change to it and asks it what only a view knows (its header order,
// selection, scroll bars and cell editor). Main thread only.
class DataViewTable {
public:
    virtual ~DataViewTable() = default;
    virtual void handleNotification(t_jdataview *dv, t_symbol *selector, void *arg) = 0;
    // Builds the table for the patcher view; the toolkit component the box
    // shows.
    virtual void buildTable(t_object *patcherview, t_object *box) = 0;
    virtual void *component() = 0;
    virtual t_object *patcherView() const = 0;

    // The header: column ids in header order (hidden columns too), and the
    // sort column (0 when none).
    virtual int numHeaderColumns() const = 0;
    virtual int columnIdAtHeaderPosition(int position) const = 0;
    virtual int sortColumnId() const = 0;
    // An entry per header column named by the column's name: its width, or
    // 0 when it is hidden.
    virtual void saveColumnWidths(t_dictionary *into) const = 0;

    // Selection: a new null-terminated block of the selected rows' ids in
    // row order (null when none is selected), which the caller frees.
    virtual t_rowref *getSelectedRowIds() const = 0;
    virtual int numSelectedRows() const = 0;
    virtual void selectAllRows() = 0;
    virtual void clearSelection() = 0;
    virtual void selectRowOnly(t_jdataview_section *section, int position) = 0;

    // Scrolling.
    virtual bool scrollValues(bool horizontal, double *min, double *max, double *start, double *size) const = 0;
    virtual void setScrollValues(bool horizontal, double start, double size) = 0;
    virtual void setScrollBarsShown(bool vertical, bool horizontal) = 0;
    virtual void scrollToSection(t_jdataview_section *section) = 0;
    virtual void forceCellVisible(int columnId, t_jdataview_section *section, int position) = 0;

    // The text editor of the cell being edited.
    enum class EditorAction { paste, copy, cut };
    virtual void editorAction(EditorAction action) = 0;
    virtual bool editorHasSelection() const = 0;

    virtual void detachListeners() = 0;
    virtual void endModalState(bool flag) = 0;
    // The data view is being freed while the view still shows it: the view
    // stops asking it anything.
    virtual void forgetDataView() = 0;
};

// The table component of a data view for one patcher view (made by the
// views' code).
DataViewTable *newTableComponent(t_jdataview *dv);

} // namespace tessel::dataview

// The fields are in the order the model's description gives them; the
// comments name what is not plain from the name.
struct _jdataview {
    t_object ob;
    t_linklist *views;    // DataViewTable pointers, not owned (each belongs to its box)
    t_object *client;     // not owned
    t_hashtab *colname;   // column name -> column, not owning
    t_hashtab *colid;     // column id -> column, not owning
    t_linklist *columns;  // creation order; owns the columns
    int32_t numcolumns;
    double rowheight;
    t_jrgba rowcolor1;    // even rows
    t_jrgba rowcolor2;    // odd rows
    t_jrgba selectcolor;
    t_jrgba bordercolor;
    char bordercolorset;
    char canselectmultiple;
    int32_t inset;
    char autosizeright, autosizebottom;
    char dragenabled;
    t_symbol *fontname;
    double fontsize;
    t_symbol *columnheadercluemsg;
    char autosizerightcolumn;
    char customselectcolor;
    t_qelem *redraw;      // its task broadcasts "cellschanged"
    double columnheaderheight;
    char drawgrid;
    int32_t rowinsettop, rowinsetbottom;
    int32_t borderthickness;
    char keyfocusable;
    char deletekeydeletesrows;
    char usegradient;
    char changeinprogress;
    char horizscrollshown, vertscrollshown;
    char scrollbarsset;
    char usesystemfont;
    t_jcolumn *typeaheadcolumn;
    t_jcolumn *editcolumn;
    t_linklist *typeaheadlist;
    char usecharheightfont;
    t_linklist *sections; // owns its records
    char horizgridlines;
    t_jcolumn *pendingsortcolumn;
    char sectionheaderflat;
    t_jrgba sectionheaderbgcolor;
    t_jrgba sectionheadertextcolor;
    t_object *stylemenutarget;

    // The model's own bookkeeping.
    t_linklist *retiredcolumns; // deleted columns, kept (and owned) until the data view goes
    t_clock *editclock;         // "editcell", on the data view's scheduler
    t_jdataview_cell *editcell; // the cell it edits: a block of its own
    char rowschangedqueued;     // a "numrowschanged" from another thread waits (atomic)
};

struct _jcolumn {
    t_object ob;
    t_symbol *name;
    t_jdataview *owner;
    int32_t id;
    int32_t width, maxwidth, minwidth;
    t_symbol *label;
    t_symbol *customsortmsg;
    char overridesort;
    t_symbol *custompaintmsg;
    t_symbol *valuemsg, *beginchangemsg, *endchangemsg;
    t_symbol *rowcomponentmsg;
    t_symbol *cellmenumsg, *menuchoicemsg;
    char sortable;
    int32_t initiallysorted;
    int32_t sortdirection;
    int32_t checkbox;
    char hideable;
    char hidden;
    char numeric;
    char draggable;
    char casesensitive;
    char infobutton;
    void *reference;
    double indentspacing;
    t_symbol *insertbefore;
    t_symbol *cellcluemsg, *textcolormsg, *textstylemsg;
    t_symbol *cellentermsg, *cellexitmsg, *cellmovedmsg;
    char contentautosize; // the column's automatic width follows its texts
};

struct _jdataview_section {
    t_symbol *name;
    char open;
    char headervisible;
    tessel::dataview::t_indexmap *rows;
    void *reserved;
    t_jsurface *icon; // not owned
};
