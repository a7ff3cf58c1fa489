// The table of the Parameters window: a box ("param_hub_windata") that is
// the client of a data view whose rows are a hub's parameter objects and
// whose columns are their settings. Each column names its row component
// and its edits by its short name ("order_rowcomponent",
// "order_setvalue"); an edit goes through the editing controller of the
// parameter's own patcher, so it is one undoable step there. The table
// follows the hub's notifications: parameters added, removed and changed.
// The tool column's menu reveals a parameter's box and sets or takes its
// initial value. Main thread only.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/console_window.h"
#include "box/box_view_services.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_hub.h"
#include "params/param_symbols.h"
#include "params/parameters_table.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/params/parameter.h"

using tessel::M;

namespace tessel::params {

namespace {

constexpr int32_t kTableBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;
// The data view's cell kinds, and the tool cell's options: the item's
// position is the value, the cell is painted by the column, a button.
constexpr t_atom_long kCheckBox = 1, kText = 2, kMenu = 5, kToolOptions = 13;
// addColumns skips a width of 0, so the data view's own default stands. The -1 is nonzero and does
// reach jcolumn_setmaxwidth.
constexpr int kDefault = 0, kNoMaximum = -1;

// One row describes a column completely: addColumns builds the column from it, rowComponent
// answers its kind, and params_table_initclass registers its two messages. The name is also the
// attribute name that edits and redraws use.
struct ColumnSpec {
    const char *name;
    const char *label;
    int width, min, max;
    t_atom_long kind;
    bool numeric, hideable, sortable, textColour, hidden;
};

// The columns in order; a width of 0 keeps the data view's default.
constexpr ColumnSpec kColumns[] = {
    {"tool", "", 21, 21, 21, kMenu, false, false, false, false, false},
    {"parameter_order", "#", 30, kDefault, kDefault, kText, true, true, true, true, false},
    {"parameter_mapping_index", "Map#", 40, kDefault, kDefault, kText, true, true, true, false, true},
    {"parameter_linknames", "L", 20, 20, 20, kCheckBox, true, true, true, false, false},
    {"parameter_longname", "Name", 100, kDefault, 200, kText, false, false, true, true, false},
    {"parameter_scriptname", "Scripting Name", 100, kDefault, kDefault, kText, false, true, true, true, true},
    {"parameter_shortname", "Short Name", 80, kDefault, kDefault, kText, false, true, true, true, false},
    {"parameter_type", "Type", 50, kDefault, kDefault, kMenu, false, true, true, true, false},
    {"parameter_range", "Range", 60, kDefault, kDefault, kText, false, true, true, true, false},
    {"parameter_modmode", "Mod Mode", 80, kDefault, kDefault, kMenu, false, true, true, true, false},
    {"parameter_modrange", "Mod Range", 80, kDefault, kDefault, kText, false, true, true, true, false},
    {"parameter_invisible", "Visibility", 70, kDefault, kDefault, kMenu, false, true, true, true, false},
    {"parameter_unitstyle", "Unit Style", 70, kDefault, kDefault, kMenu, false, true, true, true, false},
    {"parameter_units", "Custom Units", 70, kDefault, kDefault, kText, false, true, true, true, true},
    {"parameter_exponent", "Exponent", 60, kDefault, kDefault, kText, false, true, true, true, false},
    {"parameter_steps", "Steps", kDefault, kDefault, kDefault, kText, true, true, true, true, false},
    {"parameter_speedlim", "Speedlim", kDefault, kDefault, kDefault, kText, true, true, true, true, false},
    {"parameter_defer", "D", 20, 20, 20, kCheckBox, true, true, true, false, false},
    {"parameter_initial_enable", "I", 20, 20, 20, kCheckBox, true, true, true, false, false},
    {"parameter_initial", "Initial Value", 80, kDefault, kDefault, kText, true, true, true, true, false},
    {"parameter_liveval", "Lin Value", 70, kDefault, kDefault, kText, true, true, true, true, true},
    {"parameter_maxval", "Value", 100, kDefault, kNoMaximum, kText, true, true, true, true, false},
};

// The cells whose enabled state follows the parameter's editability.
constexpr const char *kStatefulColumns[] = {
    "parameter_type",      "parameter_initial_enable", "parameter_initial",  "parameter_range",
    "parameter_unitstyle", "parameter_units",          "parameter_exponent", "parameter_steps",
    "parameter_modmode",   "parameter_modrange",       "parameter_liveval",  "parameter_speedlim",
    "parameter_defer",     "parameter_mapping_index",  "parameter_linknames", "parameter_invisible",
    "parameter_maxval"};

// Set only after the class has been registered, so a non-null value means tableNew can allocate
// from it.
t_class *s_tableClass = nullptr;
// The sort the data view runs: one for the whole program, as sorts do not
// nest.
t_jdataview_sortinfo s_sort{};

t_symbol *sym(const char *s) { return gensym(s); }

// Names without the prefix come back whole: "parameter_order" gives "order", and "tool" stays
// "tool". The result points into the argument and lives as long as it does.
const char *shortName(const char *column) {
    return std::strncmp(column, "parameter_", 10) ? column : column + 10;
}

// Used both to tell a column its messages and to register the methods under them, so the two
// spellings cannot drift apart.
t_symbol *messageOf(const char *column, const char *suffix) {
    return sym((std::string(shortName(column)) + suffix).c_str());
}

// A row reference is the parameter object's own address. The check turns a null or foreign
// reference into null, which the callbacks below take to mean that there is nothing to show or
// edit.
t_param_object *rowParam(t_rowref row) {
    auto *o = static_cast<t_object *>(row);
    return isParamObject(o) ? reinterpret_cast<t_param_object *>(o) : nullptr;
}

bool live(const void *o) { return o && tessel::object::isLiveObject(o); }

// Gives null for a dead owner. An owner without a box in its obex is returned itself, so the
// result can be an object that is not a box.
t_object *ownerBox(t_param_object *p) {
    if (!p || !live(p->owner)) return nullptr;
    t_object *box = nullptr;
    object_obex_lookup(p->owner, psym().boxKey, &box);
    return box ? box : p->owner;
}

// The owner's box shown in a view of its patcher and tinged there; with
// `front` its window comes forward (opened when needed).
void revealOwner(t_param_object *p, bool front) {
    t_object *box = ownerBox(p);
    if (!box) return;
    t_object *view = app::revealObject(box, front);
    // No live view may come back, in which case there is nothing to tinge.
    if (!live(view)) return;
    t_atom a;
    atom_setobj(&a, box);
    void *one = reinterpret_cast<void *>(t_atom_long(1));
    object_method(view, sym("tinge"), one, &a, nullptr, one, one, nullptr);
}

// Asks params_cell_editable afresh for each listed column, because one setting can decide whether
// others may be edited. The order, name and tool cells are not in the list and keep their state.
void updateCellStates(ParamsTable *x, t_param_object *p) {
    for (const char *column : kStatefulColumns)
        jdataview_enablecell(x->dv, sym(column), p, params_cell_editable(p, sym(column)) ? 1 : 0);
}

// The row as a whole follows parameter_bogus, while its cells follow their own editability.
void enableAndUpdate(ParamsTable *x, t_param_object *p) {
    jdataview_enablerow(x->dv, p, p->parameter_bogus == kParamLive ? 1 : 0);
    updateCellStates(x, p);
}

// The rows vector mirrors what the data view holds. A parameter already in it is ignored, so a
// repeated param_add notification does not give a second row.
void addRow(ParamsTable *x, t_param_object *p) {
    if (!p || std::find(x->rows->begin(), x->rows->end(), p) != x->rows->end()) return;
    x->rows->push_back(p);
    jdataview_addrow(x->dv, p);
}

void removeRow(ParamsTable *x, t_param_object *p) {
    // The pointer is looked up in rows first, so the data view is asked to delete only a row it
    // was given.
    auto it = std::find(x->rows->begin(), x->rows->end(), p);
    if (it == x->rows->end()) return;
    x->rows->erase(it);
    jdataview_deleterow(x->dv, p);
}

// An id of 0 or less counts as no sort column. Without that test an unsorted view and an unknown
// column could compare as equal.
bool sortedBy(ParamsTable *x, t_symbol *column) {
    const t_atom_long id = jdataview_getsortcolumnid(x->dv);
    return id > 0 && id == jdataview_columnname2id(x->dv, column);
}

// A change touches more than its own cell. First come the effects on other cells or the row, then
// the redraw of the cell, and last the sort, which has to see the new value.
void paramModified(ParamsTable *x, const ParamModify *m) {
    if (!m || !rowParam(m->parameter) || !m->attribute) return;
    t_param_object *p = m->parameter;
    const ParamSymbols &s = psym();
    t_symbol *a = m->attribute;
    if (a == s.parameter_bogus) {
        jdataview_enablerow(x->dv, p, p->parameter_bogus == kParamLive ? 1 : 0);
    } else if (a == s.parameter_linknames) {
        // getCellTextColour picks the colour of the long name from parameter_linknames, so the
        // name cell is out of date although its text has not changed.
        jdataview_redrawcell(x->dv, s.parameter_longname, p);
    } else if (a == s.parameter_type || a == s.parameter_modmode || a == s.parameter_initial_enable ||
               a == s.parameter_unitstyle || a == s.parameter_invisible) {
        // These settings can decide which other cells may be edited: a new type, for instance, may
        // open or close the range and the unit style.
        updateCellStates(x, p);
    }
    // The cell itself shows the new setting.
    jdataview_redrawcell(x->dv, a, p);
    // Rows can move only if the changed setting is the one they are sorted by; a new order number
    // leaves a table sorted by name as it is.
    if (sortedBy(x, a)) jdataview_resort(x->dv);
}

// ---- the data view's questions ----

void *getCellText(ParamsTable *, t_symbol *column, t_rowref row, char *text, t_atom_long room) {
    // Longer text is cut to the room given and still ends in a null character. A row that is no
    // parameter writes an empty string.
    if (!text || room <= 0) return nullptr;
    std::snprintf(text, size_t(room), "%s", params_cell_text(rowParam(row), column).c_str());
    return nullptr;
}

// On entry the count is the room in argv, on return the number of atoms written: a caller with
// room for 4 that asks for a menu cell gets back 1.
void *getCellValue(ParamsTable *, t_symbol *column, t_rowref row, t_atom_long *argc, t_atom *argv) {
    if (!argc) return nullptr;
    *argc = params_cell_value(rowParam(row), column, *argc, argv);
    return nullptr;
}

// The items go into the caller's atoms (room for *count); the enabled
// flags into a new block the caller frees.
void *getCellMenu(ParamsTable *, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *items, char **enabled,
                  t_atom_long *current) {
    if (!count) return nullptr;
    // The room is saved before the count is cleared, so an early return reports no items and no
    // flags block.
    const t_atom_long room = *count;
    *count = 0;
    if (enabled) *enabled = nullptr;
    CellMenuItems menu;
    t_param_object *p = rowParam(row);
    if (!params_cell_menu(p, column, menu) || !items) return nullptr;
    // Items beyond the caller's room are dropped, and the flags block is cut to the same length,
    // so flag i belongs to item i.
    const t_atom_long n = std::min(room, t_atom_long(menu.items.size()));
    for (t_atom_long i = 0; i < n; ++i) atom_setsym(items + i, menu.items[size_t(i)]);
    if (enabled && n > 0) {
        *enabled = static_cast<char *>(sysmem_newptr(n));
        if (*enabled) std::memcpy(*enabled, menu.enabled.data(), size_t(n));
    }
    if (current) {
        // The label the cell shows is the ticked item.
        t_atom shown;
        *current = -1;
        // Both sides are interned symbols made from the same translated label, so comparing
        // pointers is enough. The tool column has no current item and stays at -1, as does a value
        // whose label is not among the items.
        if (column != sym("tool") && params_cell_value(p, column, 1, &shown) == 1)
            for (t_atom_long i = 0; i < n; ++i)
                if (atom_getsym(&shown) == menu.items[size_t(i)]) *current = i;
    }
    *count = n;
    return nullptr;
}

void *getCellEditable(ParamsTable *, t_symbol *column, t_rowref row) {
    return params_cell_editable(rowParam(row), column) ? reinterpret_cast<void *>(1) : nullptr;
}

// Settings the user cannot change are grey; a long name linked to the
// box's scripting name is blue.
void *getCellTextColour(ParamsTable *, t_symbol *column, t_rowref row, t_jrgba *colour) {
    t_param_object *p = rowParam(row);
    // The editability is worked out before the null checks because it is also the return value. A
    // row without a parameter counts as not editable and leaves the colour as it was.
    const bool editable = params_cell_editable(p, column);
    if (!colour || !p) return reinterpret_cast<void *>(intptr_t(editable));
    if (!editable) *colour = t_jrgba{0.75, 0.75, 0.75, 1};
    else if (column == psym().parameter_longname && p->parameter_linknames)
        *colour = t_jrgba{73 / 255., 190 / 255., 1, 1};
    return reinterpret_cast<void *>(intptr_t(editable));
}

// The reference is already the object, so no lookup is needed.
void *getRowObject(ParamsTable *, t_rowref row) { return row; }

// Selecting a row shows the box without bringing its window forward; only the tool menu's first
// item does that.
void *selectedRow(ParamsTable *, t_rowref row) {
    revealOwner(rowParam(row), false);
    return nullptr;
}

// Registered for every column under its own message name, so the column has to be looked up here.
// For an unknown column the two outputs are left as they were.
void *rowComponent(ParamsTable *, t_symbol *column, t_rowref, t_atom_long *kind, t_atom_long *options) {
    if (!column) return nullptr;
    for (const ColumnSpec &c : kColumns)
        if (column == sym(c.name)) {
            if (kind) *kind = c.kind;
            if (options) *options = column == sym("tool") ? kToolOptions : 0;
        }
    // The info setting has no entry in kColumns, yet its messages are registered, so its kind is
    // answered here.
    if (column == psym().parameter_info) {
        if (kind) *kind = kText;
        if (options) *options = 0;
    }
    return nullptr;
}

// Every column's edit: the setting's value through the parameter's own
// patcher's editing controller, so it is one undoable step there.
void *setValue(ParamsTable *x, t_symbol *column, t_rowref row, t_atom_long argc, t_atom *argv) {
    t_param_object *p = rowParam(row);
    if (!p || !column || !p->owner) return nullptr;
    // The view sends what the cell holds, such as a menu label. It has to become the attribute's
    // own value first: choosing "Enum" in the type column sends 2 to the setter.
    std::vector<t_atom> value = params_cell_setting(column, argc, argv);
    parameter_setattr_undoable(column, t_atom_long(value.size()), value.data(), p);
    // The table is checked again after the edit, so its data view is left alone if the edit has
    // ended the table. The whole row is redrawn because one setting can change how others show.
    if (live(x) && x->dv) jdataview_redrawrow(x->dv, row);
    return nullptr;
}

// The argument is the position in kToolItems. The separator at 1 and positions outside the menu
// fall to the default case and do nothing.
void *toolSetValue(ParamsTable *, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    t_param_object *p = rowParam(row);
    if (!p || argc < 1 || !argv) return nullptr;
    const bool hasInitial = p->parameter_initial && atomarray_getsize(p->parameter_initial) > 0;
    switch (atom_getlong(argv)) {
    case 0:
        revealOwner(p, true);
        break;
    case 2:
        // The menu enables this item for a stored initial value alone, but the action also needs
        // parameter_initial_enable; otherwise choosing it changes nothing.
        if (p->parameter_initial_enable && hasInitial) {
            t_atom *av = nullptr;
            int32_t n = 0;
            atomarray_getatoms(p->parameter_initial, &n, &av);
            object_attr_setvalueof(p, psym().parameter_maxval, n, av);
        }
        break;
    case 3:
        // With initial values on, the current value is taken as the initial one. With them off,
        // this step switches them on and does not call object_parameter_current_to_initial itself.
        if (p->parameter_initial_enable && p->owner) object_parameter_current_to_initial(p->owner);
        else object_attr_setlong(p, psym().parameter_initial_enable, 1);
        break;
    default:
        break;
    }
    return nullptr;
}

// The "#" column: by order, equal orders by long name byte by byte.
void *orderSort(ParamsTable *, t_rowref a, t_rowref b) {
    t_param_object *pa = rowParam(a), *pb = rowParam(b);
    if (!pa || !pb) return nullptr;
    // The orders are compared as numbers, so 2 comes before 10. The names are looked at only when
    // the orders are equal.
    int c = pa->parameter_order < pb->parameter_order ? -1 : pa->parameter_order > pb->parameter_order ? 1 : 0;
    if (!c) c = std::strcmp(pa->parameter_longname->s_name, pb->parameter_longname->s_name);
    // The direction comes from s_sort. For orders 2 and 10 the comparison gives -1, so the answer
    // is 1 with a nonzero direction and null with a zero one.
    const bool first = s_sort.direction ? c <= 0 : c >= 0;
    return first ? reinterpret_cast<void *>(1) : nullptr;
}

// Keeps a copy of the sort's settings for orderSort, which is not handed the direction itself.
// This message therefore has to arrive before the comparisons of the same sort.
void *sortData(ParamsTable *, t_symbol *, t_jdataview_sortinfo *info) {
    if (info) s_sort = *info;
    return nullptr;
}

// The clues name the window and the column; the clue window looks the
// text up.
void clueOf(t_symbol *column, char *title, char *text, char *reference) {
    // Both buffers are written with a limit of 256 bytes, so a caller has to provide at least that
    // much for each one it passes.
    if (title) std::snprintf(title, 256, "%s", "paramswindow");
    if (text) std::snprintf(text, 256, "%s", column ? column->s_name : "");
    if (reference) *reference = 1;
}

void *columnClue(ParamsTable *, t_symbol *column, char *title, char *text, char *reference) {
    clueOf(column, title, text, reference);
    return nullptr;
}

void *cellClue(ParamsTable *, t_symbol *column, t_rowref, char *title, char *text, char *reference, char *style) {
    clueOf(column, title, text, reference);
    if (style) *style = 0;
    return nullptr;
}

// The tool cell: a teal circle (grey for a parameter whose box is gone)
// with a white "p".
void *toolPaint(ParamsTable *x, t_object *view, t_symbol *, t_rowref row, double width, double, t_atom_long,
                t_atom_long) {
    // Without a view there is no drawing context, and then nothing is painted.
    t_jgraphics *g = view ? box::viewDrawingContext(view) : nullptr;
    t_param_object *p = rowParam(row);
    if (!g || !p) return nullptr;
    // The circle is placed from the width alone, and the same offset serves for both directions.
    // At the column's fixed width of 21 it is 2.5, so the circle spans 2.5 to 15.5.
    const double at = width / 2 - 8;
    if (p->parameter_bogus != kParamLive) jgraphics_set_source_rgba(g, 0.5, 0.5, 0.5, 1);
    else jgraphics_set_source_rgba(g, 61 / 255., 164 / 255., 181 / 255., 1);
    jgraphics_ellipse(g, at, at, 13, 13);
    jgraphics_fill(g);
    // The layout is made at the first paint and then reused for every row, so its position comes
    // from the width of that first cell. The fixed width of the tool column, with 21 as minimum
    // and maximum, keeps it right for later ones.
    if (!x->toolLayout) {
        x->toolLayout = jtextlayout_create();
        t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 10);
        jtextlayout_set(x->toolLayout, "p", font, width / 2 - 5, width / 2 - 10, 20, 20, 0, 0);
        const t_jrgba white{1, 1, 1, 1};
        jtextlayout_settextcolor(x->toolLayout, &white);
        jfont_destroy(font);
    }
    jtextlayout_draw(x->toolLayout, g);
    return nullptr;
}

// ---- the box ----

void *newPatcherView(ParamsTable *x, t_object *view) {
    // The data view has to learn of each patcher view that shows the box; freePatcherView takes
    // back the same view when it goes.
    jdataview_patchervis(x->dv, &x->box.b_ob, view);
    return nullptr;
}

void *freePatcherView(ParamsTable *x, t_object *view) {
    jdataview_patcherinvis(x->dv, view);
    return nullptr;
}

// The data view works out the size that fits its content, and the result goes back to the box
// through the two output pointers.
void *containerSizeChange(ParamsTable *x, double width, double height, double *outWidth, double *outHeight) {
    return reinterpret_cast<void *>(
        jdataview_containersizechange(&x->box.b_ob, width, height, outWidth, outHeight, 1, 1));
}

t_max_err tableNotify(ParamsTable *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    const ParamSymbols &sy = psym();
    // Messages from the hub end here, including those with no branch below, and do not reach
    // jbox_notify. After params_table_forgethub the hub is null and the sender test keeps this
    // branch shut.
    if (sender && sender == x->hub) {
        if (msg == sy.param_add) {
            if (t_param_object *p = rowParam(data)) {
                // The row has to exist before its states are set, and the sort comes last so that
                // it covers the new row.
                addRow(x, p);
                enableAndUpdate(x, p);
                jdataview_resort(x->dv);
            }
        } else if (msg == sy.param_remove) {
            // The pointer serves only as a key into the rows, so it is not put through rowParam.
            removeRow(x, static_cast<t_param_object *>(data));
        } else if (msg == gensym("param_modify")) {
            paramModified(x, static_cast<ParamModify *>(data));
        } else if (msg == sy.param_valuechanged) {
            // The changed parameter is not looked at, so both value columns are redrawn for all
            // rows. No sort follows, and rows sorted by value stay where they are while values
            // move.
            jdataview_redrawcolumn(x->dv, sy.parameter_liveval);
            jdataview_redrawcolumn(x->dv, sy.parameter_maxval);
        } else if (msg == sy.freeSel) {
            // The hub is going away, so its rows are dropped with it, and the table stays as an
            // empty one that can show a hub again.
            params_table_forgethub(x);
        }
        return KERNEL_ERR_NONE;
    }
    if (sender && sender == x->dv && msg == sym("visibilitychanged")) {
        // Columns can be shown or hidden by the user, so the cell states are sent again for each
        // row once the set of visible columns has changed.
        for (t_param_object *p : *x->rows) updateCellStates(x, p);
        return KERNEL_ERR_NONE;
    }
    // Anything else, such as a change to the box's own attributes, gets the standard box handling.
    return jbox_notify(&x->box, s, msg, sender, data);
}

// Expects the attributes to have been read already, since the row height and the selection colour
// are copied into the data view here.
void addColumns(ParamsTable *x) {
    t_jdataview *dv = x->dv;
    // The data view sends its questions and the messages named below to this client, so the box
    // has to answer under exactly these names.
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setheight(dv, t_atom_long(x->rowheight));
    jdataview_setselectcolor(dv, &x->selectcolor);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setautosizerightcolumn(dv, 1);
    jdataview_setcolumnheadercluemsg(dv, sym("columnclue"));
    for (const ColumnSpec &spec : kColumns) {
        t_jcolumn *c = jdataview_addcolumn(dv, sym(spec.name), nullptr);
        if (!c) continue;
        jcolumn_setlabel(c, sym(spec.label[0] ? str_tr(spec.label) : ""));
        if (spec.min) jcolumn_setminwidth(c, spec.min);
        if (spec.max) jcolumn_setmaxwidth(c, spec.max);
        if (spec.width) jcolumn_setwidth(c, spec.width);
        jcolumn_setnumeric(c, spec.numeric);
        jcolumn_sethideable(c, spec.hideable);
        jcolumn_setsortable(c, spec.sortable);
        // For "parameter_order" these are "order_rowcomponent" and "order_setvalue", the names
        // params_table_initclass registers.
        jcolumn_setrowcomponentmsg(c, messageOf(spec.name, "_rowcomponent"));
        jcolumn_setvaluemsg(c, messageOf(spec.name, "_setvalue"), nullptr, nullptr);
        jcolumn_setcellcluemsg(c, sym("cellclue"));
        if (spec.textColour) jcolumn_setcelltextcolormsg(c, sym("getcelltextcolor"));
        if (!std::strcmp(spec.name, "tool")) jcolumn_setcustompaint(c, sym("tool_paint"));
        // Only this column brings its own comparison, which lets equal order numbers fall back to
        // the long name.
        if (!std::strcmp(spec.name, "parameter_order")) jcolumn_setcustomsort(c, sym("order_sort"));
        // A hidden column still exists, so it can be shown later, as params_table_show does with
        // the mapping index.
        if (spec.hidden) jcolumn_setvisible(c, 0);
    }
}

void *tableNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    // The box is made only from a single dictionary argument; other arguments give no object.
    if (argc != 1 || !d) return nullptr;
    auto *x = static_cast<ParamsTable *>(object_alloc(s_tableClass));
    if (!x) return nullptr;
    if (jbox_new(&x->box, kTableBoxFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The defaults go in before the dictionary is processed, so a saved colour or row height
    // replaces them.
    x->brgba = t_jrgba{1, 1, 1, 1};
    x->frgba = t_jrgba{0.95, 0.95, 0.95, 1};
    x->selectcolor = t_jrgba{0.57, 0.54, 0.31, 1};
    x->rowheight = 18;
    attr_dictionary_process(x, d);
    object_attr_clearsetflags(x);
    // The vector has to exist before the table attaches to the data view, because tableNotify
    // walks it when the view reports a visibility change.
    x->rows = new std::vector<t_param_object *>;
    x->dv = jdataview_new();
    if (x->dv) {
        addColumns(x);
        // Attaching makes the data view's notifications arrive in tableNotify; tableFree undoes
        // it.
        object_attach_byptr_register(x, x->dv, psym().nobox);
    }
    jbox_ready(&x->box);
    return x;
}

// Also runs for a box whose jbox_new failed, before rows and dv were made, which is why both are
// tested on the way and the toolLayout too.
void tableFree(ParamsTable *x) {
    params_table_forgethub(x);
    if (x->dv) {
        // Detached before it is released, so the table is no longer a client when the data view
        // goes. The cleared dv then matches no sender in tableNotify.
        object_detach_byptr(x, x->dv);
        object_free(x->dv);
    }
    x->dv = nullptr;
    if (x->toolLayout) jtextlayout_destroy(x->toolLayout);
    x->toolLayout = nullptr;
    jbox_free(&x->box);
    delete x->rows;
    x->rows = nullptr;
}

void addColour(t_class *c, const char *name, size_t offset) {
    // The four float64 values are the red, green, blue and alpha of a t_jrgba, stored in place at
    // the given offset; the setter is the shared one for colours.
    class_addattr(c, attr_offset_array_new(name, sym("float64"), 4, 0, nullptr, M(jgraphics_attr_setrgba), 0,
                                           int32_t(offset)));
    // The paint property makes a change of the colour redraw the box.
    class_attr_addattr_parse(c, name, "paint", sym("long"), 0, "1");
}

} // namespace

// Returns the table to its state before params_table_show, and may be called again or without a
// hub. It is used when the hub is freed and when the table itself is.
void params_table_forgethub(ParamsTable *x) {
    // The hub may already be gone, so it is detached only if it is still live; the pointer is
    // cleared in either case.
    if (x->hub && live(x->hub)) object_detach_byptr(x, x->hub);
    x->hub = nullptr;
    if (x->rows) x->rows->clear();
    if (x->dv) jdataview_clear(x->dv);
}

// Expects a table without a hub. An earlier one is not detached here, so params_table_forgethub
// has to come first when the table changes hubs.
void params_table_show(ParamsTable *x, t_object *hub, bool mapColumn) {
    x->hub = hub;
    // Attached before the list is read, so the table is already a client for the additions and
    // removals that follow.
    object_attach_byptr_register(x, hub, psym().nobox);
    if (t_jcolumn *map = jdataview_getnamedcolumn(x->dv, psym().parameter_mapping_index))
        jcolumn_setvisible(map, mapColumn ? 1 : 0);
    const std::vector<t_param_object *> list = param_hub_list(reinterpret_cast<t_param_hub *>(hub));
    // The rows come in the hub's own order. Their states are set in a second pass, once all the
    // rows exist.
    for (t_param_object *p : list) addRow(x, p);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->parameter_bogus == kParamLive) jdataview_enablerow(x->dv, *it, 1);
        updateCellStates(x, *it);
    }
}

// May be called repeatedly: once registration has succeeded, the stored class is returned. After a
// failure nothing is stored and null is returned, so callers have to check.
t_class *params_table_initclass() {
    if (s_tableClass) return s_tableClass;
    t_class *c = class_new("param_hub_windata", M(tableNew), M(tableFree), int32_t(sizeof(ParamsTable)), nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!c) return nullptr;
    jbox_initclass(c, JBOX_FONTATTR);
    // The data view is exposed for reading only, as the table creates and frees it itself.
    class_addattr(c, attr_offset_new("dv", sym("object"), ATTR_FLAG_USER_NO_SET | ATTR_FLAG_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(ParamsTable, dv))));
    addColour(c, "brgba", offsetof(ParamsTable, brgba));
    addColour(c, "frgba", offsetof(ParamsTable, frgba));
    addColour(c, "selectcolor", offsetof(ParamsTable, selectcolor));
    class_addattr(c, attr_offset_new("rowheight", sym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(ParamsTable, rowheight))));
    class_attr_addattr_parse(c, "patching_rect", "default", sym("float64"), 0, "0. 0. 200. 200.");
    struct Entry {
        method m;
        const char *name;
    };
    const Entry entries[] = {
        {M(newPatcherView), "newpatcherview"},
        {M(freePatcherView), "freepatcherview"},
        {M(containerSizeChange), "containersizechange"},
        {M(tableNotify), "notify"},
        {M(getCellText), "getcelltext"},
        {M(getCellValue), "getcellvalue"},
        {M(getCellMenu), "getcellmenu"},
        {M(getCellEditable), "getcelleditable"},
        {M(getCellTextColour), "getcelltextcolor"},
        {M(getRowObject), "getrowobject"},
        {M(selectedRow), "selectedrow"},
        {M(orderSort), "order_sort"},
        {M(sortData), "sortdata"},
        {M(columnClue), "columnclue"},
        {M(cellClue), "cellclue"},
        {M(toolPaint), "tool_paint"},
        {M(rowComponent), "info_rowcomponent"},
        {M(setValue), "info_setvalue"},
    };
    // The messages carry raw pointers and not plain atoms, so they are registered as
    // ATOMTYPE_CANT, which keeps them from being sent as ordinary messages in a patcher.
    for (const Entry &e : entries) class_addmethod(c, e.m, e.name, ATOMTYPE_CANT, 0);
    // Each entry of kColumns gets its pair of messages, so a new column needs no line of its own
    // here. All share setValue except the tool column, whose menu runs actions and stores no
    // setting.
    for (const ColumnSpec &spec : kColumns) {
        class_addmethod(c, M(rowComponent), messageOf(spec.name, "_rowcomponent")->s_name, ATOMTYPE_CANT, 0);
        const bool tool = !std::strcmp(spec.name, "tool");
        class_addmethod(c, tool ? M(toolSetValue) : M(setValue), messageOf(spec.name, "_setvalue")->s_name,
                        ATOMTYPE_CANT, 0);
    }
    if (class_register(psym().box, c) != KERNEL_ERR_NONE) return nullptr;
    s_tableClass = c;
    return c;
}

} // namespace tessel::params
