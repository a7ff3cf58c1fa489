// The exported accessors of boxes: each reads or writes one attribute of the
// box (or of the object it holds) through the attribute interface, so the
// box's own setter and the change notification run as for a message. The
// few that work on the box record directly follow.
#include <cstring>

#include "box/box_internal.h"
#include "object/liveness.h"
#include "patcher/accessor_support.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/runtime/common_symbols.h"
#include "tessel/runtime/post.h"

using namespace tessel::patcher;
using tessel::box::asBox;

namespace {

t_common_symbols_table *common() { return common_symbols_gettable(); }

// A null box, attribute name or rectangle ends in the generic error before the attribute call. The
// name is tested too because it may come straight from a caller, as in jbox_get_rect_for_sym, or
// be an entry of the ui table that is still null.
t_max_err rectOf(t_object *b, t_symbol *name, t_rect *r) {
    return b && name && r ? object_attr_get_rect(b, name, r) : t_max_err(KERNEL_ERR_GENERIC);
}
// Same guards as rectOf. The compound setters below rely on them: a null rectangle fails in their
// first call, so nothing has been written yet.
t_max_err setRectOf(t_object *b, t_symbol *name, const t_rect *r) {
    return b && name && r ? object_attr_set_rect(b, name, r) : t_max_err(KERNEL_ERR_GENERIC);
}

// The rectangle a view shows the box in.
t_symbol *rectFor(t_object *view) {
    // Without a view the patching rectangle is chosen, so a null view is a valid argument of the
    // two rect_for_view accessors and not an error.
    return view && patcherview_get_presentation(view) ? ui.presentation_rect : ui.patching_rect;
}

// Replaces a text field of the box record with a copy of the text.
t_max_err storeText(t_object *box, char *t_jbox::*field, const char *text) {
    t_jbox *b = asBox(box);
    if (!b) return KERNEL_ERR_GENERIC;
    // The old string goes before the new text is read, so the text passed in must not point into
    // the field's present string.
    sysmem_freeptr(b->*field);
    // Cleared at once, so that an empty text or a failed allocation leaves a null field and not a
    // pointer to freed memory.
    b->*field = nullptr;
    // Null and "" both mean "no text": the field stays null and the call succeeds, so readers of
    // the field must expect null.
    if (!text || !*text) return KERNEL_ERR_NONE;
    // The extra byte holds the terminating zero, which memcpy carries over with the text: "abc"
    // gives n = 4.
    size_t n = std::strlen(text) + 1;
    if ((b->*field = sysmem_newptr(n))) std::memcpy(b->*field, text, n);
    return KERNEL_ERR_NONE;
}

} // namespace

char jbox_get_hidden(t_object *b) { return getFlag(b, ui.hidden); }
char jbox_get_background(t_object *b) { return getFlag(b, ui.background); }
char jbox_get_ignoreclick(t_object *b) { return getFlag(b, ui.ignoreclick); }
char jbox_get_drawfirstin(t_object *b) { return getFlag(b, ui.drawfirstin); }
char jbox_get_outline(t_object *b) { return getFlag(b, ui.outline); }
char jbox_get_growy(t_object *b) { return getFlag(b, ui.growy); }
char jbox_get_growboth(t_object *b) { return getFlag(b, ui.growboth); }
char jbox_get_nogrow(t_object *b) { return getFlag(b, ui.nogrow); }
char jbox_get_drawinlast(t_object *b) { return getFlag(b, ui.drawinlast); }
char jbox_get_mousedragdelta(t_object *b) { return getFlag(b, ui.mousedragdelta); }
char jbox_get_canhilite(t_object *b) { return getFlag(b, ui.canhilite); }
// The names of hinttrack and imprint come from the common symbol table, unlike the neighbouring
// flags, which use the ui table.
char jbox_get_hinttrack(t_object *b) { return getFlag(b, common()->s_hinttrack); }
char jbox_get_imprint(t_object *b) { return getFlag(b, common()->s_imprint); }
char jbox_get_presentation(t_object *b) { return getFlag(b, ui.presentation); }
t_symbol *jbox_get_tesselclass(t_object *b) { return getSymbol(b, ui.tesselclass); }
t_symbol *jbox_get_id(t_object *b) { return getSymbol(b, ui.id); }
t_symbol *jbox_get_varname(t_object *b) { return getSymbol(b, ui.varname); }
t_symbol *jbox_get_fontname(t_object *b) { return getSymbol(b, ui.fontname); }
t_object *jbox_get_patcher(t_object *b) { return getObject(b, ui.patcher); }
t_object *jbox_get_nextobject(t_object *b) { return getObject(b, ui.nextobject); }
t_object *jbox_get_prevobject(t_object *b) { return getObject(b, ui.prevobject); }
t_object *jbox_get_textfield(t_object *b) { return getObject(b, ui.textfield); }
double jbox_get_fontsize(t_object *b) { return getNumber(b, ui.fontsize); }
// Differs from jbox_get_fontname only in the table that supplies the attribute name.
t_symbol *jbox_get_fontname_internal(t_object *b) { return getSymbol(b, common()->s_fontname); }
// The size is narrowed to float here, so 12.1 comes back as the nearest float, while
// jbox_get_fontsize returns a double.
float jbox_get_fontsize_internal(t_object *b) { return float(getNumber(b, common()->s_fontsize)); }

t_max_err jbox_get_patching_rect(t_object *b, t_rect *r) { return rectOf(b, ui.patching_rect, r); }
t_max_err jbox_get_presentation_rect(t_object *b, t_rect *r) { return rectOf(b, ui.presentation_rect, r); }
t_max_err jbox_get_rect_for_view(t_object *b, t_object *view, t_rect *r) { return rectOf(b, rectFor(view), r); }
t_max_err jbox_get_rect_for_sym(t_object *b, t_symbol *attr, t_rect *r) { return rectOf(b, attr, r); }
t_max_err jbox_get_patching_position(t_object *b, t_pt *p) {
    // The point is tested here because the addresses of its members are formed before getPair
    // runs. The pair is filled in the order x, y.
    return p ? getPair(b, ui.patching_position, &p->x, &p->y) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_get_presentation_position(t_object *b, t_pt *p) {
    return p ? getPair(b, ui.presentation_position, &p->x, &p->y) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_get_patching_size(t_object *b, t_size *s) {
    // The pair maps to width first, then height; the size setters pass it in the same order.
    return s ? getPair(b, ui.patching_size, &s->width, &s->height) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_get_presentation_size(t_object *b, t_size *s) {
    return s ? getPair(b, ui.presentation_size, &s->width, &s->height) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_get_color(t_object *b, t_jrgba *c) {
    return b && ui.color ? object_attr_getcolor(b, ui.color, c) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err jbox_set_hidden(t_object *b, char v) { return setFlag(b, ui.hidden, v); }
t_max_err jbox_set_background(t_object *b, char v) { return setFlag(b, ui.background, v); }
t_max_err jbox_set_ignoreclick(t_object *b, char v) { return setFlag(b, ui.ignoreclick, v); }
t_max_err jbox_set_outline(t_object *b, char v) { return setFlag(b, ui.outline, v); }
t_max_err jbox_set_mousedragdelta(t_object *b, char v) { return setFlag(b, ui.mousedragdelta, v); }
t_max_err jbox_set_hinttrack(t_object *b, char v) { return setFlag(b, common()->s_hinttrack, v); }
t_max_err jbox_set_varname(t_object *b, t_symbol *name) { return setSymbol(b, ui.varname, name); }
t_max_err jbox_set_fontname(t_object *b, t_symbol *name) { return setSymbol(b, ui.fontname, name); }
t_max_err jbox_set_fontsize(t_object *b, double size) { return setNumber(b, ui.fontsize, size); }
t_max_err jbox_set_patching_rect(t_object *b, const t_rect *r) { return setRectOf(b, ui.patching_rect, r); }
t_max_err jbox_set_presentation_rect(t_object *b, const t_rect *r) { return setRectOf(b, ui.presentation_rect, r); }
t_max_err jbox_set_rect(t_object *b, const t_rect *r) {
    // Presentation goes first, and its error returns before the patching rectangle is touched. If
    // only the second call fails, its error is returned and the presentation rectangle keeps the
    // new value, as nothing is rolled back.
    if (t_max_err err = setRectOf(b, ui.presentation_rect, r)) return err;
    return setRectOf(b, ui.patching_rect, r);
}
t_max_err jbox_set_rect_for_view(t_object *b, t_object *view, const t_rect *r) { return setRectOf(b, rectFor(view), r); }
t_max_err jbox_set_rect_for_sym(t_object *b, t_symbol *attr, const t_rect *r) { return setRectOf(b, attr, r); }
t_max_err jbox_set_patching_position(t_object *b, const t_pt *p) {
    // The test must come first, since p is dereferenced to pass x and y by value.
    return p ? setPair(b, ui.patching_position, p->x, p->y) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_set_presentation_position(t_object *b, const t_pt *p) {
    return p ? setPair(b, ui.presentation_position, p->x, p->y) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_set_position(t_object *b, const t_pt *p) {
    // Same order and early return as jbox_set_rect: a null point fails here, with neither position
    // changed.
    if (t_max_err err = jbox_set_presentation_position(b, p)) return err;
    return jbox_set_patching_position(b, p);
}
t_max_err jbox_set_patching_size(t_object *b, const t_size *s) {
    return s ? setPair(b, ui.patching_size, s->width, s->height) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_set_presentation_size(t_object *b, const t_size *s) {
    return s ? setPair(b, ui.presentation_size, s->width, s->height) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err jbox_set_size(t_object *b, const t_size *s) {
    // Presentation before patching again, so an error here leaves the patching size as it was.
    if (t_max_err err = jbox_set_presentation_size(b, s)) return err;
    return jbox_set_patching_size(b, s);
}
t_max_err jbox_set_color(t_object *b, const t_jrgba *c) {
    return b && ui.color ? object_attr_setcolor(b, ui.color, c) : t_max_err(KERNEL_ERR_GENERIC);
}

t_object *jbox_get_object(t_object *box) {
    if (!box) return nullptr;
    t_jbox *b = asBox(box);
    // An object that is no box, or a box that holds nothing, stands for itself, so a non-null
    // argument never gives null.
    return b && b->b_object ? b->b_object : box;
}

// The member pointer picks which string storeText replaces. The record is written directly, so no
// attribute setter is called on this path.
t_max_err jbox_set_hintstring(t_object *b, const char *text) { return storeText(b, &t_jbox::b_hint, text); }
t_max_err jbox_store_annotation(t_object *b, const char *text) { return storeText(b, &t_jbox::b_annotation, text); }

t_object *jbox_dragtarget(t_object *box, char flag) {
    if (!box) return nullptr;
    // Looked up on the first call only and kept for later ones.
    static t_symbol *const sDrag = gensym("dragtarget");
    // zgetfn reports an object that is not one and answers nothing for it.
    method m = zgetfn(box, sDrag);
    // This test must stay ahead of both returns below: one calls into the object, the other reads
    // its box record.
    if (!tessel::object::isLiveObject(box)) return nullptr;
    // Going through signed char gives the same number whether plain char is signed or not: 0xFF
    // arrives as -1 either way. The handler's answer is final, so a null from it is returned and
    // the held object is not tried.
    if (m) return static_cast<t_object *>(reinterpret_cast<void *(*)(t_object *, t_atom_long)>(m)(box, static_cast<signed char>(flag)));
    // With no handler of its own, the box offers the object it holds, or itself.
    return jbox_get_object(box);
}
