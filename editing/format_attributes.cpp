// The patcher's object-format attributes: the colours, the text
// justification and the fonts that boxes of a patcher show when nothing
// closer to them (the box's own value, its style and that style's parents)
// gives one. They are styleable attributes of the patcher class under the
// generic style keys, so the patcher's style and the default style supply
// them while the patcher holds none of its own; read from and written to
// the patcher's dictionary ("bgcolor" as "default_bgcolor", the fill
// "bgfillcolor" as its flattened keys), and only what the patcher holds of
// its own is written.
#include "editing/format_attributes.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "box/class_attr_meta.h"
#include "graphics/style_value_lock.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "patcher/patcher_record.h"
#include "patcher/style.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/fill.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/styles.h"

using tessel::kernel::interned;

namespace {

struct FormatColour {
    const char *name;
    const char *label;
    const char *preview; // null: none
    size_t offset;
    const char *key;     // in the patcher dictionary
};

// In their declared order, which is also the order they are read and
// written. "bgfillcolor" is declared over the same four numbers as
// "bgcolor": its value is always the fill dictionary the style system keeps.
const FormatColour kColours[] = {
    {"bgcolor", "Object Background Color", "rect_fill", offsetof(_jpatcher, bgcolor), "default_bgcolor"},
    {"bgfillcolor", "Object Background Gradient", "rect_fill", offsetof(_jpatcher, bgcolor), nullptr},
    {"color", "Object Color", nullptr, offsetof(_jpatcher, color), "color"},
    {"elementcolor", "Object Element Color", "circle_frame", offsetof(_jpatcher, elementcolor), "elementcolor"},
    {"selectioncolor", "Object Selection Color", "rect_fill", offsetof(_jpatcher, selectioncolor), "selectioncolor"},
    {"accentcolor", "Object Accent Color", "horizontal_lines", offsetof(_jpatcher, accentcolor), "accentcolor"},
    {"textcolor", "Comment Text Color", "text_letter", offsetof(_jpatcher, textcolor), "textcolor"},
    {"textcolor_inverse", "Object Text Color", "text_letter", offsetof(_jpatcher, textcolor_inverse),
     "textcolor_inverse"},
    {"patchlinecolor", "Patchline Color", "diagonal_line", offsetof(_jpatcher, default_plcolor), "patchlinecolor"},
    {"clearcolor", "Comment Background Color", "rect_fill", offsetof(_jpatcher, clearcolor), "clearcolor"},
};

// The keys the reader and writer take, in their order ("bgfillcolor" has
// its flattened keys instead).
const char *const kReadOrder[] = {"bgcolor",   "color",      "elementcolor",      "accentcolor",    "selectioncolor",
                                  "textcolor", "textcolor_inverse", "patchlinecolor", "clearcolor"};

const FormatColour &colourNamed(const char *name) {
    for (const FormatColour &c : kColours)
        if (std::string_view(c.name) == name) return c;
    return kColours[0];
}

t_symbol *translated(const char *text) { return symbol_tr(gensym(text)); }

// Sets the patch-cord colour and tells every view of each cord.
t_max_err setPatchlinecolor(t_object *x, t_object *, long argc, t_atom *argv) {
    t_jpatcher *p = tessel::patcher::asPatcher(x);
    if (!p) return KERNEL_ERR_GENERIC;
    atoms_to_jrgba(argc, argv, &p->default_plcolor);
    for (t_object *cord = jpatcher_get_firstline(x); cord; cord = jpatchline_get_nextline(cord))
        jpatcher_notifyviews(x, cord, interned<"linechanged">());
    return KERNEL_ERR_NONE;
}

void declareColour(t_class *c, const FormatColour &k) {
    method set = std::string_view(k.name) == "patchlinecolor" ? reinterpret_cast<method>(setPatchlinecolor)
                                                             : reinterpret_cast<method>(jgraphics_attr_setrgba);
    class_addattr(c, attr_offset_array_new(k.name, gensym("float64"), 4, 0, nullptr, set, 0, int32_t(k.offset)));
    tessel::box::classAttrLong(c, k.name, "paint", 1);
    tessel::box::classAttrSymbol(c, k.name, "style", "rgba");
    tessel::box::classAttrSymbol(c, k.name, "label", translated(k.label)->s_name);
    tessel::box::classAttrSymbol(c, k.name, "category", translated("Color")->s_name);
    if (k.preview) tessel::box::classAttrSymbol(c, k.name, "preview", k.preview);
}

} // namespace

void jpatcher_initclass_formatattrs(t_class *c) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!c) return;
    for (const FormatColour &k : kColours) declareColour(c, k);
    const char *just = "textjustification";
    class_addattr(c, attr_offset_new(just, gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(_jpatcher, textjustification))));
    tessel::box::classAttrSymbol(c, just, "style", "enumindex");
    tessel::box::classAttrSymbol(c, just, "style", "enumindex");
    t_atom values[3];
    atom_setsym(values, translated("left"));
    atom_setsym(values + 1, translated("center"));
    atom_setsym(values + 2, translated("right"));
    class_attr_addattr_atoms(c, just, "enumvals", gensym("atom"), 0, 3, values);
    tessel::box::classAttrSymbol(c, just, "label", translated("Text Justification")->s_name);
    tessel::box::classAttrSymbol(c, just, "category", translated("Font")->s_name);
    for (const FormatColour &k : kColours) {
        class_attr_setstyle(c, k.name);
        if (std::string_view(k.name) == "bgfillcolor") class_attr_setfill(c, k.name, 0);
    }
    class_attr_setstyle(c, just);
    for (const char *font : {"fontname", "fontface", "fontsize"}) class_attr_setstyle(c, font);
}

void jpatcher_formatattrs_fromdictionary(t_object *patcher, t_dictionary *d) {
    if (!patcher || !d) return;
    auto *prototype = static_cast<t_dictionary *>(class_extra_lookup(object_class(patcher), gensym("prototype")));
    for (const char *name : kReadOrder) {
        t_symbol *key = gensym(colourNamed(name).key);
        t_dictionary *from = dictionary_hasentry(d, key) ? d
                             : prototype && dictionary_hasentry(prototype, key) ? prototype
                                                                                : nullptr;
        if (from) dictionary_getattribute(from, key, gensym(name), patcher);
    }
    tessel::patcher::jgraphics_fill_unflattenfromdictionary(patcher, d);
}

void jpatcher_formatattrs_todictionary(t_object *patcher, t_dictionary *d) {
    if (!patcher || !d) return;
    for (const char *name : kReadOrder) {
        if (object_attr_getinherited(patcher, gensym(name))) continue;
        t_jrgba colour{};
        if (object_attr_getjrgba(patcher, gensym(name), &colour) == KERNEL_ERR_NONE)
            dictionary_appendjrgba(d, gensym(colourNamed(name).key), &colour);
    }
    t_symbol *fill = interned<"bgfillcolor">();
    if (object_attr_getinherited(patcher, fill)) return;
    tessel::graphics::StyleValueGuard hold;
    if (auto *dict = static_cast<t_dictionary *>(object_attr_getobj(patcher, fill)))
        jgraphics_fill_flattentodictionary(dict, fill, d);
}

void jbox_formatattrchanged(t_object *box, t_symbol *attrname) {
    if (!box || !attrname) return;
    const bool font = attrname == interned<"textjustification">() || attrname == interned<"fontface">() ||
                      attrname == interned<"fontsize">() || attrname == interned<"fontname">();
    if (font)
        if (method changed = zgetfn(box, interned<"fontchanged">()))
            reinterpret_cast<void (*)(t_object *, t_symbol *)>(changed)(box, attrname);
    jbox_redraw(reinterpret_cast<t_jbox *>(box));
}
