// What the small box classes of help patchers and the About box share:
// attributes saved with the box and painted again when they change, the
// box's rectangle in a view, filled and framed rectangles, the text of a
// message's atoms and the box's own font.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "tessel/tessel.h"

namespace helpbox {

// The attribute is written with the box and, set, paints the box again
// (the box's own notification handler redraws for "paint").
inline void savedAndPainted(t_class *c, const char *name) {
    class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
}

inline void colourAttribute(t_class *c, const char *name, std::size_t offset, const char *label) {
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, int32_t(offset)));
    class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym(label));
    savedAndPainted(c, name);
}

inline void longAttribute(t_class *c, const char *name, std::size_t offset, const char *label) {
    class_addattr(c, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, int32_t(offset)));
    class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym(label));
    savedAndPainted(c, name);
}

inline void floatAttribute(t_class *c, const char *name, std::size_t offset, const char *label) {
    class_addattr(c, attr_offset_new(name, gensym("float64"), 0, nullptr, nullptr, int32_t(offset)));
    class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym(label));
    savedAndPainted(c, name);
}

// The box's rectangle in the view, moved to the origin: what a paint fills.
inline t_rect localBounds(t_jbox *b, t_object *view) {
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&b->b_ob, view, &r);
    return t_rect{0, 0, r.width, r.height};
}

inline void fillRect(t_jgraphics *g, const t_rect &r, const t_jrgba &colour) {
    jgraphics_rectangle(g, r.x, r.y, r.width, r.height);
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_fill(g);
}

// A frame of the given width inside the rectangle.
inline void frameRect(t_jgraphics *g, const t_rect &r, double width, const t_jrgba &colour) {
    if (width <= 0) return;
    jgraphics_set_line_width(g, width);
    jgraphics_rectangle(g, r.x + width / 2, r.y + width / 2, r.width - width, r.height - width);
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_stroke(g);
}

// A new box of the class from its dictionary: a box with the flags, given
// its class's defaults and then the attributes it is made with; null
// without a dictionary or when the box cannot be made.
template <typename Box, typename Defaults>
Box *newBox(t_class *c, int32_t flags, t_atom_long argc, t_atom *argv, Defaults defaults) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<Box *>(object_alloc(c));
    if (!x) return nullptr;
    if (jbox_new(&x->b, flags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    defaults(x);
    attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

// The atoms of a message as one text, separated by blanks.
inline std::string atomsText(t_atom_long ac, const t_atom *av) {
    std::string text;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (i) text += ' ';
        char number[64];
        switch (atom_gettype(av + i)) {
        case ATOMTYPE_LONG:
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(atom_getlong(av + i)));
            text += number;
            break;
        case ATOMTYPE_FLOAT:
            std::snprintf(number, sizeof number, "%g", atom_getfloat(av + i));
            text += number;
            break;
        case ATOMTYPE_SYM: text += atom_getsym(av + i)->s_name; break;
        default: break;
        }
    }
    return text;
}

// The font the box's font attributes name (face 1 bold, 2 italic, 3 both),
// the caller's to destroy.
inline t_jfont *boxFont(t_jbox *b) {
    t_symbol *name = jbox_get_fontname(&b->b_ob);
    const t_atom_long face = object_attr_getlong(&b->b_ob, gensym("fontface"));
    return jfont_create(name && *name->s_name ? name->s_name : "Arial",
                        (face & 2) ? JGRAPHICS_FONT_SLANT_ITALIC : JGRAPHICS_FONT_SLANT_NORMAL,
                        (face & 1) ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL,
                        jbox_get_fontsize(&b->b_ob));
}


} // namespace helpbox
