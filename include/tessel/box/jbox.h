/* The box: the part of every object that stands in a patcher. A box class
 * begins its instance with a t_jbox, declares the common box attributes and
 * messages with jbox_initclass before it registers itself in the "box"
 * namespace, and its constructor, given the box dictionary, calls jbox_new
 * with the same flag word, makes its inlets and outlets, and ends with
 * jbox_ready; its free function calls jbox_free first. A container box (the
 * object box, placeholders, subpatcher inlets and outlets) holds another
 * object; an interface object is its own object. The record's layout is
 * part of the plug-in interface: a class's own fields follow it. Read and
 * change the fields through the box functions and attributes.
 *
 * The record is 280 bytes: patcher at 40, rectangles at 48 and 80, colour at
 * 168, redraw state at 220. The patcher owns its boxes in one list that runs
 * back to front (background boxes first as a group); the canvas
 * (patcherview/) holds one component per box and asks the box layer its
 * questions; the box layer never includes the toolkit, and what it needs of
 * the views comes through box/box_view_services.h. */
#ifndef TESSEL_BOX_JBOX_H
#define TESSEL_BOX_JBOX_H

#include <stddef.h>

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The pending text metrics a style change saves for the next font change. */
typedef struct _jbox_textmetrics {
    int32_t patching_lines;
    int32_t presentation_lines;
    double patching_widthratio;     /* the text's width over the rectangle's */
    double presentation_widthratio;
} t_jbox_textmetrics;

typedef struct _jbox {
    t_object b_ob;
    void *b_obex;                   /* offset 32, recorded in the class */
    t_object *b_patcher;            /* 40: the containing patcher */
    t_rect b_patching_rect;         /* 48 */
    t_rect b_presentation_rect;     /* 80: all zero until the box joins the presentation */
    t_symbol *b_varname;            /* 112: the empty symbol when unnamed */
    t_symbol *b_id;                 /* 120 */
    t_object *b_object;             /* 128: the held object of a container box, else null */
    t_object *b_textfield;          /* 136: made for text boxes (an object box a file holds makes it when first asked: jbox_get_textfield) */
    t_symbol *b_fontname;           /* 144 */
    double b_fontsize;              /* 152 */
    char *b_hint;                   /* 160: kernel block, or null */
    t_jrgba b_color;                /* 168 */
    void *b_reserved1;              /* 200: not used by the box layer */
    void *b_textatoms;              /* 208: int32 count, then the atoms (JBOX_TEXTSTORAGE) */
    uint32_t b_temp;                /* 216: mark bits of patcher-wide searches */
    uint8_t b_redraw;               /* 220: JBOX_REDRAW_* */
    uint8_t b_hidden;               /* 221: hide on lock */
    uint8_t b_canhilite;            /* 222: takes keyboard focus */
    uint8_t b_background;           /* 223 */
    uint8_t b_ignoreclick;          /* 224 */
    uint8_t b_containerstate;       /* 225: 1 for a box standing in for a missing class or failed object */
    uint8_t b_drawfirstin;          /* 226 */
    uint8_t b_hasborder;            /* 227 */
    uint8_t b_growy;                /* 228 */
    uint8_t b_growboth;             /* 229 */
    uint8_t b_nogrow;               /* 230 */
    uint8_t b_drawinlast;           /* 231 */
    uint8_t b_paintoverchildren;    /* 232 */
    uint8_t b_mousedragdelta;       /* 233 */
    uint8_t b_presentation;         /* 234 */
    uint8_t b_drawiolocked;         /* 235: inlets drawn when locked */
    uint8_t b_draghover;            /* 236: between "dragenter" and "dragexit" or "dragdrop" */
    uint8_t b_backgroundlayer;      /* 237: the component fills the background layer */
    uint8_t b_hinttrack;            /* 238 */
    uint8_t b_fontface;             /* 239: 0 regular, 1 bold, 2 italic, 3 bold italic */
    char *b_annotation;             /* 240: kernel block, or null */
    uint8_t b_opaque;               /* 248 */
    uint8_t b_useimagebuffer;       /* 249 */
    uint8_t b_reserved2;            /* 250 */
    uint8_t b_editactive;           /* 251 */
    t_symbol *b_prototypename;      /* 256 */
    uint8_t b_madeasnewobj;         /* 264: the box dictionary's class was "newobj" */
    uint8_t b_state;                /* 265: JBOX_STATE_* */
    uint8_t b_textjustification;    /* 266: 0 left, 1 center, 2 right */
    t_jbox_textmetrics *b_textmetrics; /* 272: pending until the next font change, or null */
} t_jbox;

#if defined(__cplusplus)
static_assert(sizeof(t_jbox) == 280, "the box record is 280 bytes");
static_assert(offsetof(t_jbox, b_patcher) == 40 && offsetof(t_jbox, b_patching_rect) == 48 &&
                  offsetof(t_jbox, b_presentation_rect) == 80 && offsetof(t_jbox, b_color) == 168 &&
                  offsetof(t_jbox, b_redraw) == 220 && offsetof(t_jbox, b_containerstate) == 225 &&
                  offsetof(t_jbox, b_annotation) == 240 && offsetof(t_jbox, b_textmetrics) == 272,
              "the box record's layout is fixed for plug-ins");
#endif

/* The flag word a class passes to jbox_initclass (which common attributes
 * and messages it gets) and to jbox_new (the new box's flag bytes). */
enum {
    JBOX_DRAWFIRSTIN = 0x1,      /* new: the object itself is inlet 0 */
    JBOX_NOBORDER = 0x2,         /* new: no border thickness in the draw parameters */
    JBOX_DRAWINLAST = 0x4,
    JBOX_NOGROW = 0x10,
    JBOX_GROWY = 0x20,
    JBOX_GROWBOTH = 0x40,
    JBOX_IGNORECLICK = 0x80,     /* class: ignoreclick hidden, default 1; new: ignore click */
    JBOX_CANHILITE = 0x100,
    JBOX_BACKGROUND = 0x200,
    JBOX_TEXTFIELD = 0x800,      /* class: font attributes and text messages; new: the text field */
    JBOX_MOUSEDRAGDELTA = 0x1000,
    JBOX_COLOR = 0x2000,         /* class: the color attribute */
    JBOX_TEXTSTORAGE = 0x4000,   /* new: the box keeps its text as atoms */
    JBOX_DRAWIOLOCKED = 0x8000,
    JBOX_BACKGROUNDLAYER = 0x10000,
    JBOX_FONTATTR = 0x40000,     /* class: font attributes without the text messages */
    JBOX_FIXWIDTH = 0x80000,     /* class: "bfixwidth" */
    JBOX_TEXTJUSTIFICATION = 0x200000,
    JBOX_COLORMESSAGE = 0x400000, /* class: the "color" message */
    JBOX_VIEWHOST = 0x800000     /* class: the view-hosting messages */
};

/* Redraw state (b_redraw): the last request before the patcher's redraw
 * pass wins. */
enum { JBOX_REDRAW_NONE = 0, JBOX_REDRAW_CONTENTS = 1, JBOX_REDRAW_ALL = 2 };
/* Box state bits (b_state). */
enum { JBOX_STATE_READY = 0x1, JBOX_STATE_UNVALIDATED = 0x2 };

/* Hit-test results of jbox_hittest. */
enum { JBOX_HIT_NOTHING = 0, JBOX_HIT_BOX = 1, JBOX_HIT_INLET = 2, JBOX_HIT_OUTLET = 3 };
/* Flag of jbox_hittest: invert the "prioritizepatchlines" preference. */
enum { JBOX_HITTEST_INVERTCORDPRIORITY = 0x8 };

/* A box's drawing parameters, copied from its patcher. */
typedef struct _jboxdrawparams {
    float d_inletheight;
    float d_inletoffset;  /* the inlet's centre line from the box top */
    float d_outletheight;
    float d_outletoffset; /* from the box bottom */
    float d_unused;
    float d_cornersize;
    float d_borderthickness; /* 0 for a box without border */
    t_jrgba d_bordercolor;
    t_jrgba d_boxfillcolor;
} t_jboxdrawparams;

/* --- class and life cycle --- */

/* Declares the common box attributes and messages the flags ask for, marks
 * the class as built from a box dictionary and records the object
 * extension at offset 32. Call before class_register. */
TESSEL_API t_max_err jbox_initclass(t_class *c, int32_t flags);
/* Fills the box from its box dictionary (the first atom of a class built
 * from one; else the patcher, then the dictionary): patcher, id, name,
 * geometry, font, flags, text and text field, and enters it in its
 * patcher's box list. 0, or -1 without a patcher (nothing else is done
 * then: the constructor frees the box and answers null). */
TESSEL_API t_max_err jbox_new(t_jbox *b, int32_t flags, t_atom_long argc, t_atom *argv);
/* The box is complete: it becomes the newest box and its patcher is told
 * "newobject". */
TESSEL_API void jbox_ready(t_jbox *b);
/* Tells the patcher the box goes and releases what the box layer owns; the
 * object layer frees the object afterwards. */
TESSEL_API void jbox_free(t_jbox *b);
/* 1 when the object's attribute holds its default value, else 0. */
TESSEL_API t_atom_long jbox_isdefaultattribute(t_object *x, t_symbol *attrname);
/* Fills in the old default values an older box dictionary lacks; bit 0 of
 * the flags forces it. */
TESSEL_API void jbox_processlegacydefaults(t_object *box, t_dictionary *d, t_atom_long flags);

/* --- geometry --- */

/* Sets one rectangle ("patching_rect" or "presentation_rect"), constrained
 * once the box's rectangles are validated; tells the patcher when it
 * changed. Any other name does nothing. */
TESSEL_API t_max_err jbox_rectchanged(t_object *box, t_symbol *which, double x, double y, double width,
                                      double height);
/* Applies the class's size constraints ("oksize", the min and max of
 * patching_size, the text's own size) to a proposed rectangle. */
TESSEL_API void jbox_constrainrect(t_object *box, t_symbol *which, t_rect *in, t_rect *out);
/* Applies the constraints to the stored rectangles once they count as
 * validated. */
TESSEL_API void jbox_validaterects(t_object *box);
TESSEL_API void jbox_getdrawparams(t_object *box, t_jboxdrawparams *params);

/* Inlets and outlets of a box: those of its held object, or its own. The
 * leftmost inlet (0) is the object itself. Null out of range. */
TESSEL_API void *jbox_getinlet(t_object *box, t_atom_long n);
TESSEL_API t_outlet *jbox_getoutlet(t_object *box, t_atom_long n);
TESSEL_API t_atom_long jbox_countinlets(t_object *box);
TESSEL_API t_atom_long jbox_countoutlets(t_object *box);
/* Assistance: the text for inlet (kind ASSIST_INLET) or outlet
 * (ASSIST_OUTLET) `index` of a box, written into `text` (ASSIST_STRING_MAXSIZE
 * bytes, cut on a whole character), and for an inlet whether it is cold.
 * `object` answers for the box: its held object, or the box itself. Its own
 * "assist" writes after a "description (name): " prefix and its
 * "inletinfo" marks cold inlets; without "assist" the text is made from
 * the description, the scripting name and the message type, and every
 * inlet is hot. */
#define ASSIST_STRING_MAXSIZE 512
enum { ASSIST_INLET = 1, ASSIST_OUTLET = 2 };
TESSEL_API void box_assiststring(t_object *box, t_atom_long kind, t_atom_long index, char *text, char *cold,
                                 t_object *object);
/* The rectangle of inlet or outlet n relative to the box's patching
 * rectangle (view may be null): 0, or -1 out of range. */
TESSEL_API t_max_err jbox_getiorect(t_object *box, t_atom_long n, t_object *view, int32_t outlet, t_rect *rect);

/* Questions about one box. A rectangle symbol is "patching_rect" or
 * "presentation_rect"; jbox_rectattr_forview names the one of the view's
 * mode (patching without a view). */
TESSEL_API t_symbol *jbox_rectattr_forview(t_object *view);
TESSEL_API t_atom_long jbox_containspoint(t_object *box, t_symbol *rectattr, t_pt pt);
TESSEL_API t_atom_long jbox_intersectsrect(t_object *box, t_symbol *rectattr, t_rect rect);
/* -1 when the view does not show the box (hidden on lock while the view is
 * locked, or not in presentation in a presentation view), else 0. */
TESSEL_API t_atom_long jbox_hiddeninview(t_object *box, t_object *view);
/* Classifies a point (patcher coordinates; made box-relative in place)
 * against the box in a view (or none): JBOX_HIT_* and, for an inlet or
 * outlet, its index. */
TESSEL_API t_max_err jbox_hittest(t_object *box, t_object *view, t_pt *pt, t_atom_long flags, t_atom_long *code,
                                  t_atom_long *index);
/* Whether the box's object is an embedded patcher box or a patcher inside
 * one. */
TESSEL_API t_atom_long jbox_containspatcher(t_object *box);

/* --- font and text fitting --- */

/* Stores a box's font (keeping a text box's line layout when its class
 * measures text) and tells the class "fontchanged" with the attribute
 * being set (or null). */
TESSEL_API void jbox_setfont(t_object *box, t_symbol *attrname, t_symbol *fontname, double fontsize,
                             t_atom_long fontface, t_atom_long justification);
/* 0 left, 1 center, 2 right (anything else is left); passed on to the text
 * field. */
TESSEL_API void jbox_settextjustification(t_object *box, t_atom_long justification);
/* Measures the text before a style change, for the next jbox_setfont. */
TESSEL_API void jbox_savetextmetrics(t_object *box);

/* --- text --- */

/* Sets the stored text atoms, as text, into the text field (nothing
 * without stored atoms); the locked forms convert inside the kernel's
 * critical section (lock nonzero) or with the mutex locked. */
TESSEL_API void jbox_updatetextfield(t_object *box);
TESSEL_API void jbox_updatetextfield_safe(t_object *box, t_atom_long lock);
TESSEL_API void jbox_updatetextfield_lockmutex(t_object *box, t_systhread_mutex mutex);
/* Passes the text to the text field (nothing without one), redrawing the
 * box when it uses an image buffer. */
TESSEL_API void jbox_settextandredraw(t_object *box, const char *text);
/* Sets a rectangle; a text box that does not grow both ways scales its
 * font with the height. */
TESSEL_API void jbox_applyrect(t_object *box, t_symbol *which, t_rect *rect);

/* --- notification and redraw (any thread) --- */

/* Ask for the whole box, or its contents, to be drawn again in the next
 * redraw pass of its patcher; only scheduled while the patcher is seen. */
TESSEL_API void jbox_redraw(t_jbox *b);
TESSEL_API void jbox_redrawcontents(t_jbox *b);
TESSEL_API void jbox_redrawstate(t_jbox *b, uint8_t state);
/* Marks every other box of the same class for a whole redraw. */
TESSEL_API void jbox_redrawinletoutletboxes(t_jbox *b);
/* Whether the patcher's boxes can be seen (a patcher inside an embedded
 * patcher box as its outer patcher). */
TESSEL_API t_atom_long jpatcher_isvisible(t_object *patcher);
/* The common reaction of a box to notifications about itself. 0. */
TESSEL_API t_max_err jbox_notify(t_jbox *b, t_symbol *s, t_symbol *msg, void *sender, void *data);

/* --- inlets, outlets and order --- */

/* On a box standing in for a missing class: adds inlets or outlets until
 * index n exists; the inlet or outlet n, or null for any other box. */
TESSEL_API void *jbox_appendinletpoint(t_object *box, t_atom_long n);
TESSEL_API t_outlet *jbox_appendoutletpoint(t_object *box, t_atom_long n);
/* Re-sorts the outlet's connections right to left by where their
 * destination boxes stand (equal x: the lower first). */
TESSEL_API void jbox_outlet_sortconnections(t_outlet *outlet);
/* Stores in each inlet after the first and in each outlet where it stands
 * in the box, from the box's left edge (whole units); the delivery order
 * reads them. */
TESSEL_API void jbox_updateiooffsets(t_object *box);
/* Makes the newest object (the one the last typed message call made) the
 * box's held object: an object that answers "imbed" places itself into the
 * box, any other gets the box's inlet and outlet set-up. */
TESSEL_API void jbox_adoptnewobject(t_object *box);
/* The smallest width that shows all of the box's inlets and outlets. */
TESSEL_API double jbox_minimumiowidth(t_object *box);
/* Whether outlet `outlet` of the source box may reach inlet `inlet` of the
 * destination box (-1: any): the destination comes first. */
TESSEL_API t_atom_long jbox_canconnect(t_object *destination, t_object *source, t_atom_long outlet,
                                       t_atom_long inlet);

/* --- stacking --- */

/* Moves the box in front of, or behind, the others of its kind (background
 * boxes stay behind the rest). */
TESSEL_API void jbox_movetofront(t_object *box);
TESSEL_API void jbox_movetoback(t_object *box);

TESSEL_END_DECLS

#endif
