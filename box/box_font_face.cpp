// Fonts made from a box's font attributes: its name and size, and the bold
// and italic of its "fontface" (0 regular, 1 bold, 2 italic, 3 both).
#include "tessel/graphics/boxfont.h"

#include "box/box_font_inputs.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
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

} // namespace

namespace tessel::box {

BoxFontInputs boxFontInputs(t_object *box) {
    BoxFontInputs in;
    if (!box) return in;
    int face = fontFace(box);
    t_symbol *name = jbox_get_fontname(box);
    // A box without a readable font name shows the interface font.
    if (!name || !*name->s_name) name = preferences_uifontname();
    in.family = name;
    in.italic = isItalic(face);
    in.bold = isBold(face);
    in.size = jbox_get_fontsize(box);
    return in;
}

} // namespace tessel::box

t_jfont *jbox_createfont(t_object *box) {
    if (!box) return nullptr;
    const tessel::box::BoxFontInputs in = tessel::box::boxFontInputs(box);
    return jfont_create(in.family ? in.family->s_name : nullptr,
                        in.italic ? JGRAPHICS_FONT_SLANT_ITALIC : JGRAPHICS_FONT_SLANT_NORMAL,
                        in.bold ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL, in.size);
}

long jbox_get_font_slant(t_object *box) { return isItalic(fontFace(box)) ? 1 : 0; }

long jbox_get_font_weight(t_object *box) { return isBold(fontFace(box)) ? 1 : 0; }

void jbox_fontface_to_weight_slant(t_object *box, int32_t *weight, int32_t *slant) {
    int face = fontFace(box);
    if (weight) *weight = isBold(face) ? 1 : 0;
    if (slant) *slant = isItalic(face) ? 1 : 0;
}

