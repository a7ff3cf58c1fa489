// What a box's font is made of (jbox_createfont): the family, the bold and
// italic of its "fontface" and its size. Two boxes, or one box at two
// times, with the same inputs get the same font, so a text field can keep
// the layout it measured without making the font again to compare.
#pragma once

#include "patcher/style_kept.h"
#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

namespace tessel::box {

struct BoxFontInputs {
    t_symbol *family = nullptr; // null: none readable, nor an interface font
    bool italic = false;
    bool bold = false;
    double size = 0;
    bool operator==(const BoxFontInputs &) const = default;
};

BoxFontInputs boxFontInputs(t_object *box);
// The links of a box's three font attributes through the style, kept by
// the one who asks for the box's inputs again and again (its text field: a
// save asks every box's line count), so a box asked again reads its values
// without walking its chain. Zeroed: nothing kept.
struct BoxFontLinks {
    patcher::KeptStyleLink links[3];
};
BoxFontInputs boxFontInputs(t_object *box, BoxFontLinks *kept);
// The font jbox_createfont makes of these inputs.
t_jfont *fontOfInputs(const BoxFontInputs &in);

} // namespace tessel::box
