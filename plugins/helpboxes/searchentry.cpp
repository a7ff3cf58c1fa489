// "searchentry": a one-line field a click edits, also in a locked patcher,
// showing "emptytext" greyed while it holds nothing. Each change of its text
// tells the objects attached to it ("searchtext", the text as a symbol);
// Return or a click elsewhere ends the editing and sends the text from its
// outlet. "deboss" draws the field sunken; "indent" moves the text right.
#include "help_box.h"

namespace {

struct SearchEntry {
    t_jbox b;
    t_outlet *out;
    t_symbol *emptytext;
    t_jrgba bgcolor, bordercolor;
    t_atom_long deboss, indent;
};

t_class *searchClass = nullptr;

t_object *fieldOf(SearchEntry *x) { return jbox_get_textfield(&x->b.b_ob); }

void applyIndent(SearchEntry *x) {
    if (t_object *field = fieldOf(x))
        textfield_set_textmargins(field, 3 + double(x->indent), 2, 3, 2);
}

void *searchNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return helpbox::newBox<SearchEntry>(searchClass, JBOX_TEXTFIELD | JBOX_NOBORDER, argc, argv, [](SearchEntry *x) {
        x->out = outlet_new(x, nullptr);
        x->emptytext = gensym("");
        jrgba_set(&x->bgcolor, 1, 1, 1, 1);
        jrgba_set(&x->bordercolor, 0.6, 0.6, 0.6, 1);
        if (t_object *field = fieldOf(x)) {
            textfield_set_editonclick(field, 1);
            textfield_set_noactivate(field, 1);
            textfield_set_wordwrap(field, 0);
            textfield_set_autoscroll(field, 1);
            textfield_set_wantsreturn(field, 0);
        }
        applyIndent(x);
    });
}

void searchFree(SearchEntry *x) { jbox_free(&x->b); }

t_max_err setEmptytext(SearchEntry *x, t_object *, t_atom_long ac, t_atom *av) {
    x->emptytext = ac > 0 && atom_gettype(av) == ATOMTYPE_SYM ? atom_getsym(av) : gensym("");
    if (t_object *field = fieldOf(x)) textfield_set_emptytext(field, x->emptytext);
    jbox_redraw(&x->b);
    return KERNEL_ERR_NONE;
}

t_max_err setIndent(SearchEntry *x, t_object *, t_atom_long ac, t_atom *av) {
    x->indent = ac > 0 ? atom_getlong(av) : 0;
    applyIndent(x);
    jbox_redraw(&x->b);
    return KERNEL_ERR_NONE;
}

// Typing hands the box each new text.
void *searchSettext(SearchEntry *x, t_symbol *text) {
    t_symbol *s = text ? text : gensym("");
    jbox_settextandredraw(&x->b.b_ob, s->s_name);
    object_notify(x, gensym("searchtext"), s);
    return nullptr;
}

// "set" replaces the text without telling anyone.
void searchSet(SearchEntry *x, t_symbol *, t_atom_long ac, t_atom *av) {
    jbox_settextandredraw(&x->b.b_ob, helpbox::atomsText(ac, av).c_str());
}

void searchEnter(SearchEntry *x) {
    t_object *field = fieldOf(x);
    const char *text = nullptr;
    int32_t size = 0;
    if (field) object_method(field, gensym("gettextptr"), &text, &size);
    outlet_anything(x->out, gensym(text ? text : ""), 0, nullptr);
}

void searchPaint(SearchEntry *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g) return;
    const t_rect r = helpbox::localBounds(&x->b, view);
    helpbox::fillRect(g, r, x->bgcolor);
    helpbox::frameRect(g, r, 1, x->bordercolor);
    if (x->deboss) {
        // A darker top edge makes the field look pressed in.
        t_jrgba shade{0, 0, 0, 0.25};
        helpbox::fillRect(g, t_rect{1, 1, r.width - 2, 1}, shade);
    }
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("searchentry", reinterpret_cast<method>(searchNew), reinterpret_cast<method>(searchFree),
                           int32_t(sizeof(SearchEntry)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_TEXTFIELD);
    class_addmethod(c, reinterpret_cast<method>(searchPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(searchSettext), "settext", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(searchSet), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(searchEnter), "enter", 0);
    class_addattr(c, attr_offset_new("emptytext", gensym("symbol"), 0, nullptr,
                                     reinterpret_cast<method>(setEmptytext), int32_t(offsetof(SearchEntry, emptytext))));
    helpbox::savedAndPainted(c, "emptytext");
    class_addattr(c, attr_offset_new("indent", gensym("long"), 0, nullptr, reinterpret_cast<method>(setIndent),
                                     int32_t(offsetof(SearchEntry, indent))));
    helpbox::savedAndPainted(c, "indent");
    helpbox::longAttribute(c, "deboss", offsetof(SearchEntry, deboss), "Deboss");
    helpbox::colourAttribute(c, "bgcolor", offsetof(SearchEntry, bgcolor), "Background Color");
    helpbox::colourAttribute(c, "bordercolor", offsetof(SearchEntry, bordercolor), "Border Color");
    class_register(gensym("box"), c);
    searchClass = c;
}
