// The patcher class's format attributes in their first form: stored colours
// and a justification, with their inspector labels. Styles that set them
// per object come with the style system.
#include "editing/format_attributes.h"

#include <cstddef>

#include "patcher/patcher_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"

namespace {

void meta(t_class *c, const char *attr, const char *key, const char *text) {
    t_atom a;
    atom_setsym(&a, gensym(text));
    class_attr_addattr_atoms(c, attr, key, gensym("symbol"), 0, 1, &a);
}

void paintFlag(t_class *c, const char *attr) {
    t_atom a;
    atom_setlong(&a, 1);
    class_attr_addattr_atoms(c, attr, "paint", gensym("long"), 0, 1, &a);
}

} // namespace

void jpatcher_initclass_formatattrs(t_class *c) {
    if (!c) return;
    struct Color {
        const char *name, *label;
        size_t offset;
    };
    const Color colors[] = {
        {"bgcolor", "Object Background Color", offsetof(_jpatcher, bgcolor)},
        {"bgfillcolor", "Object Background Gradient", offsetof(_jpatcher, bgcolor)},
        {"color", "Object Color", offsetof(_jpatcher, color)},
        {"elementcolor", "Object Element Color", offsetof(_jpatcher, elementcolor)},
        {"selectioncolor", "Object Selection Color", offsetof(_jpatcher, selectioncolor)},
        {"accentcolor", "Object Accent Color", offsetof(_jpatcher, accentcolor)},
        {"textcolor", "Comment Text Color", offsetof(_jpatcher, textcolor)},
        {"textcolor_inverse", "Object Text Color", offsetof(_jpatcher, textcolor_inverse)},
        {"patchlinecolor", "Patchline Color", offsetof(_jpatcher, default_plcolor)},
        {"clearcolor", "Comment Background Color", offsetof(_jpatcher, clearcolor)},
    };
    for (const Color &k : colors) {
        class_addattr(c, attr_offset_array_new(k.name, gensym("float64"), 4, 0, nullptr, nullptr, 0, int32_t(k.offset)));
        meta(c, k.name, "style", "rgba");
        meta(c, k.name, "label", k.label);
        meta(c, k.name, "category", "Color");
        paintFlag(c, k.name);
    }
    const char *just = "textjustification";
    class_addattr(c, attr_offset_new(just, gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(_jpatcher, textjustification))));
    meta(c, just, "label", "Text Justification");
    meta(c, just, "category", "Font");
    meta(c, just, "style", "enumindex");
    class_attr_addattr_parse(c, just, "enumvals", gensym("atom"), 0, "left center right");
}
