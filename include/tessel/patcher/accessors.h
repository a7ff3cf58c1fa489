/* Exported accessors of boxes, patchers, views, patch cords and text
 * fields. Each names one attribute and goes through the attribute
 * interface, so the class's own setter and the "attr_modified"
 * notification run as for a message. Getters of one value answer 0, null
 * or 0.0 for a missing object or attribute; setters and getters into the
 * caller's storage return -1 for a missing object, a missing attribute or
 * a null output. Flags are signed 8-bit values. */
#ifndef TESSEL_PATCHER_ACCESSORS_H
#define TESSEL_PATCHER_ACCESSORS_H

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Boxes. */
TESSEL_API char jbox_get_hidden(t_object *b);
TESSEL_API char jbox_get_background(t_object *b);
TESSEL_API char jbox_get_ignoreclick(t_object *b);
TESSEL_API char jbox_get_drawfirstin(t_object *b);
TESSEL_API char jbox_get_outline(t_object *b);
TESSEL_API char jbox_get_growy(t_object *b);
TESSEL_API char jbox_get_growboth(t_object *b);
TESSEL_API char jbox_get_nogrow(t_object *b);
TESSEL_API char jbox_get_drawinlast(t_object *b);
TESSEL_API char jbox_get_mousedragdelta(t_object *b);
TESSEL_API char jbox_get_canhilite(t_object *b);
TESSEL_API char jbox_get_hinttrack(t_object *b);
TESSEL_API char jbox_get_imprint(t_object *b);
TESSEL_API char jbox_get_presentation(t_object *b);
TESSEL_API t_symbol *jbox_get_tesselclass(t_object *b);
TESSEL_API t_symbol *jbox_get_id(t_object *b);
TESSEL_API t_symbol *jbox_get_varname(t_object *b);
TESSEL_API t_symbol *jbox_get_fontname(t_object *b);
TESSEL_API t_object *jbox_get_patcher(t_object *b);
TESSEL_API t_object *jbox_get_nextobject(t_object *b);
TESSEL_API t_object *jbox_get_prevobject(t_object *b);
TESSEL_API t_object *jbox_get_textfield(t_object *b);
TESSEL_API double jbox_get_fontsize(t_object *b);
/* The box constructor's own font getters (names from the common symbols). */
TESSEL_API t_symbol *jbox_get_fontname_internal(t_object *b);
TESSEL_API float jbox_get_fontsize_internal(t_object *b);

TESSEL_API t_max_err jbox_get_patching_rect(t_object *b, t_rect *r);
TESSEL_API t_max_err jbox_get_presentation_rect(t_object *b, t_rect *r);
TESSEL_API t_max_err jbox_get_rect_for_view(t_object *b, t_object *view, t_rect *r);
TESSEL_API t_max_err jbox_get_rect_for_sym(t_object *b, t_symbol *attr, t_rect *r);
TESSEL_API t_max_err jbox_get_patching_position(t_object *b, t_pt *pos);
TESSEL_API t_max_err jbox_get_presentation_position(t_object *b, t_pt *pos);
TESSEL_API t_max_err jbox_get_patching_size(t_object *b, t_size *size);
TESSEL_API t_max_err jbox_get_presentation_size(t_object *b, t_size *size);
TESSEL_API t_max_err jbox_get_color(t_object *b, t_jrgba *color);

TESSEL_API t_max_err jbox_set_hidden(t_object *b, char v);
TESSEL_API t_max_err jbox_set_background(t_object *b, char v);
TESSEL_API t_max_err jbox_set_ignoreclick(t_object *b, char v);
TESSEL_API t_max_err jbox_set_outline(t_object *b, char v);
TESSEL_API t_max_err jbox_set_mousedragdelta(t_object *b, char v);
TESSEL_API t_max_err jbox_set_hinttrack(t_object *b, char v);
TESSEL_API t_max_err jbox_set_varname(t_object *b, t_symbol *name);
TESSEL_API t_max_err jbox_set_fontname(t_object *b, t_symbol *name);
TESSEL_API t_max_err jbox_set_fontsize(t_object *b, double size);
TESSEL_API t_max_err jbox_set_patching_rect(t_object *b, const t_rect *r);
TESSEL_API t_max_err jbox_set_presentation_rect(t_object *b, const t_rect *r);
/* The presentation attribute first; the patching one only when that worked. */
TESSEL_API t_max_err jbox_set_rect(t_object *b, const t_rect *r);
TESSEL_API t_max_err jbox_set_rect_for_view(t_object *b, t_object *view, const t_rect *r);
TESSEL_API t_max_err jbox_set_rect_for_sym(t_object *b, t_symbol *attr, const t_rect *r);
TESSEL_API t_max_err jbox_set_patching_position(t_object *b, const t_pt *pos);
TESSEL_API t_max_err jbox_set_presentation_position(t_object *b, const t_pt *pos);
TESSEL_API t_max_err jbox_set_position(t_object *b, const t_pt *pos);
TESSEL_API t_max_err jbox_set_patching_size(t_object *b, const t_size *size);
TESSEL_API t_max_err jbox_set_presentation_size(t_object *b, const t_size *size);
TESSEL_API t_max_err jbox_set_size(t_object *b, const t_size *size);
TESSEL_API t_max_err jbox_set_color(t_object *b, const t_jrgba *color);

/* The box's contained object, or the box itself; null for null. */
TESSEL_API t_object *jbox_get_object(t_object *b);
/* Replace the hint or annotation text with a copy (null clears it);
 * -1 for a box that is not one. */
TESSEL_API t_max_err jbox_set_hintstring(t_object *b, const char *text);
TESSEL_API t_max_err jbox_store_annotation(t_object *b, const char *text);
/* The object that takes drags aimed at the box. */
TESSEL_API t_object *jbox_dragtarget(t_object *b, char flag);

/* Patchers. */
TESSEL_API t_object *jpatcher_get_firstobject(t_object *p);
TESSEL_API t_object *jpatcher_get_lastobject(t_object *p);
TESSEL_API t_object *jpatcher_get_firstline(t_object *p);
TESSEL_API t_object *jpatcher_get_firstview(t_object *p);
TESSEL_API t_object *jpatcher_get_box(t_object *p);
TESSEL_API t_object *jpatcher_get_controller(t_object *p);
TESSEL_API t_object *jpatcher_get_toppatcher(t_object *p);
TESSEL_API t_object *jpatcher_get_collective(t_object *p);
TESSEL_API t_symbol *jpatcher_get_title(t_object *p);
TESSEL_API t_symbol *jpatcher_get_name(t_object *p);
TESSEL_API t_symbol *jpatcher_get_filepath(t_object *p);
TESSEL_API t_symbol *jpatcher_get_filename(t_object *p);
TESSEL_API t_symbol *jpatcher_get_tesselclass(t_object *p);
TESSEL_API t_symbol *jpatcher_get_parentclass(t_object *p);
TESSEL_API char jpatcher_get_dirty(t_object *p);
TESSEL_API char jpatcher_get_bglocked(t_object *p);
TESSEL_API char jpatcher_get_presentation(t_object *p);
TESSEL_API char jpatcher_get_noedit(t_object *p);
TESSEL_API char jpatcher_get_locked(t_object *p);
TESSEL_API t_atom_long jpatcher_get_count(t_object *p);
TESSEL_API int32_t jpatcher_get_fileversion(t_object *p);
TESSEL_API t_max_err jpatcher_get_rect(t_object *p, t_rect *r);
TESSEL_API t_max_err jpatcher_get_bgcolor(t_object *p, t_jrgba *color);
TESSEL_API t_max_err jpatcher_set_title(t_object *p, t_symbol *title);
TESSEL_API t_max_err jpatcher_set_dirty(t_object *p, char v);
TESSEL_API t_max_err jpatcher_set_locked(t_object *p, char v);
TESSEL_API t_max_err jpatcher_set_rect(t_object *p, const t_rect *r);
TESSEL_API t_max_err jpatcher_set_bgcolor(t_object *p, const t_jrgba *color);
TESSEL_API t_max_err jpatcher_get_gridsize(t_object *p, double *x, double *y);
TESSEL_API t_max_err jpatcher_set_gridsize(t_object *p, double x, double y);
TESSEL_API t_object *jpatcher_get_parentpatcher(t_object *p);
TESSEL_API t_atom_long jpatcher_is_patcher(t_object *x);
TESSEL_API t_atom_long jpatcher_is_boxnamespace(t_object *p);
TESSEL_API int32_t jpatcher_get_currentfileversion(void);
TESSEL_API int32_t jpatcher_inc_tesselsendcontext(void);

/* Patcher views. */
TESSEL_API char patcherview_get_visible(t_object *v);
TESSEL_API char patcherview_get_locked(t_object *v);
TESSEL_API char patcherview_get_presentation(t_object *v);
TESSEL_API double patcherview_get_zoomfactor(t_object *v);
TESSEL_API t_object *patcherview_get_nextview(t_object *v);
TESSEL_API t_object *patcherview_get_patcher(t_object *v);
TESSEL_API t_object *patcherview_get_topview(t_object *v);
TESSEL_API t_max_err patcherview_get_rect(t_object *v, t_rect *r);
TESSEL_API t_max_err patcherview_set_visible(t_object *v, char on);
TESSEL_API t_max_err patcherview_set_locked(t_object *v, char on);
TESSEL_API t_max_err patcherview_set_presentation(t_object *v, char on);
TESSEL_API t_max_err patcherview_set_zoomfactor(t_object *v, double z);
TESSEL_API t_max_err patcherview_set_rect(t_object *v, const t_rect *r);
TESSEL_API void patcherview_screen_to_canvas(t_object *v, int32_t sx, int32_t sy, double *cx, double *cy);
TESSEL_API void patcherview_canvas_to_screen(t_object *v, double cx, double cy, int32_t *sx, int32_t *sy);

/* Patch cords. The colour accessors read and write the cord's
 * "patchlinecolor". */
TESSEL_API t_object *jpatchline_get_box1(t_object *l);
TESSEL_API t_object *jpatchline_get_box2(t_object *l);
TESSEL_API t_object *jpatchline_get_nextline(t_object *l);
TESSEL_API t_object *jpatchline_get_wiretap(t_object *l);
TESSEL_API t_atom_long jpatchline_get_outletnum(t_object *l);
TESSEL_API t_atom_long jpatchline_get_inletnum(t_object *l);
TESSEL_API t_atom_long jpatchline_get_nummidpoints(t_object *l);
TESSEL_API char jpatchline_get_hidden(t_object *l);
TESSEL_API char jpatchline_get_pending(t_object *l);
TESSEL_API char jpatchline_get_straightstart(t_object *l);
TESSEL_API char jpatchline_get_straightend(t_object *l);
TESSEL_API double jpatchline_get_straightthresh(t_object *l);
TESSEL_API t_max_err jpatchline_set_hidden(t_object *l, char v);
TESSEL_API t_max_err jpatchline_set_straightstart(t_object *l, char v);
TESSEL_API t_max_err jpatchline_set_straightend(t_object *l, char v);
TESSEL_API t_max_err jpatchline_set_straightthresh(t_object *l, double v);
TESSEL_API t_max_err jpatchline_get_startpoint(t_object *l, double *x, double *y);
TESSEL_API t_max_err jpatchline_get_endpoint(t_object *l, double *x, double *y);
TESSEL_API t_max_err jpatchline_get_color(t_object *l, t_jrgba *color);
TESSEL_API t_max_err jpatchline_set_color(t_object *l, const t_jrgba *color);

/* Text fields of boxes. */
TESSEL_API t_object *textfield_get_owner(t_object *t);
TESSEL_API t_symbol *textfield_get_emptytext(t_object *t);
TESSEL_API char textfield_get_editonclick(t_object *t);
TESSEL_API char textfield_get_selectallonedit(t_object *t);
TESSEL_API char textfield_get_noactivate(t_object *t);
TESSEL_API char textfield_get_readonly(t_object *t);
TESSEL_API char textfield_get_wordwrap(t_object *t);
TESSEL_API char textfield_get_useellipsis(t_object *t);
TESSEL_API char textfield_get_autoscroll(t_object *t);
TESSEL_API char textfield_get_wantsreturn(t_object *t);
TESSEL_API char textfield_get_wantstab(t_object *t);
TESSEL_API char textfield_get_underline(t_object *t);
TESSEL_API char textfield_get_autofixwidth(t_object *t);
TESSEL_API char textfield_get_justification(t_object *t);
TESSEL_API t_max_err textfield_get_textcolor(t_object *t, t_jrgba *color);
TESSEL_API t_max_err textfield_get_bgcolor(t_object *t, t_jrgba *color);
TESSEL_API t_max_err textfield_set_emptytext(t_object *t, t_symbol *s);
TESSEL_API t_max_err textfield_set_editonclick(t_object *t, char v);
TESSEL_API t_max_err textfield_set_selectallonedit(t_object *t, char v);
TESSEL_API t_max_err textfield_set_noactivate(t_object *t, char v);
TESSEL_API t_max_err textfield_set_readonly(t_object *t, char v);
TESSEL_API t_max_err textfield_set_wordwrap(t_object *t, char v);
TESSEL_API t_max_err textfield_set_useellipsis(t_object *t, char v);
TESSEL_API t_max_err textfield_set_autoscroll(t_object *t, char v);
TESSEL_API t_max_err textfield_set_wantsreturn(t_object *t, char v);
TESSEL_API t_max_err textfield_set_wantstab(t_object *t, char v);
TESSEL_API t_max_err textfield_set_underline(t_object *t, char v);
TESSEL_API t_max_err textfield_set_autofixwidth(t_object *t, char v);
TESSEL_API t_max_err textfield_set_justification(t_object *t, char v);
TESSEL_API t_max_err textfield_set_textcolor(t_object *t, const t_jrgba *color);
TESSEL_API t_max_err textfield_set_bgcolor(t_object *t, const t_jrgba *color);
TESSEL_API t_max_err textfield_get_textmargins(t_object *t, double *left, double *top, double *right, double *bottom);
TESSEL_API t_max_err textfield_set_textmargins(t_object *t, double left, double top, double right, double bottom);

TESSEL_END_DECLS

#endif
