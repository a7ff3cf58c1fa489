// The inspector box "inspector": a box of an inspector window's patcher that
// owns a data view with the columns "Attribute", "Setting" and "Value" and
// answers it as its client. Its rows are made once from the attributes the
// inspected objects share and afterwards follow the objects' notifications;
// a view selection puts them into the data view's sections.
#include "inspector/inspector/inspector_box.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_record.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/objectlist.h"
#include "inspector/inspector_recent.h"
#include "object/liveness.h"
#include "patcher/style.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/fileformat.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "uikit/font_panel.h"

namespace tessel::inspector {

namespace {

// Flags handed to jbox_initclass when the class is set up, so they apply to the class as a whole;
// kInspectorNewFlags goes to jbox_new for one box at a time.
constexpr int32_t kInspectorClassFlags = 0x100000 | JBOX_FONTATTR | JBOX_COLOR;
constexpr int32_t kInspectorNewFlags =
    JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_CANHILITE;
constexpr double kHeaderHeight = 24;
constexpr double kIndentSpacing = 20;
// Number of atoms in one red, green, blue, alpha colour; getcellvalue cuts a longer colour value
// down to this.
constexpr t_atom_long kFourColours = 4;

// Null until inspector_box_initclass has finished. It is both the class to allocate from and the
// identity that inspectorOf compares an object's class with.
t_class *boxClass = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }
// The column names are interned symbols, so the client methods can tell columns apart by comparing
// pointers. The same three names must be used for creating, finding and answering a column.
t_symbol *colAttrname() { return sym("attrname"); }
t_symbol *colName() { return sym("name"); }
t_symbol *colValue() { return sym("value"); }

// The data view handles a row as an opaque reference. For this client it is the t_attreditor
// pointer itself, so a reference stays valid just as long as the row object does.
t_attreditor *rowOf(t_rowref row) { return static_cast<t_attreditor *>(row); }

// The size counts the terminating zero, and longer text is cut: "abcdef" with size 4 leaves "abc".
void copyText(char *out, t_atom_long size, const std::string &text) {
    if (!out || size <= 0) return;
    std::snprintf(out, size_t(size), "%s", text.c_str());
}

// Returns the "on" colour of a named interface colour and drops the "off" one. The colour starts
// as all zeros, so a caller that cares whether the name exists has to ask through defined instead
// of looking at the result.
t_jrgba interfaceColour(const char *name, bool *defined = nullptr) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    const bool ok = jcolor_lookup(gensym(name)) && jcolor_getcolor(gensym(name), &on, &off) == KERNEL_ERR_NONE;
    if (defined) *defined = ok;
    return on;
}

// ---- the data view ----

void applyInsets(t_inspector *x) {
    // The inset attributes can be set before there is a data view, since inspector_new processes
    // the dictionary before it calls inspector_makedataview.
    if (x->dv) jdataview_setrowinset(x->dv, x->top_inset, x->bottom_inset);
}

void setWidthIfChanged(t_jcolumn *c, double width) {
    // Columns keep whole-number widths, so the wanted width is truncated before the comparison.
    // With a column at 160, a width of 160.7 counts as unchanged and no set call is made.
    if (c && jcolumn_getwidth(c) != t_atom_long(width)) jcolumn_setwidth(c, t_atom_long(width));
}

// Brings column visibility and widths in line with the box's fields. It can be run again at any
// time, because unchanged widths are skipped.
void inspector_applycolumns(t_inspector *x) {
    if (!x->dv) return;
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->dv, colAttrname())) {
        jcolumn_setvisible(c, x->attrvisible ? 1 : 0);
        // A hidden attribute name column keeps the width it had; the field is applied the next
        // time the column is made visible.
        if (x->attrvisible) setWidthIfChanged(c, x->attrname_width);
    }
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->dv, colName())) {
        jcolumn_setvisible(c, 1);
        setWidthIfChanged(c, x->name_width);
    }
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->dv, colValue())) {
        jcolumn_setvisible(c, 1);
        setWidthIfChanged(c, x->value_width);
    }
}

// The column is added hidden and becomes visible in inspector_applycolumns, which therefore has to
// run after inspector_makedataview. Returns null when the data view gives no column, and the
// callers check for that.
t_jcolumn *addColumn(t_inspector *x, t_symbol *name, const char *label, double width, double min, double max) {
    t_jcolumn *c = jdataview_addcolumn_hidden(x->dv, name, nullptr);
    if (!c) return nullptr;
    jcolumn_setlabel(c, symbol_tr(gensym(label)));
    jcolumn_setwidth(c, t_atom_long(width));
    jcolumn_setminwidth(c, t_atom_long(min));
    jcolumn_setmaxwidth(c, t_atom_long(max));
    return c;
}

// Creates the data view and names the box as its client. The message names given to the columns
// here must match entries in the message table of inspector_box_initclass, because the data view
// reaches the handlers by name. On failure x->dv stays null, which the other methods test for.
void inspector_makedataview(t_inspector *x) {
    t_jdataview *dv = jdataview_new();
    if (!dv) return;
    x->dv = dv;
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 0);
    jdataview_setheight(dv, t_atom_long(x->rowheight));
    jdataview_setfontname(dv, x->box.b_fontname);
    jdataview_setfontsize(dv, x->box.b_fontsize);
    bool selected = false;
    x->selectedrowcolor = interfaceColour("inspector_selectedrow", &selected);
    // Without the named interface colour the data view keeps its own selection colour.
    if (selected) jdataview_setselectcolor(dv, &x->selectedrowcolor);
    jdataview_setdragenabled(dv, 1);
    jdataview_setcolumnheadercluemsg(dv, sym("columnheaderclue"));
    // The header is switched off by giving it no height; the preference is read once, when the
    // view is made.
    jdataview_setcolumnheaderheight(dv, preferences_getlong("inspector_showcolumnheader") ? kHeaderHeight : 0);
    jdataview_setrowinset(dv, x->top_inset, x->top_inset);
    jdataview_sethorizontalgridlines(dv, 0);
    jdataview_setrowcolor1(dv, &x->brgba);
    jdataview_setrowcolor2(dv, &x->frgba);
    t_jrgba white{1, 1, 1, 1};
    jdataview_setsectionheadertextcolor(dv, &white);
    jdataview_setdrawgrid(dv, 0);

    t_jcolumn *attrname = addColumn(x, colAttrname(), "Attribute", x->attrname_width, x->attrname_minwidth,
                                    x->attrname_maxwidth);
    t_jcolumn *name = addColumn(x, colName(), "Setting", x->name_width, x->name_minwidth, x->name_maxwidth);
    t_jcolumn *value = addColumn(x, colValue(), "Value", x->value_width, x->value_minwidth, x->value_maxwidth);
    // Both naming columns share one set of handlers, so they sort, rename and colour alike. The
    // handlers get the column as an argument where the answer differs.
    for (t_jcolumn *c : {attrname, name}) {
        if (!c) continue;
        jcolumn_setindentspacing(c, kIndentSpacing);
        jcolumn_setcustomsort(c, sym("name_sort"));
        jcolumn_setrowcomponentmsg(c, sym("name_rowcomponent"));
        jcolumn_setvaluemsg(c, sym("name_setvalue"), nullptr, nullptr);
        jcolumn_setcellcluemsg(c, sym("cell_clue"));
        jcolumn_setcelltextcolormsg(c, sym("name_textcolor"));
        jcolumn_setcelltextstylemsg(c, sym("name_textstyle"));
    }
    if (attrname) jcolumn_sethideable(attrname, 1);
    if (name) {
        jcolumn_setinfobutton(name, 1);
        // Typing ahead searches the label column, not the internal attribute names.
        jdataview_settypeaheadcolumn(dv, name);
    }
    if (value) {
        // The value column is the one edited. Its edits arrive as value_setvalue, bracketed by
        // value_beginchange and value_endchange for changes that run over time.
        jdataview_seteditcolumn(dv, value);
        jcolumn_setrowcomponentmsg(value, sym("value_rowcomponent"));
        jcolumn_setvaluemsg(value, sym("value_setvalue"), sym("value_beginchange"), sym("value_endchange"));
        jcolumn_setcellcluemsg(value, sym("cell_clue"));
        // The value column borrows the naming columns' text colour handler, so a disabled or
        // frozen attribute looks the same across the whole row.
        jcolumn_setcelltextcolormsg(value, sym("name_textcolor"));
    }
    jdataview_setautosizerightcolumn(dv, 1);
    jdataview_setstylemenutarget(dv, objectlist_first(x->inspectees));
}

// ---- rows ----

void freeRows(t_inspector *x) {
    if (!x->rows) return;
    for (auto &[name, row] : *x->rows) object_free(row);
    x->rows->clear();
}

// Builds rows from up to two lists: first the objects inside the inspected boxes, then the
// inspected objects themselves. Categories and basic marks are worked out after both passes
// because they need the full set of rows. Without an inspected object nothing is built.
void inspector_rebuildrows(t_inspector *x) {
    t_object *first = objectlist_first(x->inspectees);
    if (!first) return;
    bool innerRows = false;
    if (class_is_box(object_class(first))) {
        t_objectlist *inner = objectlist_new_targets(x->inspectees);
        // A separate inner list is worth keeping just when it differs from the inspected objects.
        // When both lists hold the same objects, a second pass would offer the same attributes
        // again, so the new list is freed at once.
        if (inner && !objectlist_equal(inner, x->inspectees)) {
            // From here the box owns the inner list, and inspector_free releases it. Rows made
            // from it refer to this list, so it has to outlive their use.
            x->inner = inner;
            t_atom_long n = 0;
            t_symbol **names = nullptr;
            objectlist_getinspectableattrs(inner, &n, &names);
            for (t_atom_long i = 0; i < n; ++i) attreditor_new(x, inner, names[i], true, true);
            // The name array belongs to this function, while the symbols in it are interned and
            // stay.
            sysmem_freeptr(names);
            innerRows = n > 0;
        } else if (inner) {
            object_free(inner);
        }
    }
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    objectlist_getcommonattrs(x->inspectees, &n, &names);
    for (t_atom_long i = 0; i < n; ++i) attreditor_new(x, x->inspectees, names[i], true, false);
    sysmem_freeptr(names);
    if (n == 0) return;
    inspector_buildcategories(x);
    inspector_markbasic(x);
    // Attaching comes after the rows and categories are complete, so a notification that adds,
    // deletes or redraws a row meets a finished table.
    objectlist_attach(x->inspectees, &x->box.b_ob);
    if (innerRows) objectlist_attach(x->inner, &x->box.b_ob);
}

// Tells whether a notification's sender is inspected, and through which list. An object found in
// both lists counts as an inspected one, because that list is asked first. Null means the sender
// is in neither, and inspector_notify then ignores the message.
t_object *senderListOwner(t_inspector *x, t_object *sender, bool *inner) {
    *inner = false;
    if (objectlist_contains(x->inspectees, sender)) return sender;
    if (objectlist_contains(x->inner, sender)) {
        *inner = true;
        return sender;
    }
    return nullptr;
}

// ---- class methods ----

void *inspector_new(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    // The box cannot exist without objects to inspect, so creation is refused unless the
    // dictionary names them.
    if (!d || !dictionary_hasentry(d, sym("inspectees"))) return nullptr;
    auto *x = static_cast<t_inspector *>(object_alloc(boxClass));
    if (!x) return nullptr;
    x->untitled = 1;
    x->searchtext = gensym("");
    x->selectedcategory = gensym("");
    // These defaults have to be set before attr_dictionary_process, which lets the dictionary
    // override them. The same numbers appear as attribute defaults in inspector_box_initclass and
    // need changing together.
    x->name_minwidth = 100, x->name_maxwidth = 550, x->name_width = 160;
    x->attrname_minwidth = 60, x->attrname_maxwidth = 450, x->attrname_width = 120;
    x->value_minwidth = 100, x->value_maxwidth = 450, x->value_width = 180;
    x->rowheight = 24;
    x->clueclass = gensym("inspector");
    x->rows = new (std::nothrow) RowTable;
    x->categories = new (std::nothrow) CategoryTable;
    // object_free runs inspector_free, which can therefore meet an object with a null table, no
    // data view and no lists.
    if (!x->rows || !x->categories || jbox_new(&x->box, kInspectorNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    patcher::style_setfromdictionary(&x->box.b_ob, d);
    // This is where "inspectees" reaches setInspectees. The steps below read x->inspectees, so
    // none of them can move above this line.
    attr_dictionary_process(x, d);
    object_attr_clearsetflags(x);
    // The first inspected object may adjust the box through this message. It is sent before the
    // data view is made, so widths, colours and row height changed here are picked up when the
    // view is built.
    if (t_object *first = objectlist_first(x->inspectees))
        if (zgetfn(first, sym("inspector_customize"))) object_method(first, sym("inspector_customize"), x);
    inspector_makedataview(x);
    inspector_rebuildrows(x);
    inspector_applycolumns(x);
    // The view starts out sorted by label; name_sort does the comparing.
    if (x->dv) jdataview_setsortcolumn(x->dv, colName());
    jbox_ready(&x->box);
    // The box attaches to itself, so changes of its own attributes arrive in inspector_notify with
    // the box as sender. That is how a new font name or size gets to the data view.
    object_attach_byptr_register(x, x, sym("box"));
    return x;
}

void inspector_free(t_inspector *x) {
    jbox_free(&x->box);
    // The data view goes before the rows, because it holds bare pointers to them and asks this
    // client about them.
    if (x->dv) object_free(x->dv);
    x->dv = nullptr;
    if (x->inspectees) {
        // Detaching has to come before the list is freed, since the list is what names the objects
        // the box is attached to.
        objectlist_detach(x->inspectees, &x->box.b_ob);
        object_free(x->inspectees);
    }
    if (x->inner) {
        objectlist_detach(x->inner, &x->box.b_ob);
        object_free(x->inner);
    }
    x->inspectees = x->inner = nullptr;
    freeRows(x);
    // Deleting a null table does nothing, which covers a box whose creation failed halfway.
    delete x->rows;
    delete x->categories;
    x->rows = nullptr;
    x->categories = nullptr;
}

// The atoms carry object pointers as integers. An earlier list is detached and freed first, so the
// box stops hearing from objects it no longer inspects. The rows are not touched here:
// inspector_new builds them after this setter has run.
t_max_err setInspectees(t_inspector *x, void *, t_atom_long ac, t_atom *av) {
    if (x->inspectees) {
        objectlist_detach(x->inspectees, &x->box.b_ob);
        object_free(x->inspectees);
    }
    x->inspectees = objectlist_new_fromatoms(ac, av, true);
    return KERNEL_ERR_NONE;
}

// Follows the usual attribute getter convention: a buffer passed in with a positive count is
// filled as far as it goes, otherwise a new one is allocated and the caller frees it. With three
// objects and room for two, two atoms are written and the count becomes 2.
t_max_err getInspectees(t_inspector *x, void *, t_atom_long *ac, t_atom **av) {
    t_atom_long n = x->inspectees ? x->inspectees->count : 0;
    if (*av && *ac > 0) {
        // The allocation has room for at least one atom, so an empty list still hands back a real
        // pointer with a count of 0.
        if (n > *ac) n = *ac;
    } else {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n ? n : 1) * sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            return KERNEL_ERR_OUT_OF_MEM;
        }
    }
    for (t_atom_long i = 0; i < n; ++i) atom_setlong(*av + i, t_atom_long(intptr_t(x->inspectees->objects[i])));
    *ac = n;
    return KERNEL_ERR_NONE;
}

// One setter serves both inset attributes, so it asks the attribute for its name. An empty
// argument list leaves the inset as it was.
t_max_err setInset(t_inspector *x, t_object *attr, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    // Each inset is its own: "bottom_inset" sets the bottom one.
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
    if (name == sym("bottom_inset")) x->bottom_inset = atom_getlong(av);
    else x->top_inset = atom_getlong(av);
    applyInsets(x);
    return KERNEL_ERR_NONE;
}

// The data view has to learn of each patcher view that shows or drops the box; this method and
// freepatcherview pass that on as a pair.
void *newpatcherview(t_inspector *x, t_object *view) {
    if (x->dv) jdataview_patchervis(x->dv, &x->box.b_ob, view);
    return nullptr;
}

void *freepatcherview(t_inspector *x, t_object *view) {
    if (x->dv) jdataview_patcherinvis(x->dv, view);
    return nullptr;
}

// The answer is an integer carried in a pointer-sized return value. Without a data view, 0 stands
// in for the bottom autosize setting.
void *containersizechange(t_inspector *x, double width, double height, double *outwidth, double *outheight) {
    return reinterpret_cast<void *>(intptr_t(jdataview_containersizechange(
        &x->box.b_ob, width, height, outwidth, outheight, 1, x->dv ? x->dv->autosizebottom : 0)));
}

void *selectview(t_inspector *x, t_atom_long view) {
    inspector_selectview(x, view);
    return nullptr;
}

void *selectcategory(t_inspector *x, t_symbol *category) {
    inspector_selectcategory(x, category);
    return nullptr;
}

// A newly added attribute is taken to belong to the inspected objects themselves, not to the inner
// list.
void *attrAdded(t_inspector *x, t_symbol *name) {
    if (name) inspector_addrow(x, x->inspectees, name, false);
    return nullptr;
}

void *attrDeleted(t_inspector *x, t_symbol *name) {
    if (t_attreditor *row = inspector_rowfor(x, name)) inspector_deleterow(x, row);
    return nullptr;
}

// Opens the value cell of the named attribute for editing. Names without a row are ignored.
void *editattr(t_inspector *x, t_symbol *name, t_atom_long) {
    if (t_attreditor *row = inspector_rowfor(x, name))
        if (x->dv) jdataview_editcell(x->dv, colValue(), row);
    return nullptr;
}

// Answers 0 with a row and -1 without one. The out pointer is written in both cases, so it becomes
// null when nothing is selected.
t_atom_long getselected(t_inspector *x, t_attreditor **out) {
    t_attreditor *row = inspector_getselectedrow(x);
    if (out) *out = row;
    return row ? 0 : -1;
}

void *cut(t_inspector *x) {
    if (x->dv) jdataview_cut(x->dv);
    return nullptr;
}
void *copy(t_inspector *x) {
    if (x->dv) jdataview_copy(x->dv);
    return nullptr;
}
void *paste(t_inspector *x) {
    if (x->dv) jdataview_paste(x->dv);
    return nullptr;
}
t_atom_long textselected(t_inspector *x) { return x->dv ? jdataview_hastextselection(x->dv) : 0; }

// ---- the client protocol ----

std::string nameCellText(t_attreditor *row) {
    t_object *first = attreditor_firstobject(row);
    std::string label = attr_getlabel(first, row->name)->s_name;
    if (objectlist_attr_anyfrozen(row->objects, row->name))
        label += " {" + attr_valuetext(first, row->name, true) + "}";
    return label;
}

// The single source of cell text for getcelltext and getcelltextlength, so the announced length
// fits the text delivered. Values are read from the object on each call, which is why a change
// needs no more than a redraw.
std::string cellText(t_symbol *column, t_attreditor *row) {
    t_object *first = attreditor_firstobject(row);
    if (column == colName()) return nameCellText(row);
    if (column == colValue()) return attr_valuetext(first, row->name);
    if (column == colAttrname())
        return row->name->s_name[0] == '_' ? std::string(str_tr("(hidden)")) : std::string(row->name->s_name);
    return {};
}

void *getcelltext(t_inspector *, t_symbol *column, t_rowref row, char *text, t_atom_long size) {
    copyText(text, size, cellText(column, rowOf(row)));
    return nullptr;
}

void *getcelltextlength(t_inspector *, t_symbol *column, t_rowref row, t_atom_long *length) {
    // The length leaves out the terminating zero, so a buffer for getcelltext needs one byte more
    // than this.
    if (length) *length = t_atom_long(cellText(column, rowOf(row)).size());
    return nullptr;
}

// The count is the buffer's capacity on entry and the number of atoms written on return. It is set
// to 0 early, so each early exit reports an empty value.
void *getcellvalue(t_inspector *, t_symbol *column, t_rowref r, t_atom_long *count, t_atom *value) {
    t_attreditor *row = rowOf(r);
    t_object *first = attreditor_firstobject(row);
    const t_atom_long capacity = count ? *count : 0;
    if (count) *count = 0;
    if (!count || !value || capacity <= 0) return nullptr;
    if (column == colName()) {
        atom_setsym(value, attr_getlabel(first, row->name));
        *count = 1;
    } else if (column == colAttrname()) {
        atom_setsym(value, row->name);
        *count = 1;
    } else if (column == colValue() && first) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(first, row->name, &ac, &av) == KERNEL_ERR_NONE) {
            t_symbol *style = attr_getstyle(first, row->name);
            // A colour attribute whose "fill" is present and 0 is shown as one plain colour, so
            // atoms after the first four are dropped: a value of 9 atoms answers 4. Without a
            // "fill" attribute the whole value is passed on.
            if (style && std::strstr(style->s_name, "rgba") && attr_hasattrattr(first, row->name, "fill") &&
                attr_attrlong(first, row->name, "fill") == 0 && ac > kFourColours)
                ac = kFourColours;
            const t_atom_long n = ac < capacity ? ac : capacity;
            for (t_atom_long i = 0; i < n; ++i) value[i] = av[i];
            *count = n;
        }
        sysmem_freeptr(av);
    }
    return nullptr;
}

// Fills the menu of a value cell from the attribute's "enumvals". It may also allocate a table of
// enabled flags and give the index of the current item, with -1 for none. Both extras are
// optional, and a null pointer skips them.
void *getcellmenu(t_inspector *, t_symbol *column, t_rowref r, t_atom_long *count, t_atom *items, char **enabled,
                  t_atom_long *current) {
    t_attreditor *row = rowOf(r);
    t_object *first = attreditor_firstobject(row);
    const t_atom_long capacity = count ? *count : 0;
    if (count) *count = 0;
    if (current) *current = -1;
    if (column != colValue() || !first || !count || !items) return nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(first, row->name, sym("enumvals"), &ac, &av) != KERNEL_ERR_NONE) return nullptr;
    // The menu is cut to the caller's capacity, and the flags and the search for the current item
    // below work on that shortened list.
    const t_atom_long n = ac < capacity ? ac : capacity;
    for (t_atom_long i = 0; i < n; ++i) items[i] = av[i];
    *count = n;
    sysmem_freeptr(av);
    t_atom_long ec = 0;
    t_atom *ev = nullptr;
    if (enabled && object_attr_attr_getvalueof(first, row->name, sym("enumenabled"), &ec, &ev) == KERNEL_ERR_NONE &&
        ec > 0 && n > 0) {
        *enabled = sysmem_newptrclear(uint64_t(n));
        // Items without an entry in "enumenabled" count as enabled. With five items and the flags
        // 1 0 1, the table becomes 1 0 1 1 1.
        for (t_atom_long i = 0; *enabled && i < n && i < ec; ++i) (*enabled)[i] = char(atom_getlong(ev + i) != 0);
        for (t_atom_long i = ec; *enabled && i < n; ++i) (*enabled)[i] = 1;
    }
    sysmem_freeptr(ev);
    if (!current) return nullptr;
    t_atom_long vc = 0;
    t_atom *vv = nullptr;
    object_attr_getvalueof(first, row->name, &vc, &vv);
    t_symbol *style = attr_getstyle(first, row->name);
    // With these styles the attribute stores the item itself, so its position has to be searched
    // for. Items 9, 10 and 12 with a value of 10 give index 1. With "enumindex" the stored value
    // is already the index and is used as it is.
    if (vc > 0 && style && (style == sym("enum") || style == sym("fontsize"))) {
        for (t_atom_long i = 0; i < n; ++i) {
            // Symbols are compared by identity and numbers as floats, so an integer item matches
            // an equal float value. A symbol and a number do not match, even if they would read
            // the same.
            const bool same = (items[i].a_type == ATOMTYPE_SYM && vv[0].a_type == ATOMTYPE_SYM)
                                  ? items[i].a_w.w_sym == vv[0].a_w.w_sym
                                  : (items[i].a_type != ATOMTYPE_SYM && vv[0].a_type != ATOMTYPE_SYM &&
                                     atom_getfloat(items + i) == atom_getfloat(vv));
            if (same) {
                *current = i;
                break;
            }
        }
    } else if (vc > 0 && style == sym("enumindex")) {
        *current = atom_getlong(vv);
    }
    sysmem_freeptr(vv);
    return nullptr;
}

void *getcellunitsyms(t_inspector *, t_symbol *column, t_rowref r, t_atom_long *count, t_atom **units) {
    t_attreditor *row = rowOf(r);
    // Both outputs are cleared before the query: a null pointer with a count of 0 asks the
    // attribute getter to allocate the array, which then passes to the caller.
    if (count) *count = 0;
    if (units) *units = nullptr;
    if (column != colValue() || !count || !units) return nullptr;
    object_attr_attr_getvalueof(attreditor_firstobject(row), row->name, sym("units"), count, units);
    return nullptr;
}

void *getcellunits(t_inspector *, t_symbol *column, t_rowref r, char *text, t_atom_long size) {
    t_attreditor *row = rowOf(r);
    // The text starts empty, so an object that has no "getunitstext" method leaves an empty unit.
    if (text && size > 0) text[0] = 0;
    t_object *first = attreditor_firstobject(row);
    if (column == colValue() && first && zgetfn(first, sym("getunitstext")))
        object_method(first, sym("getunitstext"), row->name, text, size);
    return nullptr;
}

void *setcellunits(t_inspector *x, t_symbol *column, t_rowref r, t_symbol *unit) {
    t_attreditor *row = rowOf(r);
    if (column != colValue()) return nullptr;
    // The unit goes to each inspected object that has a "setunitsym" method; the others are passed
    // over.
    for (t_atom_long i = 0; x->inspectees && i < x->inspectees->count; ++i)
        if (zgetfn(x->inspectees->objects[i], sym("setunitsym")))
            object_method(x->inspectees->objects[i], sym("setunitsym"), row->name, unit);
    return nullptr;
}

void *getcellcolor(t_inspector *x, t_symbol *, t_rowref, t_atom_long odd, t_jrgba *colour) {
    if (colour) *colour = odd ? x->frgba : x->brgba;
    return nullptr;
}

void *getcelldescription(t_inspector *, t_symbol *, t_rowref r, char *text) {
    t_attreditor *row = rowOf(r);
    if (text) std::snprintf(text, 2048, "%s", attr_getlabel(attreditor_firstobject(row), row->name)->s_name);
    return nullptr;
}

// The leftmost naming column is indented by one level, which is 20 with kIndentSpacing. When the
// attribute column is hidden, the label column is leftmost and takes over the indent.
void *getcellindentlevel(t_inspector *x, t_symbol *column, t_rowref) {
    if (column == colAttrname()) return reinterpret_cast<void *>(1);
    if (column == colName() && !x->attrvisible) return reinterpret_cast<void *>(1);
    return nullptr;
}

// Answers which files a file cell accepts, by the row's file style. The count stays 0 whenever no
// types can be given, and the type array, where one is set, passes to the caller.
void *getcellfiletypes(t_inspector *, t_symbol *, t_rowref r, t_atom_long *count, uint32_t **types, char *flag) {
    t_attreditor *row = rowOf(r);
    if (count) *count = 0;
    if (!count || !types || !flag) return nullptr;
    t_symbol *style = row->filestyle;
    t_object *first = attreditor_firstobject(row);
    if (!style || !*style->s_name) return nullptr;
    if (style == sym("file")) {
        // For the plain "file" style the attribute names a message of its own object, and that
        // method fills in all three outputs.
        t_symbol *msg = attr_attrsym(first, row->name, "filetypemessage");
        if (msg && first && zgetfn(first, msg)) object_method(first, msg, count, types, flag);
        return nullptr;
    }
    if (style == sym("filefolder")) {
        *types = reinterpret_cast<uint32_t *>(sysmem_newptr(sizeof(uint32_t)));
        if (!*types) return nullptr;
        **types = (uint32_t('f') << 24) | (uint32_t('o') << 16) | (uint32_t('l') << 8) | uint32_t('d');
        *count = 1;
        *flag = 1;
        return nullptr;
    }
    int32_t n = 0;
    t_fourcc *kinds = nullptr;
    int16_t has = 0;
    // Any other style is looked up as the name of a file kind; 0 means it was found.
    if (filekind_getfiletypes(style, &n, &kinds, &has) == 0) {
        *types = kinds;
        *count = n;
        *flag = 1;
    }
    return nullptr;
}

t_symbol *getcellfilterval(t_inspector *, t_symbol *, t_rowref r) {
    t_attreditor *row = rowOf(r);
    return attr_attrsym(attreditor_firstobject(row), row->name, "filterval");
}

void *getrowobject(t_inspector *, t_rowref row) { return row; }

// Passes the selection on as a notification from the box, so whoever is attached to the box can
// follow it without knowing the data view.
void *selected(t_inspector *x, t_symbol *, t_rowref row) {
    object_notify(x, sym("selectedrow"), row);
    return nullptr;
}

void *doubleclick(t_inspector *x, t_symbol *column, t_rowref row) {
    if (column == colName() && x->dv) jdataview_editcell(x->dv, colValue(), row);
    return nullptr;
}

// The sort details are copied into the box because name_sort gets just two rows and reads the
// column and direction from here.
void *sortdata(t_inspector *x, t_symbol *, t_jdataview_sortinfo *info) {
    if (info) x->sortinfo = *info;
    return nullptr;
}

// Positive orders first, ascending; then rows without one; then negative
// ones, -1 before -2.
int orderRank(t_atom_long order) { return order > 0 ? 0 : order == 0 ? 1 : 2; }

// Compares two rows by "order" and, when that is equal, by text. Orders 2, -1, 0, 1 and -2 come
// out as 1, 2, 0, -1, -2 in the forward direction. The answer is a truth value in a pointer: 1
// when the first row goes before the second.
void *name_sort(t_inspector *x, t_rowref a, t_rowref b) {
    t_attreditor *ra = rowOf(a), *rb = rowOf(b);
    t_object *fa = attreditor_firstobject(ra), *fb = attreditor_firstobject(rb);
    const t_atom_long oa = attr_attrlong(fa, ra->name, "order"), ob = attr_attrlong(fb, rb->name, "order");
    int compare = 0;
    // The rank settles rows from different groups. Within a group, positive orders rise and
    // negative ones fall, so -1 goes before -2. An order of 0 equals any other 0 and falls through
    // to the text.
    if (orderRank(oa) != orderRank(ob)) compare = orderRank(oa) < orderRank(ob) ? -1 : 1;
    else if (oa != ob) compare = (oa > 0 ? oa < ob : oa > ob) ? -1 : 1;
    else {
        // Equal orders fall back on the text of the sorted column: the internal name for the
        // attribute column, the label for the others. strcmp compares bytes, so capital letters
        // come before small ones.
        const bool byName = x->sortinfo.column && jcolumn_getname(x->sortinfo.column) == colAttrname();
        compare = byName ? std::strcmp(ra->name->s_name, rb->name->s_name)
                         : std::strcmp(attr_getlabel(fa, ra->name)->s_name, attr_getlabel(fb, rb->name)->s_name);
    }
    const bool first = x->sortinfo.direction ? compare <= 0 : compare > 0;
    return first ? reinterpret_cast<void *>(1) : nullptr;
}

// Instance attributes get a component in their name cell and other attributes none. The option
// carries the attribute name in both cases.
void *name_rowcomponent(t_inspector *, t_symbol *, t_rowref r, t_atom_long *kind, t_atom_long *options,
                        t_symbol **option) {
    t_attreditor *row = rowOf(r);
    const bool instance = attr_isinstanceattr(attreditor_firstobject(row), row->name);
    if (kind) *kind = instance ? 2 : 0;
    if (options) *options = instance ? 1 : 0;
    if (option) *option = row->name;
    return nullptr;
}

void *value_rowcomponent(t_inspector *x, t_symbol *, t_rowref row, t_atom_long *kind, t_atom_long *options,
                         t_symbol **option) {
    inspector_getrowcomponent(x, rowOf(row), kind, options, option);
    return nullptr;
}

// An edit in a naming column renames the attribute, whereas value_setvalue changes what it holds.
void *name_setvalue(t_inspector *x, t_symbol *, t_rowref row, t_atom_long count, t_atom *atoms) {
    inspector_rename(x, rowOf(row), count, atoms);
    return nullptr;
}

void *value_setvalue(t_inspector *x, t_symbol *, t_rowref row, t_atom_long count, t_atom *atoms) {
    inspector_setvalue(x, rowOf(row), count, atoms);
    return nullptr;
}

// value_beginchange and value_endchange mark the two ends of one continuous edit; the
// value_setvalue calls between them belong together.
void *value_beginchange(t_inspector *x, t_symbol *, t_rowref row) {
    inspector_beginchange(x, rowOf(row));
    return nullptr;
}

void *value_endchange(t_inspector *x, t_symbol *, t_rowref row) {
    inspector_endchange(x, rowOf(row));
    return nullptr;
}

void *name_textcolor(t_inspector *, t_symbol *, t_rowref r, t_jrgba *colour) {
    t_attreditor *row = rowOf(r);
    if (!colour) return nullptr;
    t_object *first = attreditor_firstobject(row);
    // Disabled wins over frozen, and frozen over the plain colour. Disabled is asked of the first
    // object, frozen of all objects of the row.
    if (first && object_attr_getdisabled(first, row->name)) {
        *colour = t_jrgba{0.6, 0.6, 0.6, 1};
    } else if (objectlist_attr_anyfrozen(row->objects, row->name)) {
        bool defined = false;
        t_jrgba ice = interfaceColour("iceice", &defined);
        // If the interface colour is not defined, the colour the caller passed in stays as it is.
        if (defined) *colour = ice;
    } else {
        // The plain text colour of the data view's cells: a fixed light grey
        // cannot be read on the light rows of the interface colours.
        *colour = dataview::defaultCellTextColour();
    }
    return nullptr;
}

void *name_textstyle(t_inspector *x, t_symbol *, t_rowref r, int32_t *style, int32_t *) {
    t_attreditor *row = rowOf(r);
    // Unless the box is set to show what gets saved, the caller's text style is left alone.
    if (!style || !x->showsaveable) return nullptr;
    t_object *first = attreditor_firstobject(row);
    // attr_isparameterattr is content when "parameter_enable" merely exists, so its value is read
    // as well: a parameter attribute is exempt just while the parameter is switched on.
    const bool parameter = attr_isparameterattr(first, row->name) && object_attr_getlong(first, sym("parameter_enable"));
    // Marks a row when at least one object does not save the attribute, none has it frozen and it
    // is no active parameter attribute.
    if (!objectlist_attr_allsaved(row->objects, row->name) && !objectlist_attr_anyfrozen(row->objects, row->name) &&
        !parameter)
        *style = 2;
    return nullptr;
}

// The title buffer must hold 256 bytes and the text buffer 2048; longer text is cut.
void *cell_clue(t_inspector *x, t_symbol *column, t_rowref r, char *title, char *text, char *reference,
                char *style) {
    t_attreditor *row = rowOf(r);
    if (column == sym("tool")) return nullptr;
    if (style) *style = 0;
    // With lookup on, title and text are keys, namely the clue class and the attribute name, and
    // reference 1 says so. Otherwise they are finished text for display and reference is 0.
    if (x->cluelookupattr) {
        std::snprintf(title, 256, "%s", x->clueclass ? x->clueclass->s_name : "");
        std::snprintf(text, 2048, "%s", row->name->s_name);
        if (reference) *reference = 1;
        return nullptr;
    }
    std::snprintf(title, 256, "%s", attr_getlabel(attreditor_firstobject(row), row->name)->s_name);
    std::snprintf(text, 2048, "%s", str_tr("No reference description available"));
    if (reference) *reference = 0;
    return nullptr;
}

// Title and text are lookup keys here too, flagged by reference 1. Any column other than the two
// naming ones gets the value header's key.
void *columnheaderclue(t_inspector *, t_symbol *column, char *title, char *text, char *reference) {
    std::snprintf(title, 256, "inspector");
    const char *which = column == colAttrname() ? "attrnameheader" : column == colName() ? "nameheader" : "valueheader";
    std::snprintf(text, 2048, "%s", which);
    if (reference) *reference = 1;
    return nullptr;
}

// The three font queries speak for the first inspected object. They check that the attribute
// exists before reading it, and answer null or 0 for objects without a font.
t_symbol *clientfontname(t_inspector *x) {
    t_object *first = objectlist_first(x->inspectees);
    return first && object_attr_get(first, sym("fontname")) ? object_attr_getsym(first, sym("fontname")) : nullptr;
}

void *clientfontsize(t_inspector *x, double *size) {
    t_object *first = objectlist_first(x->inspectees);
    if (size) *size = first && object_attr_get(first, sym("fontsize")) ? object_attr_getfloat(first, sym("fontsize")) : 0;
    return nullptr;
}

t_atom_long clientfontface(t_inspector *x) {
    t_object *first = objectlist_first(x->inspectees);
    return first && object_attr_get(first, sym("fontface")) ? object_attr_getlong(first, sym("fontface")) : 0;
}

// Hands out a copy of the object pointers, so the caller can keep and free the array while the
// box's list changes. The font view is reported even when there are no objects.
void *getfonttarget(t_inspector *x, t_atom_long *count, t_object ***objects, void **view) {
    if (count) *count = 0;
    if (objects) *objects = nullptr;
    if (view) *view = x->controller ? object_method(x->controller, sym("getfontview")) : nullptr;
    if (!count || !objects || !x->inspectees || x->inspectees->count == 0) return nullptr;
    *objects = reinterpret_cast<t_object **>(sysmem_newptr(uint64_t(x->inspectees->count) * sizeof(t_object *)));
    if (!*objects) return nullptr;
    std::memcpy(*objects, x->inspectees->objects, size_t(x->inspectees->count) * sizeof(t_object *));
    *count = x->inspectees->count;
    return nullptr;
}

// ---- notifications ----

} // namespace

// Tells the font panel which objects and which view it now works on. Without a panel there is
// nothing to do, and without inspected objects the panel gets a count of 0. The atoms are built
// for this one message and freed after it.
void inspector_updatefontpanel(t_inspector *x) {
    if (!x) return;
    t_fontpanel *panel = uikit::fontpanel_get();
    if (!panel) return;
    t_atom_long count = 0;
    t_atom *atoms = x->inspectees ? objectlist_toatoms(x->inspectees, &count) : nullptr;
    t_object *view = x->controller ? static_cast<t_object *>(object_method(x->controller, sym("getfontview"))) : nullptr;
    object_method(panel, sym("set"), count, atoms, view);
    sysmem_freeptr(atoms);
}

namespace {

// Runs later from the low-priority queue, when the controller may already be gone, so it must be
// checked for being alive before any message is sent to it.
void deferredCheckSelection(t_object *controller, t_symbol *, t_atom_long, t_atom *) {
    if (controller && object::isLiveObject(controller)) object_method(controller, sym("checkselection"), t_atom_long(1));
}

// Handles messages from the box itself first, then those from inspected objects, and ignores other
// senders. For attribute messages, data is the attribute object, which is asked for its name.
t_max_err inspector_notify(t_inspector *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    static t_symbol *const sModified = sym("attr_modified"), *const sFree = sym("free");
    if (sender == x) {
        if (x->boxtarget) jbox_notify(&x->box, s, msg, sender, data);
        if (msg == sModified && data) {
            t_symbol *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
            if (name == sym("fontname") && x->dv) jdataview_setfontname(x->dv, x->box.b_fontname);
            if (name == sym("fontsize") && x->dv) jdataview_setfontsize(x->dv, x->box.b_fontsize);
        }
        return KERNEL_ERR_NONE;
    }
    bool fromInner = false;
    t_object *from = senderListOwner(x, static_cast<t_object *>(sender), &fromInner);
    if (!from) return KERNEL_ERR_NONE;
    if (msg == sModified && data) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
        if (!name || !*name->s_name) return KERNEL_ERR_NONE;
        // Rows are found by name alone, so a change in either list reaches the same row. A row
        // that is not shown needs no redraw, because its text is read from the object whenever it
        // is next drawn.
        if (t_attreditor *row = inspector_rowfor(x, name))
            if (row->shown) inspector_redrawvalue(x, row);
        if (name == sym("fontsize") || name == sym("fontname")) inspector_updatefontpanel(x);
        // Switching a parameter on or off can change what the inspector should show. The check is
        // deferred so that it does not run inside the notification of the object being changed.
        if (name == sym("parameter_enable") && x->controller)
            defer_low(x->controller, reinterpret_cast<method>(deferredCheckSelection), nullptr, 0, nullptr);
        if (x->controller) inspector_touchrecent(from, name, attr_isboxattr(from, name));
    } else if (msg == sFree) {
        // The view is emptied before the object leaves the list, because drawing a cell reads from
        // the first object of its row.
        if (x->dv) jdataview_clear(x->dv);
        object_detach_byptr(x, from);
        objectlist_remove(fromInner ? x->inner : x->inspectees, from);
    } else if (msg == sym("attr_setdisabled") && data) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
        t_attreditor *row = inspector_rowfor(x, name);
        if (row && row->shown && x->dv)
            jdataview_enablerow(x->dv, row, object_attr_getdisabled(from, name) ? 0 : 1);
    } else if (msg == sym("attr_setinvisible") && data) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
        t_attreditor *row = inspector_rowfor(x, name);
        const bool inspectable = attr_isinspectable(from, name);
        // An attribute that is no longer inspectable loses its row, and one that becomes
        // inspectable gains a row in the list its object came from. If row and state already
        // agree, nothing happens, so repeated messages do no harm.
        if (row && !inspectable) inspector_deleterow(x, row);
        else if (!row && inspectable) inspector_addrow(x, fromInner ? x->inner : x->inspectees, name, fromInner);
    }
    return KERNEL_ERR_NONE;
}

// Casts a handler of any signature to the generic method type. The compiler can no longer check
// the arguments, so a handler's parameters must match what the sender of its message passes.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

// The attribute reads and writes the object's memory at this offset as a char, so the field must
// be of that size; changing the field's type means changing the type named here.
void addChar(t_class *c, const char *name, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, int32_t(offset)));
}

// The field at the offset must be a double. The default is given as text and is parsed into an
// attribute of the attribute.
void addFloat(t_class *c, const char *name, size_t offset, const char *defaultText) {
    class_addattr(c, attr_offset_new(name, gensym("float64"), 0, nullptr, nullptr, int32_t(offset)));
    if (defaultText) class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, defaultText);
}

} // namespace

void inspector_box_initclass() {
    // Repeated calls are harmless: the class is registered once, and boxClass is set at the end
    // when it is complete.
    if (boxClass) return;
    t_class *c = class_new("inspector", fn(inspector_new), fn(inspector_free), int32_t(sizeof(t_inspector)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, kInspectorClassFlags);
    struct Message {
        const char *name;
        method m;
    };
    const Message messages[] = {
        {"notify", fn(inspector_notify)},
        {"newpatcherview", fn(newpatcherview)},
        {"freepatcherview", fn(freepatcherview)},
        {"containersizechange", fn(containersizechange)},
        {"selectview", fn(selectview)},
        {"selectcategory", fn(selectcategory)},
        {"attr_added", fn(attrAdded)},
        {"attr_deleted", fn(attrDeleted)},
        {"editattr", fn(editattr)},
        {"getselected", fn(getselected)},
        {"cut", fn(cut)},
        {"copy", fn(copy)},
        {"paste", fn(paste)},
        {"textselected", fn(textselected)},
        {"getcelltext", fn(getcelltext)},
        {"getcelltextlength", fn(getcelltextlength)},
        {"getcellvalue", fn(getcellvalue)},
        {"getcellmenu", fn(getcellmenu)},
        {"getcellunitsyms", fn(getcellunitsyms)},
        {"getcellunits", fn(getcellunits)},
        {"setcellunits", fn(setcellunits)},
        {"getcellcolor", fn(getcellcolor)},
        {"getcelldescription", fn(getcelldescription)},
        {"getcellindentlevel", fn(getcellindentlevel)},
        {"getcellfiletypes", fn(getcellfiletypes)},
        {"getcellfilterval", fn(getcellfilterval)},
        {"getrowobject", fn(getrowobject)},
        {"selected", fn(selected)},
        {"doubleclick", fn(doubleclick)},
        {"sortdata", fn(sortdata)},
        {"name_sort", fn(name_sort)},
        {"name_rowcomponent", fn(name_rowcomponent)},
        {"value_rowcomponent", fn(value_rowcomponent)},
        {"name_setvalue", fn(name_setvalue)},
        {"value_setvalue", fn(value_setvalue)},
        {"value_beginchange", fn(value_beginchange)},
        {"value_endchange", fn(value_endchange)},
        {"name_textcolor", fn(name_textcolor)},
        {"name_textstyle", fn(name_textstyle)},
        {"cell_clue", fn(cell_clue)},
        {"columnheaderclue", fn(columnheaderclue)},
        {"clientfontname", fn(clientfontname)},
        {"clientfontsize", fn(clientfontsize)},
        {"clientfontface", fn(clientfontface)},
        {"getfonttarget", fn(getfonttarget)},
    };
    // ATOMTYPE_CANT keeps these methods from being called by typed messages and leaves their
    // arguments unchecked, which they need because they take raw pointers.
    for (const Message &m : messages) class_addmethod(c, m.m, m.name, ATOMTYPE_CANT, 0);

    // The data view can be read through this attribute but not replaced, since the box owns it and
    // frees it.
    class_addattr(c, attr_offset_new("dv", gensym("object"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, nullptr,
                                     nullptr, int32_t(offsetof(t_inspector, dv))));
    addChar(c, "autosize", offsetof(t_inspector, autosize));
    addChar(c, "boxtarget", offsetof(t_inspector, boxtarget));
    addChar(c, "attrvisible", offsetof(t_inspector, attrvisible));
    addChar(c, "cluelookupattr", offsetof(t_inspector, cluelookupattr));
    addChar(c, "showsaveable", offsetof(t_inspector, showsaveable));
    addChar(c, "savelasttab", offsetof(t_inspector, savelasttab));
    class_addattr(c, attribute_new("inspectees", gensym("atom"), ATTR_FLAG_USER_NO_SET, fn(getInspectees),
                                   fn(setInspectees)));
    // Both colours are stored as four consecutive doubles, hence arrays of four float64. The
    // "paint" setting makes a change of colour redraw the box.
    for (auto [name, offset] : {std::pair{"brgba", offsetof(t_inspector, brgba)},
                                std::pair{"frgba", offsetof(t_inspector, frgba)}}) {
        class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, int32_t(offset)));
        class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    }
    addFloat(c, "name_minwidth", offsetof(t_inspector, name_minwidth), "100");
    addFloat(c, "name_maxwidth", offsetof(t_inspector, name_maxwidth), "550");
    addFloat(c, "name_width", offsetof(t_inspector, name_width), "160");
    addFloat(c, "attrname_minwidth", offsetof(t_inspector, attrname_minwidth), "60");
    addFloat(c, "attrname_maxwidth", offsetof(t_inspector, attrname_maxwidth), "450");
    addFloat(c, "attrname_width", offsetof(t_inspector, attrname_width), "120");
    addFloat(c, "value_minwidth", offsetof(t_inspector, value_minwidth), "100");
    addFloat(c, "value_maxwidth", offsetof(t_inspector, value_maxwidth), "450");
    addFloat(c, "value_width", offsetof(t_inspector, value_width), "180");
    addFloat(c, "rowheight", offsetof(t_inspector, rowheight), "24");
    class_addattr(c, attr_offset_new("clueclass", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_inspector, clueclass))));
    addChar(c, "objtype", offsetof(t_inspector, objtype));
    for (const char *inset : {"top_inset", "bottom_inset"}) {
        const size_t offset = std::strcmp(inset, "top_inset") == 0 ? offsetof(t_inspector, top_inset)
                                                                   : offsetof(t_inspector, bottom_inset);
        class_addattr(c, attr_offset_new(inset, gensym("long"), 0, nullptr, fn(setInset), int32_t(offset)));
    }
    class_addattr(c, attr_offset_new("controller", gensym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_inspector, controller))));
    addChar(c, "modal", offsetof(t_inspector, modal));
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_attr_addattr_parse(c, "fontsize", "default", gensym("float64"), 0, "10.");
    class_register(gensym("box"), c);
    boxClass = c;
}

// Returns the object as an inspector, or null if it is something else. The live check comes before
// object_class, which would read freed memory if the pointer were stale.
t_inspector *inspectorOf(t_object *o) {
    if (!o || !boxClass || !object::isLiveObject(o)) return nullptr;
    if (object_class(o) == boxClass) return reinterpret_cast<t_inspector *>(o);
    return nullptr;
}

t_attreditor *inspector_rowfor(t_inspector *x, t_symbol *name) {
    if (!x || !x->rows || !name) return nullptr;
    auto it = x->rows->find(name);
    return it == x->rows->end() ? nullptr : it->second;
}

t_attreditor *inspector_getselectedrow(t_inspector *x) {
    if (!x || !x->dv) return nullptr;
    t_rowref *selection = jdataview_getselected(x->dv);
    // The selection is an array of row references, of which the first is used. The array is a
    // temporary copy to be freed, while the row it names still belongs to the box.
    t_attreditor *row = selection ? rowOf(selection[0]) : nullptr;
    sysmem_freeptr(selection);
    return row;
}

// Makes a row and appends it to the first section of the view. This function does not enter the
// row in x->rows itself; finding and freeing it by name depend on attreditor_new, which is given
// the box. Returns null when no row was made.
t_attreditor *inspector_addrow(t_inspector *x, t_objectlist *objects, t_symbol *name, bool objectattr) {
    t_attreditor *row = attreditor_new(x, objects, name, true, objectattr);
    if (row && x->dv) jdataview_section_addrow(x->dv, jdataview_getnthsection(x->dv, 0), row);
    return row;
}

// The order matters: the view drops its reference first, then the table entry goes while row->name
// can still be read, and the row is freed last. The caller's pointer is invalid afterwards.
void inspector_deleterow(t_inspector *x, t_attreditor *row) {
    if (!row) return;
    if (x->dv) jdataview_deleterow(x->dv, row);
    x->rows->erase(row->name);
    object_free(row);
}

// Redraws the value cell alone; the drawing then asks for the text again, so the new value needs
// no handing over.
void inspector_redrawvalue(t_inspector *x, t_attreditor *row) {
    if (x->dv && row) jdataview_redrawcell(x->dv, colValue(), row);
}

} // namespace tessel::inspector
