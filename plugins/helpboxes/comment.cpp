// "comment": a text in the patcher, in the box's font and text colour over
// an optional background colour. "set" replaces the text.
#include "help_box.h"

namespace {

struct Comment {
    t_jbox b;
    t_jrgba bgcolor;
};

t_class *commentClass = nullptr;

void *commentNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // The text field shows (and the box saves) the text it was made with.
    return helpbox::newBox<Comment>(commentClass, JBOX_TEXTFIELD | JBOX_NOBORDER, argc, argv, [](Comment *x) {
        // A comment's lines wrap at its width.
        if (t_object *field = jbox_get_textfield(&x->b.b_ob)) textfield_set_wordwrap(field, 1);
        jrgba_set(&x->bgcolor, 0, 0, 0, 0);
    });
}

void commentFree(Comment *x) { jbox_free(&x->b); }

void commentSet(Comment *x, t_symbol *, t_atom_long ac, t_atom *av) {
    if (t_object *field = jbox_get_textfield(&x->b.b_ob)) {
        const std::string text = helpbox::atomsText(ac, av);
        object_method(field, gensym("settext"), text.c_str());
    }
    jbox_redraw(&x->b);
}

// The text is the text field's, drawn over this background.
void commentPaint(Comment *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g || x->bgcolor.alpha <= 0) return;
    helpbox::fillRect(g, helpbox::localBounds(&x->b, view), x->bgcolor);
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("comment", reinterpret_cast<method>(commentNew), reinterpret_cast<method>(commentFree),
                           int32_t(sizeof(Comment)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_TEXTFIELD);
    class_addmethod(c, reinterpret_cast<method>(commentPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(commentSet), "set", ATOMTYPE_GIMME, 0);
    helpbox::colourAttribute(c, "bgcolor", offsetof(Comment, bgcolor), "Background Color");
    class_register(gensym("box"), c);
    commentClass = c;
}
