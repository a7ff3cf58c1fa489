/* The box: the part of every object that stands in a patcher. A box class
 * begins its instance with a t_jbox, declares the common box attributes with
 * jbox_initclass, and its constructor, given the box dictionary, calls
 * jbox_new, makes its inlets and outlets, and ends with jbox_ready; its free
 * function calls jbox_free first. An object box ("newobj") holds another
 * object; every other box is its own object. The fields belong to the box
 * layer: read and change them through the box functions and attributes. */
#ifndef TESSEL_BOX_JBOX_H
#define TESSEL_BOX_JBOX_H

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jbox {
    t_object b_ob;
    void *b_obex;
    t_object *b_patcher;
    t_symbol *b_id;
    t_symbol *b_varname;
    t_object *b_object;     /* the contained object of an object box, else null */
    t_dictionary *b_saved;  /* the keys the box was made with, written back as they were */
    t_symbol *b_realclass;  /* a placeholder's missing class, else null */
    t_rect b_patching_rect;
    t_rect b_presentation_rect;
    t_jrgba b_color;
    t_jrgba b_bgcolor;
    t_symbol *b_fontname;
    double b_fontsize;
    int32_t b_fontface;
    uint32_t b_temp;        /* bits of the temporary marks that include the box */
    char *b_hint;           /* kernel blocks, or null */
    char *b_annotation;
    t_object *b_textfield;
    t_symbol *b_style;
    uint8_t b_redraw;       /* pending redraw, bit 0 the contents */
    uint8_t b_hidden;
    uint8_t b_background;
    uint8_t b_ignoreclick;
    uint8_t b_presentation;
    uint8_t b_placeholder;  /* made for a missing class */
    uint8_t b_drawfirstin, b_outline, b_growy, b_growboth, b_nogrow, b_drawinlast;
    uint8_t b_mousedragdelta, b_canhilite, b_hinttrack;
    uint8_t b_ready;
} t_jbox;

/* Class flags of jbox_initclass. */
enum { JBOX_TEXTFIELD = 0x1, JBOX_FONTATTR = 0x2, JBOX_COLOR = 0x4 };

/* Declares the common box attributes and methods of a box class, marks it
 * a box class made from a box dictionary, and puts its object extension in
 * the box record. */
TESSEL_API t_max_err jbox_initclass(t_class *c, int32_t flags);
/* Fills the box from its dictionary (the first atom): its patcher, id,
 * name, geometry and the other common keys, and enters it at the front of
 * its patcher's boxes. -1 without a patcher. */
TESSEL_API t_max_err jbox_new(t_jbox *b, int32_t flags, t_atom_long argc, t_atom *argv);
/* The box is complete: it becomes the newest box and its patcher is told. */
TESSEL_API void jbox_ready(t_jbox *b);
/* Tells the patcher the box goes, drops its cords and leaves the patcher. */
TESSEL_API void jbox_free(t_jbox *b);

/* Inlets and outlets of a box: those of its contained object, or its own.
 * Inlet 0 is the object itself. Null out of range. */
TESSEL_API void *jbox_getinlet(t_object *box, t_atom_long n);
TESSEL_API t_outlet *jbox_getoutlet(t_object *box, t_atom_long n);
TESSEL_API t_atom_long jbox_countinlets(t_object *box);
TESSEL_API t_atom_long jbox_countoutlets(t_object *box);
/* The rectangle of inlet or outlet n relative to the box's patching
 * rectangle (view may be null): 0, or -1 out of range. */
TESSEL_API t_max_err jbox_getiorect(t_object *box, t_atom_long n, t_object *view, int32_t outlet, t_rect *rect);
/* On a placeholder box: adds inlets or outlets until index n exists; the
 * inlet or outlet n, or null for any other box. */
TESSEL_API void *jbox_appendinletpoint(t_object *box, t_atom_long n);
TESSEL_API t_outlet *jbox_appendoutletpoint(t_object *box, t_atom_long n);
/* Re-sorts the outlet's connections right to left by where their
 * destination boxes stand (equal x: the lower first). */
TESSEL_API void jbox_outlet_sortconnections(t_outlet *outlet);

/* Questions about one box. A rectangle symbol is "patching_rect" or
 * "presentation_rect"; jbox_rectattr_forview names the one of the view's
 * mode (patching without a view). */
TESSEL_API t_symbol *jbox_rectattr_forview(t_object *view);
TESSEL_API t_atom_long jbox_containspoint(t_object *box, t_symbol *rectattr, t_pt pt);
TESSEL_API t_atom_long jbox_intersectsrect(t_object *box, t_symbol *rectattr, t_rect rect);
/* -1 when the view does not show the box (hidden on lock while the view is
 * locked, or not in presentation in a presentation view), else 0. */
TESSEL_API t_atom_long jbox_hiddeninview(t_object *box, t_object *view);
/* The box's own hit test: a hit code (0 none, 1 the body) and a part. */
TESSEL_API t_max_err jbox_hittest(t_object *box, t_object *view, t_pt pt, t_atom_long flags, t_atom_long *code,
                                  t_atom_long *part);
/* Whether the outlet of one box may reach the inlet of another (-1: any). */
TESSEL_API t_atom_long jbox_canconnect(t_object *from, t_object *to, t_atom_long outlet, t_atom_long inlet);
/* Moves the box in front of, or behind, the others of its kind (background
 * boxes stay behind the rest). */
TESSEL_API void jbox_movetofront(t_object *box);
TESSEL_API void jbox_movetoback(t_object *box);

TESSEL_END_DECLS

#endif
