/* A list of 1,000 rows shown in a data view, as a plug-in that links only
 * the plug-in interface: a name column edited in place, a number column
 * with an information button, and a colour column. It posts what the
 * data view tells it, so that a test driving the program sees the table
 * answer. */
#include <stdio.h>
#include <string.h>

#include "tessel/tessel.h"

#define DVLIST_ROWS 1000

/* The address of a record serves as its row reference, so a callback reaches the values directly
   and an edit is written in place. */
typedef struct {
    /* Room for 31 bytes and the terminator; a longer name typed into the cell is cut to fit. */
    char name[32];
    t_atom_long number;
    double rgba[4];
} t_dvrow;

typedef struct {
    t_jbox box;
    t_jdataview *dv;
    /* One block of DVLIST_ROWS records. It must not move or be freed while dv is in use, since the
       rows were added to dv by address. */
    t_dvrow *rows;
} t_dvlist;

static t_class *dvlist_class;

/* No search is needed: the reference is the same pointer that dvlist_new gave to jdataview_addrow. */
static t_dvrow *rowof(t_rowref r) { return (t_dvrow *)r; }

static void *dvlist_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_dvlist *x;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_jcolumn *c;
    t_jrgba even = {0.98, 0.94, 0.78, 1}, odd = {0.78, 0.86, 0.98, 1}, selected = {0.16, 0.31, 0.63, 1};
    int i;
    (void)s;
    /* Without a dictionary there is nothing to set the box up from, so no object is made. */
    if (!d) return NULL;
    x = (t_dvlist *)object_alloc(dvlist_class);
    if (!x) return NULL;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return NULL;
    }
    x->rows = (t_dvrow *)sysmem_newptrclear(sizeof(t_dvrow) * DVLIST_ROWS);
    x->dv = jdataview_new();
    /* Makes this object the receiver of the messages named for the columns below; each name must
       match one that ext_main registers. */
    jdataview_setclient(x->dv, (t_object *)x);
    jdataview_setrowcolor1(x->dv, &even);
    jdataview_setrowcolor2(x->dv, &odd);
    jdataview_setselectcolor(x->dv, &selected);
    jdataview_setautosizeright(x->dv, 1);
    jdataview_setautosizebottom(x->dv, 1);
    c = jdataview_addcolumn(x->dv, gensym("name"), NULL);
    jcolumn_setlabel(c, gensym("Name"));
    jcolumn_setmaxwidth(c, 300);
    jcolumn_setwidth(c, 150);
    jcolumn_setrowcomponentmsg(c, gensym("name_rowcomponent"));
    jcolumn_setvaluemsg(c, gensym("name_setvalue"), NULL, NULL);
    c = jdataview_addcolumn(x->dv, gensym("number"), NULL);
    jcolumn_setlabel(c, gensym("Number"));
    jcolumn_setnumeric(c, 1);
    jcolumn_setwidth(c, 80);
    jcolumn_setinfobutton(c, 1);
    jcolumn_setcelltextcolormsg(c, gensym("number_textcolor"));
    jcolumn_setcellcluemsg(c, gensym("number_clue"));
    c = jdataview_addcolumn(x->dv, gensym("colour"), NULL);
    jcolumn_setlabel(c, gensym("Colour"));
    jcolumn_setsortable(c, 0);
    jcolumn_setwidth(c, 90);
    jcolumn_setrowcomponentmsg(c, gensym("colour_rowcomponent"));
    jcolumn_setvaluemsg(c, gensym("colour_setvalue"), NULL, NULL);
    /* If the row block could not be allocated, the loop adds nothing and the table stays empty. */
    for (i = 0; x->rows && i < DVLIST_ROWS; ++i) {
        snprintf(x->rows[i].name, sizeof x->rows[i].name, "item %03d", i);
        /* 7919 shares no factor with 1000, so every number from 0 to 999 turns up exactly once,
           out of order: rows 0, 1 and 2 get 0, 919 and 838. Sorting by number therefore gives a
           different order from sorting by name, with no ties. */
        x->rows[i].number = (i * 7919) % DVLIST_ROWS;
        /* Red and blue run against each other in a cycle of three rows: (0, 0.5, 1), (0.5, 0.5,
           0.5), (1, 0.5, 0), then again from the first. */
        x->rows[i].rgba[0] = (i % 3) / 2.0;
        x->rows[i].rgba[1] = 0.5;
        x->rows[i].rgba[2] = 1.0 - (i % 3) / 2.0;
        x->rows[i].rgba[3] = 1;
        jdataview_addrow(x->dv, &x->rows[i]);
    }
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

static void dvlist_free(t_dvlist *x) {
    jbox_free(&x->box);
    /* The view goes before the rows, because its row references point into that block. */
    if (x->dv) object_free(x->dv);
    sysmem_freeptr(x->rows);
}

static void dvlist_newpatcherview(t_dvlist *x, t_object *view) { jdataview_patchervis(x->dv, (t_object *)x, view); }
static void dvlist_freepatcherview(t_dvlist *x, t_object *view) { jdataview_patcherinvis(x->dv, view); }

static t_atom_long dvlist_containersizechange(t_dvlist *x, double w, double h, double *ow, double *oh) {
    return jdataview_containersizechange((t_object *)x, w, h, ow, oh, 1, 1);
}

/* Text for the name and number columns; for the colour column the buffer is left as it came. */
static void dvlist_getcelltext(t_dvlist *x, t_symbol *col, t_rowref r, char *text, t_atom_long size) {
    t_dvrow *row = rowof(r);
    (void)x;
    if (col == gensym("name")) snprintf(text, (size_t)size, "%s", row->name);
    else if (col == gensym("number")) snprintf(text, (size_t)size, "%lld", (long long)row->number);
}

/* On entry count is the room in atoms, on return the number written. The name column, or too
   little room, gives 0. */
static void dvlist_getcellvalue(t_dvlist *x, t_symbol *col, t_rowref r, t_atom_long *count, t_atom *atoms) {
    t_dvrow *row = rowof(r);
    int i;
    (void)x;
    if (col == gensym("number") && *count >= 1) {
        atom_setlong(atoms, row->number);
        *count = 1;
    } else if (col == gensym("colour") && *count >= 4) {
        for (i = 0; i < 4; ++i) atom_setfloat(atoms + i, row->rgba[i]);
        *count = 4;
    } else {
        *count = 0;
    }
}

/* Serves both name_rowcomponent and colour_rowcomponent, so the column symbol decides the kind;
   the number column sets no such message. */
static void dvlist_rowcomponent(t_dvlist *x, t_symbol *col, t_rowref r, t_atom_long *kind, t_atom_long *flags) {
    (void)x;
    (void)r;
    *kind = col == gensym("colour") ? 4 : 2;
    *flags = 0;
}

static void dvlist_textcolor(t_dvlist *x, t_symbol *col, t_rowref r, t_jrgba *c) {
    (void)x;
    (void)col;
    (void)r;
    c->red = 0.78;
    c->green = 0.12;
    c->blue = 0.12;
    c->alpha = 1;
}

/* No buffer sizes are passed in, so the limits 64 and 256 must stay within what the caller
   provides. */
static void dvlist_clue(t_dvlist *x, t_symbol *col, t_rowref r, char *title, char *text, char *reference, char *style) {
    (void)x;
    (void)col;
    (void)reference;
    (void)style;
    snprintf(title, 64, "Number");
    snprintf(text, 256, "the number of %s", rowof(r)->name);
}

static void dvlist_name_setvalue(t_dvlist *x, t_symbol *col, t_rowref r, t_atom_long argc, t_atom *argv) {
    t_dvrow *row = rowof(r);
    char *text = NULL;
    t_atom_long size = 0;
    (void)col;
    /* Size 0 and a null pointer ask atom_gettext to allocate the text, which is why it is freed
       below. On failure the row keeps its name. */
    if (atom_gettext(argc, argv, &size, &text, 0) != 0 || !text) return;
    /* Posted before the copy, while row->name still holds the old name. */
    post("dvlist: name %s -> %s", row->name, text);
    snprintf(row->name, sizeof row->name, "%s", text);
    sysmem_freeptr(text);
    jdataview_redrawrow(x->dv, r);
}

static void dvlist_colour_setvalue(t_dvlist *x, t_symbol *col, t_rowref r, t_atom_long argc, t_atom *argv) {
    t_dvrow *row = rowof(r);
    int i;
    (void)col;
    /* Fewer than four atoms leave the remaining components as they were, and extra ones are
       ignored. A single 0.25 on row 0 posts 0.25 0.50 1.00 1.00. */
    for (i = 0; i < 4 && i < argc; ++i) row->rgba[i] = atom_getfloat(argv + i);
    post("dvlist: colour %s %.2f %.2f %.2f %.2f", row->name, row->rgba[0], row->rgba[1], row->rgba[2], row->rgba[3]);
    jdataview_redrawrow(x->dv, r);
}

/* Row 1, for example, posts "dvlist: selected item 001 919". */
static void dvlist_selectedrow(t_dvlist *x, t_rowref r) {
    (void)x;
    post("dvlist: selected %s %lld", rowof(r)->name, (long long)rowof(r)->number);
}

/* The box draws nothing of its own here. */
static void dvlist_paint(t_dvlist *x, t_object *view) {
    (void)x;
    (void)view;
}

TESSEL_API void ext_main(void *module) {
    t_class *c;
    (void)module;
    c = class_new("dvlist", (method)dvlist_new, (method)dvlist_free, (int32_t)sizeof(t_dvlist), NULL, ATOMTYPE_GIMME,
                  0);
    jbox_initclass(c, 0);
    class_addmethod(c, (method)dvlist_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_newpatcherview, "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_freepatcherview, "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_containersizechange, "containersizechange", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_getcelltext, "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_getcellvalue, "getcellvalue", ATOMTYPE_CANT, 0);
    /* One function under two names, matching the messages set for the name and colour columns. */
    class_addmethod(c, (method)dvlist_rowcomponent, "name_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_rowcomponent, "colour_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_textcolor, "number_textcolor", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_clue, "number_clue", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_name_setvalue, "name_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_colour_setvalue, "colour_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dvlist_selectedrow, "selectedrow", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    /* dvlist_new allocates from this pointer, so it has to be set before the first object is made. */
    dvlist_class = c;
}
