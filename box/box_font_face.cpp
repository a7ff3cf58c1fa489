// Fonts made from a box's font attributes: its name and size, and the bold
// and italic of its "fontface" (0 regular, 1 bold, 2 italic, 3 both).
#include "tessel/graphics/boxfont.h"

#include <cstddef>

#include "box/box_font_inputs.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "patcher/style.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/patcher/accessors.h"

namespace {

// The low 8 bits of the box's "fontface", as a signed value; 0 when it
// cannot be read.
int fontFace(t_object *box) {
    if (!box) return 0;
    static t_symbol *fontface = gensym("fontface");
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (object_attr_getvalueof(box, fontface, &argc, &argv) != 0 || !argv) return 0;
    int face = argc > 0 ? int(int8_t(atom_getlong(argv) & 0xff)) : 0;
    sysmem_freeptr(argv);
    return face;
}

bool isBold(int face) { return face == 1 || face == 3; }
bool isItalic(int face) { return face == 2 || face == 3; }

// The inputs of a face, a font name and a size: a box without a readable
// font name shows the interface font.
tessel::box::BoxFontInputs inputsOf(int face, t_symbol *name, double size) {
    tessel::box::BoxFontInputs in;
    in.family = name && *name->s_name ? name : preferences_uifontname();
    in.italic = isItalic(face);
    in.bold = isBold(face);
    in.size = size;
    return in;
}

// A box's font attributes, in the order the getters are asked: a box's
// deferred attributes are made at the first question about one of them.
struct FontField {
    const char *name;
    const char *type;
    size_t offset;
};
constexpr FontField kFontFields[] = {{"fontface", "char", offsetof(t_jbox, b_fontface)},
                                     {"fontname", "symbol", offsetof(t_jbox, b_fontname)},
                                     {"fontsize", "float64", offsetof(t_jbox, b_fontsize)}};
constexpr int kFontFieldCount = 3;

// The class attributes of the box class asked last (main thread only), kept
// while the attribute state counter stays where it was when they were found:
// each is marked as relied on, so a getter or filter put on one, its
// freeing, or an attribute added to the class moves the counter.
struct FontFieldAttributes {
    t_class *c = nullptr;
    uint64_t generation = 0;
    bool known = false;
    t_object *attrs[kFontFieldCount] = {};
};
FontFieldAttributes lastFontFields;

// The class's attributes of the font names, or null when it lacks one or
// one is not a kernel attribute.
t_object *const *fontFieldAttributesOf(t_class *c) {
    const uint64_t now = tessel::object::attributeStateGeneration();
    FontFieldAttributes &k = lastFontFields;
    if (k.known && k.c == c && k.generation == now) return k.attrs[0] ? k.attrs : nullptr;
    FontFieldAttributes found{c, now, true, {}};
    bool all = true;
    for (int i = 0; i < kFontFieldCount && all; ++i) {
        t_object *attr = class_attr_get(c, gensym(kFontFields[i].name));
        all = attr && tessel::object::isKernelAttribute(attr);
        if (all) tessel::object::attributeMarkReliedOn(attr);
        found.attrs[i] = attr;
    }
    if (!all) found.attrs[0] = nullptr;
    // Found afresh, and the getters asked, when anything moved the counter
    // meanwhile.
    if (tessel::object::attributeStateGeneration() != now) return nullptr;
    k = found;
    return k.attrs[0] ? k.attrs : nullptr;
}

// One styled font attribute's value through the style lookup, into the
// caller's atom: the link that answers is kept while nothing changes, so a
// box laid out again reads it at once. False when the chain gives none.
bool styledFontValue(t_object *box, t_object *attr, tessel::patcher::KeptStyleLink *kept, t_atom *out) {
    t_atom_long ac = 1;
    t_atom *av = out;
    const t_max_err err = tessel::patcher::style_attr_get_kept(box, attr, kept, &ac, &av);
    if (av != out) sysmem_freeptr(av);
    return err == KERNEL_ERR_NONE && av == out && ac >= 1;
}

// The box's font inputs read from its fields, where that is what its
// getters answer: the class's own offset attributes at the box's font
// fields, unfiltered with the default getter, and no attribute of the box's
// own of those names (a save asks every box). A styled font attribute (an
// object box's) is read through the style lookup instead, the box's own
// value or what its style, patcher or the default style give. False to ask
// the getters.
bool fontInputsFromFields(t_object *box, tessel::box::BoxFontLinks *kept, tessel::box::BoxFontInputs *in) {
    if (!systhread_ismainthread() || !tessel::object::isLiveObject(box)) return false;
    static t_symbol *const names[kFontFieldCount] = {gensym(kFontFields[0].name), gensym(kFontFields[1].name),
                                                     gensym(kFontFields[2].name)};
    static t_symbol *const types[kFontFieldCount] = {gensym(kFontFields[0].type), gensym(kFontFields[1].type),
                                                     gensym(kFontFields[2].type)};
    if (!tessel::object::readsClassAttributesOf(box, names, kFontFieldCount)) return false;
    t_object *const *attrs = fontFieldAttributesOf(tessel::object::classOf(box));
    if (!attrs) return false;
    // Their type is asked each time: a change of type is not counted. They
    // are live: freeing one moves the counter.
    const t_jbox *b = reinterpret_cast<const t_jbox *>(box);
    t_atom styled[kFontFieldCount];
    bool isStyled[kFontFieldCount] = {};
    for (int i = 0; i < kFontFieldCount; ++i) {
        if (tessel::object::attributeReadsOffset(attrs[i], types[i], int32_t(kFontFields[i].offset))) continue;
        tessel::patcher::KeptStyleLink *link = kept ? kept->links + i : nullptr;
        // A link is kept only for a styleable attribute, and these are
        // relied on: a getter put on one moves the counter, and the kept
        // answer with it. So a kept plain value answers both questions.
        if (!link || !tessel::patcher::style_keptplainvalue(*link, box, attrs[i], styled + i)) {
            if (!tessel::patcher::style_attrisstyleable(attrs[i]) || !styledFontValue(box, attrs[i], link, styled + i))
                return false;
        }
        isStyled[i] = true;
    }
    const int face = isStyled[0] ? int(int8_t(atom_getlong(styled) & 0xff)) : int(int8_t(b->b_fontface));
    t_symbol *name = isStyled[1] ? atom_getsym(styled + 1) : b->b_fontname;
    const double size = isStyled[2] ? atom_getfloat(styled + 2) : b->b_fontsize;
    if (!name) return false;
    *in = inputsOf(face, name, size);
    return true;
}

} // namespace

namespace tessel::box {

BoxFontInputs boxFontInputs(t_object *box) { return boxFontInputs(box, nullptr); }

BoxFontInputs boxFontInputs(t_object *box, BoxFontLinks *kept) {
    BoxFontInputs in;
    if (!box) return in;
    if (fontInputsFromFields(box, kept, &in)) return in;
    // As the getters answer, in their order: the face, the name, the size.
    const int face = fontFace(box);
    t_symbol *name = jbox_get_fontname(box);
    return inputsOf(face, name, jbox_get_fontsize(box));
}

} // namespace tessel::box

t_jfont *tessel::box::fontOfInputs(const BoxFontInputs &in) {
    return jfont_create(in.family ? in.family->s_name : nullptr,
                        in.italic ? JGRAPHICS_FONT_SLANT_ITALIC : JGRAPHICS_FONT_SLANT_NORMAL,
                        in.bold ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL, in.size);
}

t_jfont *jbox_createfont(t_object *box) {
    if (!box) return nullptr;
    return tessel::box::fontOfInputs(tessel::box::boxFontInputs(box));
}

long jbox_get_font_slant(t_object *box) { return isItalic(fontFace(box)) ? 1 : 0; }

long jbox_get_font_weight(t_object *box) { return isBold(fontFace(box)) ? 1 : 0; }

void jbox_fontface_to_weight_slant(t_object *box, int32_t *weight, int32_t *slant) {
    int face = fontFace(box);
    if (weight) *weight = isBold(face) ? 1 : 0;
    if (slant) *slant = isItalic(face) ? 1 : 0;
}

