// The exported accessors of patchers, patcher views, patch cords and text
// fields: one attribute each through the attribute interface, plus the
// patcher predicates, the parent lookup, the file-version getters, the
// send-context counter and a view's coordinate conversions.
#include "object/liveness.h"
#include "patcher/accessor_support.h"
#include "patcher/patcher_internal.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"

using namespace tessel::patcher;

namespace {

// Internal to this file and changed only by jpatcher_inc_tesselsendcontext. It starts at 0, so 0
// is never the first value handed out.
int32_t sendContext = 0;

// The pointers are tested before the attribute call, so a null object, name or destination gives
// KERNEL_ERR_GENERIC and leaves *r untouched. The name counts too, because a symbol from the ui
// table can still be null before set-up. Past the guard, the attribute call's own error code goes
// back unchanged. Patchers and views share this helper.
t_max_err rectOf(t_object *o, t_symbol *name, t_rect *r) {
    return o && name && r ? object_attr_get_rect(o, name, r) : t_max_err(KERNEL_ERR_GENERIC);
}
// Same guard as rectOf: with a null argument no attribute is written and the caller gets
// KERNEL_ERR_GENERIC.
t_max_err setRectOf(t_object *o, t_symbol *name, const t_rect *r) {
    return o && name && r ? object_attr_set_rect(o, name, r) : t_max_err(KERNEL_ERR_GENERIC);
}
// The caller picks the attribute name, since the kinds of object keep their colours under
// different names: "patchlinecolor" for a cord, ui.locked_bgcolor for a patcher, ui.textcolor or
// ui.bgcolor for a text field. On a null argument *c keeps its old contents, so check the result
// before using the colour.
t_max_err colorOf(t_object *o, t_symbol *name, t_jrgba *c) {
    return o && name && c ? object_attr_getcolor(o, name, c) : t_max_err(KERNEL_ERR_GENERIC);
}
// Counterpart of colorOf. A getter and setter pair must pass the same name, or a colour that was
// set would not be the one read back.
t_max_err setColorOf(t_object *o, t_symbol *name, const t_jrgba *c) {
    return o && name && c ? object_attr_setcolor(o, name, c) : t_max_err(KERNEL_ERR_GENERIC);
}
// A name outside the shared table: it answers only once set-up has made
// the shared symbols, like those in it.
t_symbol *afterSetup(const char *name) { return ui.object ? gensym(name) : nullptr; }

} // namespace

// The ui symbol is read from the shared table on each call and not cached here, so a getter called
// after set-up sees the finished symbol even if it was also called before.
t_object *jpatcher_get_firstobject(t_object *p) { return getObject(p, ui.firstobject); }
t_object *jpatcher_get_lastobject(t_object *p) { return getObject(p, ui.lastobject); }
t_object *jpatcher_get_firstline(t_object *p) { return getObject(p, ui.firstline); }
t_object *jpatcher_get_firstview(t_object *p) { return getObject(p, ui.firstview); }
t_object *jpatcher_get_box(t_object *p) { return getObject(p, ui.box); }
t_object *jpatcher_get_controller(t_object *p) { return getObject(p, ui.controller); }
t_object *jpatcher_get_toppatcher(t_object *p) { return getObject(p, ui.toppatcher); }
t_object *jpatcher_get_collective(t_object *p) { return getObject(p, ui.collective); }
t_symbol *jpatcher_get_title(t_object *p) { return getSymbol(p, ui.title); }
t_symbol *jpatcher_get_name(t_object *p) { return getSymbol(p, ui.name); }
t_symbol *jpatcher_get_filepath(t_object *p) { return getSymbol(p, ui.filepath); }
t_symbol *jpatcher_get_filename(t_object *p) { return getSymbol(p, ui.filename); }
t_symbol *jpatcher_get_tesselclass(t_object *p) { return getSymbol(p, ui.tesselclass); }
t_symbol *jpatcher_get_parentclass(t_object *p) { return getSymbol(p, ui.parentclass); }
char jpatcher_get_dirty(t_object *p) { return getFlag(p, ui.dirty); }
char jpatcher_get_bglocked(t_object *p) { return getFlag(p, ui.bglocked); }
char jpatcher_get_presentation(t_object *p) { return getFlag(p, ui.presentation); }
char jpatcher_get_noedit(t_object *p) { return getFlag(p, ui.noedit); }
char jpatcher_get_locked(t_object *p) { return getFlag(p, ui.locked); }
t_atom_long jpatcher_get_count(t_object *p) { return getLong(p, ui.count); }
// Only the low byte of the attribute counts, and it is read as signed: 1 gives 1, 255 gives -1,
// 200 gives -56 and 256 gives 0. The explicit signed char keeps this the same on platforms where
// plain char is unsigned.
int32_t jpatcher_get_fileversion(t_object *p) {
    return int32_t(static_cast<signed char>(getLong(p, afterSetup("fileversion")) & 0xFF));
}
t_max_err jpatcher_get_rect(t_object *p, t_rect *r) { return rectOf(p, ui.rect, r); }
// A patcher's background colour is read from ui.locked_bgcolor, not from the ui.bgcolor that text
// fields use. jpatcher_set_bgcolor writes the same attribute, so the two agree.
t_max_err jpatcher_get_bgcolor(t_object *p, t_jrgba *c) { return colorOf(p, ui.locked_bgcolor, c); }
t_max_err jpatcher_set_title(t_object *p, t_symbol *title) { return setSymbol(p, ui.title, title); }
t_max_err jpatcher_set_dirty(t_object *p, char v) { return setFlag(p, ui.dirty, v); }
t_max_err jpatcher_set_locked(t_object *p, char v) { return setFlag(p, ui.locked, v); }
t_max_err jpatcher_set_rect(t_object *p, const t_rect *r) { return setRectOf(p, ui.rect, r); }
t_max_err jpatcher_set_bgcolor(t_object *p, const t_jrgba *c) { return setColorOf(p, ui.locked_bgcolor, c); }

// The array holds the destinations in the order x, y. getNumbers receives it as a bare pointer, so
// the count 2 has to match the array's length.
t_max_err jpatcher_get_gridsize(t_object *p, double *x, double *y) {
    double *out[2] = {x, y};
    return getNumbers(p, ui.gridsize, 2, out);
}

// The values go in the same x, y order that jpatcher_get_gridsize uses; change both together or
// the axes swap.
t_max_err jpatcher_set_gridsize(t_object *p, double x, double y) {
    const double v[2] = {x, y};
    return setSingles(p, ui.gridsize, 2, v);
}

// Unlike the getters above, this goes through the patcher structure itself and needs no attribute
// name. The parent is tested before its ob member is addressed, so a patcher without a parent
// gives null.
t_object *jpatcher_get_parentpatcher(t_object *p) {
    t_jpatcher *parent = parentOf(asPatcher(p));
    return parent ? &parent->ob : nullptr;
}

// The order of the tests matters. The class symbol comes first, because while it is null a null
// class name would compare equal to it. Liveness comes before object_classname, which has to look
// into the object, so a stale pointer gives 0 instead of being read. The names are compared as
// pointers, which works because a symbol exists once per name.
t_atom_long jpatcher_is_patcher(t_object *x) {
    if (!ui.jpatcher || !x || !tessel::object::isLiveObject(x)) return 0;
    return object_classname(x) == ui.jpatcher ? 1 : 0;
}

// Box is the default: a missing symbol, an empty name and "box" all give 1, and another name gives
// 0. A 1 therefore also comes back when no namespace could be read, and does not prove that one
// was set. The null test must stay ahead of the s_name access. The attribute's symbol is made on
// the first call and kept, without waiting for set-up as afterSetup does.
t_atom_long jpatcher_is_boxnamespace(t_object *p) {
    static t_symbol *const sNamespace = gensym("classnamespace");
    t_symbol *ns = getSymbol(p, sNamespace);
    if (!ns || !*ns->s_name || ns == gensym("box")) return 1;
    return 0;
}

// A constant that depends on no patcher, whereas jpatcher_get_fileversion reads the value a given
// patcher carries.
int32_t jpatcher_get_currentfileversion(void) { return 1; }

// Returns the value after the increment: the first call gives 1, the second 2. The count is shared
// by all callers, so one caller may see gaps between its own numbers.
int32_t jpatcher_inc_tesselsendcontext(void) { return ++sendContext; }

char patcherview_get_visible(t_object *v) { return getFlag(v, ui.visible); }
// Views and patchers share the symbols ui.locked, ui.presentation and ui.rect. The object passed
// in decides whose attribute is reached, so setting it here addresses the view and not its
// patcher.
char patcherview_get_locked(t_object *v) { return getFlag(v, ui.locked); }
char patcherview_get_presentation(t_object *v) { return getFlag(v, ui.presentation); }
double patcherview_get_zoomfactor(t_object *v) { return getNumber(v, ui.zoomfactor); }
t_object *patcherview_get_nextview(t_object *v) { return getObject(v, ui.nextview); }
t_object *patcherview_get_patcher(t_object *v) { return getObject(v, ui.patcher); }
t_object *patcherview_get_topview(t_object *v) { return getObject(v, ui.topview); }
t_max_err patcherview_get_rect(t_object *v, t_rect *r) { return rectOf(v, ui.rect, r); }
t_max_err patcherview_set_visible(t_object *v, char on) { return setFlag(v, ui.visible, on); }
t_max_err patcherview_set_locked(t_object *v, char on) { return setFlag(v, ui.locked, on); }
t_max_err patcherview_set_presentation(t_object *v, char on) { return setFlag(v, ui.presentation, on); }
// No range check happens here; z is handed to setNumber as it came.
t_max_err patcherview_set_zoomfactor(t_object *v, double z) { return setNumber(v, ui.zoomfactor, z); }
t_max_err patcherview_set_rect(t_object *v, const t_rect *r) { return setRectOf(v, ui.rect, r); }

// The conversion is a method found by name, and it is called on the object the second lookup
// returns, which need not be v. If either lookup gives null, nothing is called and *cx and *cy
// keep their old values. With no return code to tell, a caller should initialise both beforehand.
void patcherview_screen_to_canvas(t_object *v, int32_t sx, int32_t sy, double *cx, double *cy) {
    method m = object_method_direct_getmethod(v, gensym("screentocanvas"));
    auto *target = static_cast<t_object *>(object_method_direct_getobject(v, gensym("screentocanvas")));
    // The cast must match the signature of the method bound to "screentocanvas" exactly, because
    // integers and doubles are passed differently and the compiler cannot check the call.
    if (m && target) reinterpret_cast<void (*)(t_object *, int32_t, int32_t, double *, double *)>(m)(target, sx, sy, cx, cy);
}

// The reverse conversion, with the types swapped: doubles go in and whole screen coordinates come
// out. As above, *sx and *sy stay unwritten when the method or its target is not found.
void patcherview_canvas_to_screen(t_object *v, double cx, double cy, int32_t *sx, int32_t *sy) {
    method m = object_method_direct_getmethod(v, gensym("canvastoscreen"));
    auto *target = static_cast<t_object *>(object_method_direct_getobject(v, gensym("canvastoscreen")));
    if (m && target) reinterpret_cast<void (*)(t_object *, double, double, int32_t *, int32_t *)>(m)(target, cx, cy, sx, sy);
}

t_object *jpatchline_get_box1(t_object *l) { return getObject(l, ui.box1); }
t_object *jpatchline_get_box2(t_object *l) { return getObject(l, ui.box2); }
t_object *jpatchline_get_nextline(t_object *l) { return getObject(l, ui.nextline); }
// "wiretap" is not in the shared table, so afterSetup supplies the symbol, and the name is null
// until set-up has run.
t_object *jpatchline_get_wiretap(t_object *l) { return getObject(l, afterSetup("wiretap")); }
t_atom_long jpatchline_get_outletnum(t_object *l) { return getLong(l, ui.outletnum); }
t_atom_long jpatchline_get_inletnum(t_object *l) { return getLong(l, ui.inletnum); }
t_atom_long jpatchline_get_nummidpoints(t_object *l) { return getLong(l, ui.nummidpoints); }
char jpatchline_get_hidden(t_object *l) { return getFlag(l, ui.hidden); }
char jpatchline_get_pending(t_object *l) { return getFlag(l, ui.pending); }
char jpatchline_get_straightstart(t_object *l) { return getFlag(l, ui.straightstart); }
char jpatchline_get_straightend(t_object *l) { return getFlag(l, ui.straightend); }
double jpatchline_get_straightthresh(t_object *l) { return getNumber(l, ui.straightthresh); }
t_max_err jpatchline_set_hidden(t_object *l, char v) { return setFlag(l, ui.hidden, v); }
t_max_err jpatchline_set_straightstart(t_object *l, char v) { return setFlag(l, ui.straightstart, v); }
t_max_err jpatchline_set_straightend(t_object *l, char v) { return setFlag(l, ui.straightend, v); }
t_max_err jpatchline_set_straightthresh(t_object *l, double v) { return setNumber(l, ui.straightthresh, v); }

// Both destinations are required: if one is null the call fails before the attribute is read, so
// the other is not filled in alone.
t_max_err jpatchline_get_startpoint(t_object *l, double *x, double *y) {
    if (!x || !y) return KERNEL_ERR_GENERIC;
    double *out[2] = {x, y};
    return getNumbers(l, ui.startpoint, 2, out);
}

// Same rule as for the start point: a caller wanting one coordinate must still pass a place for
// both.
t_max_err jpatchline_get_endpoint(t_object *l, double *x, double *y) {
    if (!x || !y) return KERNEL_ERR_GENERIC;
    double *out[2] = {x, y};
    return getNumbers(l, ui.endpoint, 2, out);
}

// A cord keeps its colour as "patchlinecolor": the colour accessors use it.
t_max_err jpatchline_get_color(t_object *l, t_jrgba *c) { return colorOf(l, afterSetup("patchlinecolor"), c); }
// Uses the same name as the getter. Before set-up afterSetup gives null, so setColorOf returns
// KERNEL_ERR_GENERIC and the cord is left as it was.
t_max_err jpatchline_set_color(t_object *l, const t_jrgba *c) {
    return setColorOf(l, afterSetup("patchlinecolor"), c);
}

t_object *textfield_get_owner(t_object *t) { return getObject(t, ui.owner); }
t_symbol *textfield_get_emptytext(t_object *t) { return getSymbol(t, ui.emptytext); }
char textfield_get_editonclick(t_object *t) { return getFlag(t, ui.editonclick); }
char textfield_get_selectallonedit(t_object *t) { return getFlag(t, ui.selectallonedit); }
char textfield_get_noactivate(t_object *t) { return getFlag(t, ui.noactivate); }
char textfield_get_readonly(t_object *t) { return getFlag(t, ui.readonly); }
char textfield_get_wordwrap(t_object *t) { return getFlag(t, ui.wordwrap); }
char textfield_get_useellipsis(t_object *t) { return getFlag(t, ui.useellipsis); }
char textfield_get_autoscroll(t_object *t) { return getFlag(t, ui.autoscroll); }
char textfield_get_wantsreturn(t_object *t) { return getFlag(t, ui.wantsreturn); }
char textfield_get_wantstab(t_object *t) { return getFlag(t, ui.wantstab); }
char textfield_get_underline(t_object *t) { return getFlag(t, ui.underline); }
char textfield_get_autofixwidth(t_object *t) { return getFlag(t, ui.autofixwidth); }
// Justification travels as a char through the same helper as the on/off attributes, so its values
// have to fit in a char.
char textfield_get_justification(t_object *t) { return getFlag(t, ui.justification); }
t_max_err textfield_get_textcolor(t_object *t, t_jrgba *c) { return colorOf(t, ui.textcolor, c); }
t_max_err textfield_get_bgcolor(t_object *t, t_jrgba *c) { return colorOf(t, ui.bgcolor, c); }
t_max_err textfield_set_emptytext(t_object *t, t_symbol *s) { return setSymbol(t, ui.emptytext, s); }
t_max_err textfield_set_editonclick(t_object *t, char v) { return setFlag(t, ui.editonclick, v); }
t_max_err textfield_set_selectallonedit(t_object *t, char v) { return setFlag(t, ui.selectallonedit, v); }
t_max_err textfield_set_noactivate(t_object *t, char v) { return setFlag(t, ui.noactivate, v); }
t_max_err textfield_set_readonly(t_object *t, char v) { return setFlag(t, ui.readonly, v); }
t_max_err textfield_set_wordwrap(t_object *t, char v) { return setFlag(t, ui.wordwrap, v); }
t_max_err textfield_set_useellipsis(t_object *t, char v) { return setFlag(t, ui.useellipsis, v); }
t_max_err textfield_set_autoscroll(t_object *t, char v) { return setFlag(t, ui.autoscroll, v); }
t_max_err textfield_set_wantsreturn(t_object *t, char v) { return setFlag(t, ui.wantsreturn, v); }
t_max_err textfield_set_wantstab(t_object *t, char v) { return setFlag(t, ui.wantstab, v); }
t_max_err textfield_set_underline(t_object *t, char v) { return setFlag(t, ui.underline, v); }
t_max_err textfield_set_autofixwidth(t_object *t, char v) { return setFlag(t, ui.autofixwidth, v); }
t_max_err textfield_set_justification(t_object *t, char v) { return setFlag(t, ui.justification, v); }
t_max_err textfield_set_textcolor(t_object *t, const t_jrgba *c) { return setColorOf(t, ui.textcolor, c); }
t_max_err textfield_set_bgcolor(t_object *t, const t_jrgba *c) { return setColorOf(t, ui.bgcolor, c); }

// The order is left, top, right, bottom, and the count 4 must match the array.
// textfield_set_textmargins relies on the same order.
t_max_err textfield_get_textmargins(t_object *t, double *left, double *top, double *right, double *bottom) {
    double *out[4] = {left, top, right, bottom};
    return getNumbers(t, ui.textmargins, 4, out);
}

// For example, margins of left 4, top 2, right 6 and bottom 3 are passed on as {4, 2, 6, 3}. All
// four are written together, so to change one, read the others first and pass them back.
t_max_err textfield_set_textmargins(t_object *t, double left, double top, double right, double bottom) {
    const double v[4] = {left, top, right, bottom};
    return setSingles(t, ui.textmargins, 4, v);
}
