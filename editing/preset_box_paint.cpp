// The preset box on screen: a grid of square cells, slot 1 top left, each
// coloured by its slot's state; in a locked view a click recalls a stored
// cell, a shift-click stores into the cell on release and a shift-alt-click
// empties it, and the hovered cell shows what a click would do with a label
// of its number (and the storage object's name for the slot).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "box/box_view_services.h"
#include "editing/preset_box.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/boxfont.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/geometry.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

// Bits of the modifiers passed to the mouse handlers, which keep them in x->modifiers so that the
// next paint can show what a click would do. Shift with alt contains shift alone, so the combined
// test has to come first wherever both are told apart.
enum : long { kShift = 2, kAlt = 8 };

struct Grid {
    double width = 0, height = 0, pitch = 0;
    int32_t columns = 1, rows = 1;
};

// Works out the cells from the box's size in the view's current mode. A box of 100 by 40 with
// margin 4, cells of 8 and spacing 4 has a pitch of 12, so (100 - 4) / 12 gives 8 columns and (40
// - 4) / 12 gives 3 rows. A box too small for one cell still gets one, and a pitch of 0 or less
// keeps the single cell of the defaults.
Grid gridOf(t_preset *x, t_object *view) {
    Grid g;
    t_rect r{};
    const bool presentation = view && patcherview_get_presentation(view);
    object_attr_get_rect(&x->b.b_ob, gensym(presentation ? "presentation_rect" : "patching_rect"), &r);
    g.width = r.width;
    g.height = r.height;
    g.pitch = double(x->bubblesize) + x->spacing;
    if (g.pitch > 0) {
        g.columns = std::max<int32_t>(1, int32_t((r.width - x->margin) / g.pitch));
        g.rows = std::max<int32_t>(1, int32_t((r.height - x->margin) / g.pitch));
    }
    return g;
}

// The inverse of the placing in presetPaint. In that 8-column grid the point (30, 20) gives column
// 2 and row 1, so slot 2 + 8 * 1 + 1 = 11. The gap after a cell belongs to that cell, and a point
// outside the grid goes to the nearest edge cell, so the result is a valid cell number.
int32_t cellAt(t_preset *x, const Grid &g, t_pt p) {
    if (g.pitch <= 0) return 1;
    double c = (p.x - x->margin) / g.pitch, r = (p.y - x->margin) / g.pitch;
    c = std::clamp(c, 0.0, double(g.columns - 1));
    r = std::clamp(r, 0.0, double(g.rows - 1));
    return int32_t(c) + g.columns * int32_t(r) + 1;
}

t_jrgba colourOf(t_preset *x, const char *name) {
    t_jrgba c{0, 0, 0, 1};
    object_attr_getjrgba(&x->b.b_ob, gensym(name), &c);
    return c;
}

void drawLabel(t_preset *x, t_jgraphics *g, const Grid &grid, int32_t n, double cx, double cy, const t_jrgba &text) {
    std::string label = std::to_string(n);
    if (x->storage) {
        auto *name = static_cast<t_symbol *>(object_method(x->storage, gensym("slotname_get"), reinterpret_cast<void *>(intptr_t(n))));
        if (name && *name->s_name) label += std::string(": ") + name->s_name;
    }
    if (label.size() > 255) label.resize(255);
    t_symbol *family = jbox_get_fontname(&x->b.b_ob);
    t_jfont *font = jfont_create(family ? family->s_name : "Arial",
                                 t_jgraphics_font_slant(jbox_get_font_slant(&x->b.b_ob)),
                                 t_jgraphics_font_weight(jbox_get_font_weight(&x->b.b_ob)), jbox_get_fontsize(&x->b.b_ob));
    if (!font) return;
    double w = 0, h = 0;
    jfont_text_measure(font, label.c_str(), &w, &h);
    const double s = x->bubblesize, W = grid.width, H = grid.height;
    double lx = cx, ly = cy, lw = s, lh = s;
    long flags = 0;
    // Three layouts: a label that fits takes the cell's place, one slightly too big goes beside it
    // at the cell's size, and a larger one gets a space of its own size.
    if (s > w + 1 && s > h + 2) {
        // The text fits inside the cell: the label is the cell.
    } else if (s > w && s > h) {
        lx = cx + s + w + 5 > W - 2 ? cx - s - x->spacing : cx + s + x->spacing;
        ly = cy + h > H ? H - h : cy;
    } else {
        // To the right if there is room, else to the left. In a box 100 wide, a text 14 wide for
        // the cell at 88 would reach past 98, so it starts at 88 - 14 - 4 = 70.
        lx = cx + s + w + 5 > W - 2 ? cx - w - x->spacing : cx + s + x->spacing;
        lw = w;
        if (lx < 5) {
            // The left side has no room either, so the label takes whichever side is wider and is
            // cut to the width left there.
            if (W - (cx + s) > cx) {
                lx = cx + s + x->spacing;
                lw = W - 2 - lx;
            } else {
                lx = 2;
                lw = cx - 2 - x->spacing;
            }
        }
        ly = cy + h > H ? H - h : cy;
        lh = std::max(s, h);
        flags = 3;
    }
    t_jrgba behind{};
    // The plate behind the text contrasts with the text colour and is translucent, so the label
    // stays readable over cells of any state.
    jgraphics_jrgba_contrasting(&behind, &text, 1.0);
    behind.alpha = text.alpha * 0.4;
    jgraphics_set_source_jrgba(g, &behind);
    jgraphics_rectangle_rounded(g, lx - 2, ly - 2, lw + 4, lh + 4, 4, 4);
    jgraphics_fill(g);
    jgraphics_new_path(g);
    if (t_jtextlayout *layout = jtextlayout_create()) {
        jtextlayout_set(layout, label.c_str(), font, lx, ly, lw, lh, 0x24, flags);
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    jfont_destroy(font);
}

void *presetPaint(t_preset *x, t_object *view) {
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    const Grid grid = gridOf(x, view);
    const t_jrgba bg = colourOf(x, "bgcolor"), stored = colourOf(x, "stored1"), empty = colourOf(x, "emptycolor"),
                  active = colourOf(x, "active1"), text = colourOf(x, "textcolor");
    t_jrgba pressed = active;
    jgraphics_jrgba_set_brightness(&pressed, 0.4);
    jgraphics_set_source_jrgba(g, &bg);
    jgraphics_rectangle_fill_fast(g, 0, 0, grid.width, grid.height);
    const bool locked = view && patcherview_get_locked(view);
    const int32_t cells = grid.columns * grid.rows;
    int32_t labelCell = 0;
    double labelX = 0, labelY = 0;
    for (int32_t n = 1; n <= cells; ++n) {
        // Slot 11 in 8 columns has index 10, so column 2 and row 1. Slots run along the rows.
        const double cx = x->margin + ((n - 1) % grid.columns) * grid.pitch;
        const double cy = x->margin + ((n - 1) / grid.columns) * grid.pitch;
        const int state = tessel::editing::presetSlotState(x, n);
        const t_jrgba &own = state == 0 ? pressed : state == 1 ? active : state == 2 ? stored : empty;
        t_jrgba fill = own;
        // Cells respond to the mouse in a locked view, so the hover marks are left out while the
        // patcher is being edited.
        const bool hovered = locked && n == x->hovered;
        if (hovered) {
            if ((x->modifiers & kShift) && (x->modifiers & kAlt)) fill = t_jrgba{empty.red, empty.green, empty.blue, empty.alpha * 0.4};
            else if (x->modifiers & kShift) fill = t_jrgba{active.red, active.green, active.blue, active.alpha * 0.4};
        }
        jgraphics_set_source_jrgba(g, &fill);
        jgraphics_rectangle_fill_fast(g, cx, cy, x->bubblesize, x->bubblesize);
        jgraphics_new_path(g);
        if (hovered) {
            t_jrgba outline{};
            // Contrasts with the colour of the slot's state, not with the faded fill shown for a
            // modifier key.
            jgraphics_jrgba_contrasting(&outline, &own, 0.4);
            jgraphics_set_source_jrgba(g, &outline);
            jgraphics_set_line_width(g, 1);
            // Half a pixel in, a line of width 1 covers whole pixels: on a cell of 8 it runs from
            // 0.5 to 7.5 and stays inside the cell.
            jgraphics_rectangle(g, cx + 0.5, cy + 0.5, x->bubblesize - 1, x->bubblesize - 1);
            jgraphics_stroke_preserve_with_alpha(g, 1);
            jgraphics_new_path(g);
            // Just noted here and drawn after the loop, since cells painted later would cover the
            // label.
            labelCell = n;
            labelX = cx;
            labelY = cy;
        }
    }
    if (labelCell && text.alpha > 0) drawLabel(x, g, grid, labelCell, labelX, labelY, text);
    return nullptr;
}

void *presetMousedown(t_preset *x, t_object *view, t_pt p, long modifiers) {
    x->pendingstore = 0;
    x->clicked = 0;
    x->modifiers = int32_t(modifiers);
    const int32_t n = cellAt(x, gridOf(x, view), p);
    if ((modifiers & kShift) && (modifiers & kAlt)) {
        tessel::editing::presetClear(x, n);
    } else if (modifiers & kShift) {
        // Nothing is stored yet. Until the button is released the cell shows as pressed, even if
        // its slot is empty.
        x->clicked = n;
        x->pendingstore = 1;
        tessel::editing::presetRedraw(x);
    } else if (tessel::editing::presetSlotState(x, n) < 3) {
        tessel::editing::presetRecall(x, n);
        outlet_int(x->recalledOut, n);
        // Set after the recall, so the cell shows as pressed until release and as current from
        // then on.
        x->clicked = n;
        tessel::editing::presetRedraw(x);
    }
    return nullptr;
}

void *presetMouseup(t_preset *x, t_object *, t_pt, long) {
    x->modifiers = 0;
    const int32_t clicked = x->clicked;
    // The slot is the one pressed, wherever the mouse is released. Its number goes out after the
    // store, so what it triggers finds the slot filled.
    if (x->pendingstore && clicked) {
        tessel::editing::presetStore(x, clicked);
        outlet_int(x->storedOut, clicked);
        x->pendingstore = 0;
    }
    if (clicked) {
        x->clicked = 0;
        tessel::editing::presetRedraw(x);
    }
    return nullptr;
}

void *presetMousemove(t_preset *x, t_object *view, t_pt p, long modifiers) {
    const int32_t n = cellAt(x, gridOf(x, view), p);
    // Redraws just when the cell or the keys change, not for every movement within a cell.
    if (n != x->hovered || int32_t(modifiers) != x->modifiers) {
        x->hovered = n;
        x->modifiers = int32_t(modifiers);
        tessel::editing::presetRedraw(x);
    }
    return nullptr;
}

void *presetMouseleave(t_preset *x, t_object *, t_pt, long) {
    x->modifiers = 0;
    if (x->hovered) {
        // Slots start at 1, so 0 matches no cell and the outline and label go away.
        x->hovered = 0;
        tessel::editing::presetRedraw(x);
    }
    return nullptr;
}

} // namespace

namespace tessel::editing {

void presetAddPaintMethods(t_class *c) {
    auto M = [](auto f) { return reinterpret_cast<method>(f); };
    class_addmethod(c, M(presetPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(presetMousedown), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(presetMouseup), "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(presetMousemove), "mousemove", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(presetMouseleave), "mouseleave", ATOMTYPE_CANT, 0);
}

} // namespace tessel::editing
