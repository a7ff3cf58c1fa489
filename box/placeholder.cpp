// The placeholder box ("juibogus"): what a patcher holds in place of a box
// whose class is missing. It keeps the whole box dictionary (so the patcher
// saves back unchanged, under the missing class's name, which its
// "realclass" attribute answers), grows inlets and outlets as cords name
// them, quietly takes any message and paints itself hatched with the
// missing class's name.
#include <cstddef>
#include <cstdio>
#include <string>

#include "box/box_internal.h"
#include "box/box_view_services.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::box {

namespace {

struct PlaceholderBox {
    t_jbox b;
    t_symbol *realclass; // the missing class's name
};

t_class *placeholderClass = nullptr;

// The help-name buffers callers give are this long.
constexpr size_t kHelpNameLimit = 256;

// The box is its own object, drawn without a border and sized both ways.
constexpr int32_t kPlaceholderNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;

// Each key of the box dictionary that is not an attribute of the box
// becomes one of this box alone, so that the box answers for the value it
// stands in for. Keys of the patcher's own ("#P" and the other "#" marks),
// the arguments and nested dictionaries (no value of an attribute) stay
// only in the keys the box writes back as it read them.
void addEntryAttributes(PlaceholderBox *x, t_dictionary *d) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE || !keys) return;
    t_atom one;
    atom_setlong(&one, 1);
    for (t_atom_long i = 0; i < n; ++i) {
        t_symbol *key = keys[i];
        if (key->s_name[0] == '#' || key == gensym("arguments") || object_attr_get(&x->b.b_ob, key) ||
            dictionary_entryisdictionary(d, key))
            continue;
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // The entry's own atoms, texts as symbols: the dictionary keeps them.
        if (dictionary_getatoms_ext(d, key, 1, &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) continue;
        if (object_addattr_atoms(&x->b.b_ob, key->s_name, gensym("atom"), 0, ac, av) != KERNEL_ERR_NONE) continue;
        for (const char *mark : {"save", "bogus"})
            object_attr_addattr_atoms(&x->b.b_ob, key->s_name, mark, gensym("long"), 0, 1, &one);
    }
    dictionary_freekeys(d, n, keys);
}

void *placeholderNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<PlaceholderBox *>(object_alloc(placeholderClass));
    if (!x) return nullptr;
    if (jbox_new(&x->b, kPlaceholderNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    t_symbol *real = nullptr;
    dictionary_getsym(d, gensym("realclass"), &real);
    x->realclass = real ? real : gensym("");
    addEntryAttributes(x, d);
    object_attr_clearsetflags(&x->b.b_ob);
    jbox_ready(&x->b);
    return x;
}

void placeholderFree(PlaceholderBox *x) { jbox_free(&x->b); }

// "postname" and "helpname": the missing class's name.
void *placeholderPostname(PlaceholderBox *x, t_symbol **out) {
    if (out) *out = x->realclass;
    return nullptr;
}
void *placeholderHelpname(PlaceholderBox *x, char *out) {
    if (!out) return nullptr;
    std::snprintf(out, kHelpNameLimit, "%s", x->realclass ? x->realclass->s_name : "");
    return nullptr;
}

// A hatched rectangle with the missing class's name in brackets, at the
// largest size from 24 down to 10 that fits in nine tenths of the box.
void *placeholderPaint(PlaceholderBox *x, t_object *view) {
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    t_rect r{};
    jbox_get_rect_for_view(&x->b.b_ob, view, &r);
    jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_stroke(g);
    jgraphics_new_path(g);
    t_jrgba hatch{0.8, 0.3, 0.3, 1};
    jcolor_getcolor(gensym("object_bogus_color"), &hatch, nullptr);
    jgraphics_set_source_rgba(g, hatch.red, hatch.green, hatch.blue, 0.6);
    jgraphics_diagonal_line_fill(g, 2, 0, 0, r.width, r.height);
    const std::string text =
        std::string("(") + (x->realclass && *x->realclass->s_name ? x->realclass->s_name : "juibogus") + ")";
    t_symbol *family = preferences_uifontname();
    for (int size = 24; size >= 10; --size) {
        t_jfont *font = jfont_create(family ? family->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL,
                                     JGRAPHICS_FONT_WEIGHT_NORMAL, size);
        if (!font) break;
        double w = 0, h = 0;
        jfont_text_measure(font, text.c_str(), &w, &h);
        if (w < 0.9 * r.width && h < 0.9 * r.height) {
            if (t_jtextlayout *layout = jtextlayout_create()) {
                const t_jrgba grey{0.4, 0.4, 0.4, 1};
                jtextlayout_set(layout, text.c_str(), font, 0.1 * r.width, 0.1 * r.height, 0.9 * r.width,
                                0.9 * r.height, 9, 3);
                jtextlayout_settextcolor(layout, &grey);
                jtextlayout_draw(layout, g);
                jtextlayout_destroy(layout);
            }
            jfont_destroy(font);
            break;
        }
        jfont_destroy(font);
    }
    return nullptr;
}

void *ignoreMouse(PlaceholderBox *, t_object *, t_pt, long) { return nullptr; }

void *ignoreBang(PlaceholderBox *) { return nullptr; }
void *ignoreInt(PlaceholderBox *, t_atom_long) { return nullptr; }
void *ignoreFloat(PlaceholderBox *, double) { return nullptr; }
void *ignoreMessage(PlaceholderBox *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

} // namespace

void placeholderInitClass() {
    if (placeholderClass) return;
    t_class *c = class_new("juibogus", reinterpret_cast<method>(placeholderNew), reinterpret_cast<method>(placeholderFree),
                           int32_t(sizeof(PlaceholderBox)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, 0);
    // Every inlet of a placeholder is one its cords asked for.
    class_noinlet(&c);
    class_addattr(c, attr_offset_new("realclass", gensym("symbol"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, nullptr,
                                     nullptr, int32_t(offsetof(PlaceholderBox, realclass))));
    class_addmethod(c, reinterpret_cast<method>(ignoreBang), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreMessage), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreMessage), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreMouse), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderPostname), "postname", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderHelpname), "helpname", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    placeholderClass = c;
}

} // namespace tessel::box
