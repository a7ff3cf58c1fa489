// The colour popup: a patcher of boxes in a popup holder. The cells,
// texts and slider are ordinary boxes of other classes that the popup sets
// by their attributes and messages; the transparent click screens over the
// cells, the palette's name and the fill type tell the popup where a press
// landed. Every colour chosen goes straight into the well.
#include "uikit/colour/colour_popup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/patcher_services.h"
#include "box/box_making.h"
#include "files/plugin_loading.h"
#include "object/attribute.h"
#include "tessel/box/jbox.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/string_utils.h"
#include "uikit/colour/colour_palette.h"

#include "uikit/colour/colour_common.h"

namespace tessel::uikit::colour {

namespace {

// Lets the user choose colours for a well, the box that opened the popup, from a palette grid, an
// opacity slider and, for fills, a gradient editor. popupNew reads the well and links the two;
// popupShow then builds the patcher, its holder view and the boxes, and makes the holder visible
// last. Presses arrive through click screens or as notifications from observed boxes, and both
// lead to setTargetColour, which writes to the well. Which colour is edited depends on
// fillEditing, gradient and target together. The popup frees itself when its holder is hidden or
// when it gets "clickinscreen", so code must not touch it after either.
constexpr int kCells = 30;
constexpr int kColumns = 6;
// Six columns of 35 fill the popup's width of 210, and five rows of 20 give the grid its height of
// 100.
constexpr double kCellWidth = 35, kCellHeight = 20;
// The height with both optional rows: 20 for the title, 141 for the body and 26 for the fill row.
// colorpopup_placement subtracts the rows that are absent.
constexpr double kPopupWidth = 210, kPopupHeight = 187;
constexpr double kTitleHeight = 20, kFillRowHeight = 26;

// What the popup edits while the fill is a gradient: one of its two colours, or its angle and
// blend point. For a plain colour the target is ignored.
enum Target { kTargetColour1 = 0, kTargetColour2 = 1, kTargetGeometry = 2 };

// The popup's state. Boxes that are not made, such as the fill row without fillEditing or the
// slider without its class, are null, and the helpers below pass over null boxes.
struct t_colorpopup {
    t_object ob;
    t_object *patcher;
    t_object *holder;
    t_object *paletteScreen;
    // The box being edited. It is not owned and can go away first, so it is used only after
    // wellLive.
    t_object *well;
    t_object *ownerView;
    // The cell under the last press on the grid, or -1; the release must match it.
    int pressedCell;
    t_atom_long popupOffset;
    // Borrowed from the shared palette list, never freed here; null when no palette was found.
    t_colorpalette *palette;
    t_object *pickerButton, *paletteNameText, *paletteNameScreen;
    t_object *cells[kCells];
    t_object *fillTypePanel, *fillTypeText, *fillTypeScreen;
    t_object *colour1Icon, *colour2Icon, *gearIcon;
    t_object *colour1Panel, *colour2Panel, *gearPanel;
    t_object *backgroundPanel, *titleText;
    t_object *opacityLabel, *opacityText, *opacitySlider;
    t_object *gradientEditor, *angleText, *blendText;
    t_jrgba colour;
    // Copies of the well's gradient colours, kept up to date by readWell and setTargetColour;
    // filled only with fillEditing.
    t_jrgba colour1, colour2;
    bool gradient;
    unsigned char target;
    bool fillEditing;
    bool formatColours;
    bool titled;
};

t_class *popupClass = nullptr, *screenClass = nullptr;
// The popup last shown and still alive. popupShow replaces it and popupFree clears it.
t_colorpopup *currentPopup = nullptr;


// The named interface colour, or the fallback when the name is not known; the lookup comes first
// so that an unknown name leaves the fallback alone.
t_jrgba firstInterfaceColour(const char *name, const t_jrgba &fallback) {
    t_jrgba on = fallback;
    if (jcolor_lookup(sym(name))) jcolor_getcolor(sym(name), &on, nullptr);
    return on;
}

// The popup's own colours when the interface file names none.
t_jrgba backgroundColour(const t_colorpopup *p) {
    return p->formatColours ? firstInterfaceColour("formatpalette_background", {0.2, 0.2, 0.22, 1})
                            : firstInterfaceColour("colorpopup_bright_background", {0.2, 0.2, 0.22, 1});
}

t_jrgba selectedColour(const t_colorpopup *p) {
    return p->formatColours ? firstInterfaceColour("toolbar_disabled_inactive", {0.36, 0.36, 0.36, 1})
                            : firstInterfaceColour("colorpopup_bright_selected", {0.36, 0.36, 0.36, 1});
}

const char *fontName() {
    t_symbol *f = preferences_uifontname();
    return quotestring(f && f->s_name[0] ? f->s_name : "Lato Regular");
}

bool wellLive(const t_colorpopup *p) { return p->well && object::isLiveObject(p->well); }

// Gives transparent black when the well is gone or the attribute cannot be read.
t_jrgba wellAttrColour(t_object *well, const char *name) {
    t_jrgba c{0, 0, 0, 0};
    if (well && object::isLiveObject(well)) object_attr_getjrgba(well, sym(name), &c);
    return c;
}

void setWellColour(t_colorpopup *p, const char *name, const t_jrgba &c) {
    if (!wellLive(p)) return;
    t_atom rgba[4];
    jrgba_to_atoms(&c, rgba);
    object_attr_setvalueof(p->well, sym(name), 4, rgba);
}

void hide(t_object *box, bool hidden) {
    if (box) object_attr_setchar(box, sym("hidden"), hidden ? 1 : 0);
}

void setBgcolor(t_object *box, const t_jrgba &c) {
    if (!box) return;
    t_atom rgba[4];
    jrgba_to_atoms(&c, rgba);
    object_attr_setvalueof(box, sym("bgcolor"), 4, rgba);
}

void setText(t_object *box, const char *text) {
    if (!box) return;
    t_atom a;
    atom_setsym(&a, sym(text));
    object_method_typed(box, sym("set"), 1, &a, nullptr);
}

// Black of the icon is shown as c.
void recolour(t_object *icon, const t_jrgba &c) {
    if (!icon) return;
    object_method(icon, sym("clear"));
    t_atom a[8];
    // Two colours in a row: opaque black as the colour to replace, then the colour to show for it.
    const double v[8] = {0, 0, 0, 1, c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < 8; ++i) atom_setfloat(a + i, v[i]);
    object_method_typed(icon, sym("remap_off"), 8, a, nullptr);
}

// Makes the popup a listener of the box, so that its messages reach popupNotify. An object that is
// not registered yet cannot be attached by pointer, so it is registered under "box" on the second
// try.
void observe(t_colorpopup *p, t_object *o) {
    if (o && object_attach_byptr(p, o) != KERNEL_ERR_NONE) object_attach_byptr_register(p, o, sym("box"));
}

// True while the gradient editor takes the place of the grid. All three conditions count: after a
// switch back to a plain colour the target may still be the geometry, yet the grid has to show.
bool showsGeometry(const t_colorpopup *p) { return p->fillEditing && p->gradient && p->target == kTargetGeometry; }

// The colour being edited, when there is one (the gradient's geometry has none).
bool targetColour(const t_colorpopup *p, t_jrgba &out) {
    // Gradient colours come from the popup's copies, a plain colour straight from the well. With
    // the geometry as target the result is false and out is left alone.
    if (p->fillEditing && p->gradient) {
        if (p->target == kTargetColour1) out = p->colour1;
        else if (p->target == kTargetColour2) out = p->colour2;
        else return false;
        return true;
    }
    out = wellAttrColour(p->well, "color");
    return true;
}

// The one way a chosen colour gets into the well. For a gradient it also updates the copy and the
// matching icon; the geometry has no colour, so nothing happens and the well is not told.
// "updatecolor" follows the attribute, so the well already holds the new value when it hears of
// it.
void setTargetColour(t_colorpopup *p, const t_jrgba &c) {
    if (p->fillEditing && p->gradient) {
        if (p->target == kTargetGeometry) return;
        if (p->target == kTargetColour1) {
            p->colour1 = c;
            recolour(p->colour1Icon, c);
            setWellColour(p, "color1", c);
        } else {
            p->colour2 = c;
            recolour(p->colour2Icon, c);
            setWellColour(p, "color2", c);
        }
    } else {
        setWellColour(p, "color", c);
    }
    if (wellLive(p)) object_method(p->well, sym("updatecolor"), const_cast<t_jrgba *>(&c));
}

// Changes only the opacity (0 to 1) and keeps red, green and blue, by reading the colour and
// writing it back whole.
void setTargetAlpha(t_colorpopup *p, double alpha) {
    t_jrgba c;
    if (!targetColour(p, c)) return;
    c.alpha = alpha;
    setTargetColour(p, c);
}

void showOpacity(t_colorpopup *p, t_atom_long percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld%%", long(percent));
    setText(p->opacityText, text);
}

void opacityFromColour(t_colorpopup *p, const t_jrgba &c) {
    // The fraction is cut, not rounded: an alpha of 0.755 gives 75.
    const auto percent = t_atom_long(c.alpha * 100);
    if (p->opacitySlider) {
        t_atom a;
        atom_setlong(&a, percent);
        object_method(p->opacitySlider, sym("setvalueof"), reinterpret_cast<void *>(t_atom_long(1)), &a);
    }
    showOpacity(p, percent);
}

// The user moved the slider: 40 becomes an alpha of 0.4 and the text "40%". The slider itself is
// not set again, as it is the source. A missing value counts as 0.
void opacityFromSlider(t_colorpopup *p) {
    if (!p->opacitySlider) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_method(p->opacitySlider, sym("getvalueof"), &ac, &av);
    const t_atom_long percent = ac > 0 && av ? t_atom_long(atom_getfloat(av)) : 0;
    sysmem_freeptr(av);
    setTargetAlpha(p, double(percent) * 0.01);
    showOpacity(p, percent);
}

// ---- refreshing ----

void refreshPaletteName(t_colorpopup *p) {
    char text[512];
    std::snprintf(text, sizeof text, "%s%s", p->palette ? p->palette->label->s_name : "", "  \xE2\x96\xBE");
    setText(p->paletteNameText, text);
    const bool hidden = showsGeometry(p);
    hide(p->paletteNameScreen, hidden);
    hide(p->paletteNameText, hidden);
    hide(p->pickerButton, hidden);
}

// Shows the palette's colours in the grid, or hides the grid and the opacity row while the
// geometry is edited. A palette shorter than the grid leaves white cells: with 12 colours, cells
// 12 to 29 are white.
void refreshCells(t_colorpopup *p) {
    const bool hidden = showsGeometry(p);
    for (int i = 0; i < kCells; ++i) {
        hide(p->cells[i], hidden);
        setBgcolor(p->cells[i], colorpalette_colour(p->palette, i));
    }
    for (t_object *o : {p->paletteScreen, p->opacitySlider, p->opacityLabel, p->opacityText}) hide(o, hidden);
    t_jrgba c;
    // Hidden opacity boxes are not updated; the geometry has no colour to take an opacity from.
    if (!hidden && targetColour(p, c)) opacityFromColour(p, c);
}

void refreshFillRow(t_colorpopup *p) {
    if (!p->fillEditing) return;
    setText(p->fillTypeText, symbol_tr(sym(p->gradient ? "Gradient" : "Color Fill"))->s_name);
    const t_jrgba background = backgroundColour(p), selected = selectedColour(p);
    if (p->gradient) {
        // The chosen target is marked by the lighter or darker panel behind its icon; the other
        // two take the background's colour and so disappear into it.
        setBgcolor(p->colour1Panel, p->target == kTargetColour1 ? selected : background);
        setBgcolor(p->colour2Panel, p->target == kTargetColour2 ? selected : background);
        setBgcolor(p->gearPanel, p->target == kTargetGeometry ? selected : background);
        for (t_object *o : {p->colour1Icon, p->colour2Icon, p->gearIcon}) hide(o, false);
        recolour(p->colour1Icon, p->colour1);
        recolour(p->colour2Icon, p->colour2);
        if (p->colour1Icon) object_method(p->colour1Icon, sym("redraw"));
        if (p->colour2Icon) object_method(p->colour2Icon, sym("redraw"));
    } else {
        // A plain colour has no targets to choose, so the icons are hidden and their panels blend
        // in, leaving the row empty but for the fill type.
        for (t_object *o : {p->colour1Panel, p->colour2Panel, p->gearPanel}) setBgcolor(o, background);
        for (t_object *o : {p->colour1Icon, p->colour2Icon, p->gearIcon}) hide(o, true);
    }
}

void setEditorTexts(t_colorpopup *p) {
    if (!p->gradientEditor) return;
    char text[128];
    std::snprintf(text, sizeof text, "Angle: %.1f%s", object_attr_getfloat(p->gradientEditor, sym("angle")),
                  "\xC2\xB0");
    setText(p->angleText, text);
    // "proportion" is a fraction, shown as a percentage: 0.5 reads "Blend Point: 50.0%".
    sprintf_tr(text, "Blend Point: %.1f%%", object_attr_getfloat(p->gradientEditor, sym("proportion")) * 100);
    setText(p->blendText, text);
}

void refreshEditor(t_colorpopup *p) {
    if (!p->fillEditing) return;
    const bool shown = showsGeometry(p);
    // Visibility is settled before the early return, so the editor is hidden properly even when
    // the well is gone.
    for (t_object *o : {p->gradientEditor, p->angleText, p->blendText}) hide(o, !shown);
    if (!shown || !p->gradientEditor || !wellLive(p)) return;
    t_jfill fill{};
    object_method(p->well, sym("get"), &fill);
    // The editor takes a fill as a dictionary in its "bgcolor" attribute. The dictionary only
    // carries the values across and is freed here.
    if (t_dictionary *d = dictionary_new()) {
        jgraphics_fill_todictionary(&fill, d);
        t_atom a;
        atom_setobj(&a, reinterpret_cast<t_object *>(d));
        object_attr_setvalueof(p->gradientEditor, sym("bgcolor"), 1, &a);
        object_free(d);
    }
    setEditorTexts(p);
}

void refreshAll(t_colorpopup *p) {
    refreshFillRow(p);
    refreshCells(p);
    refreshEditor(p);
    refreshPaletteName(p);
}

// Brings the popup's copies in line with the well. When the well is gone they keep their last
// values. fillEditing must be set before the first call, or the gradient colours are not read.
void readWell(t_colorpopup *p) {
    if (!wellLive(p)) return;
    p->gradient = object_attr_getlong(p->well, sym("filltype")) != 0;
    p->colour = wellAttrColour(p->well, "color");
    if (p->fillEditing) {
        p->colour1 = wellAttrColour(p->well, "color1");
        p->colour2 = wellAttrColour(p->well, "color2");
    }
}

// ---- the boxes ----

void makeBoxes(t_colorpopup *p) {
    t_object *pt = p->patcher;
    // Vertical positions hang on the title: T moves the body down by 20, y0 is the palette name's
    // line (22 or 2) and y1 the top of the fill row (161 or 141).
    const double T = p->titled ? kTitleHeight : 0;
    const double y0 = (p->titled ? 30 : 10) - 8;
    const double y1 = p->titled ? 161 : 141;
    const char *font = fontName();
    const t_jrgba bg = backgroundColour(p);
    const char *panelFormat = "@tesselclass panel @patching_rect %.2f %.2f %.2f %.2f @bgcolor %.2f %.2f %.2f %.2f "
                              "@rounded 0";

    for (int i = 0; i < kCells; ++i) {
        const double x = (i % kColumns) * kCellWidth + 0.5;
        // The grid starts below the title and the palette name: row 0 lies at 40.5 with a title
        // and 20.5 without. Cell 7 is column 1, row 1, so with a title it lands at 35.5, 60.5.
        // Cells of 34 by 19 leave a gap of one in each step.
        const double y = std::floor(((i / kColumns) - (p->titled ? 0 : 1) + 2) * kCellHeight) + 0.5;
        p->cells[i] = newobject_sprintf(pt, panelFormat, x, y, 34.0, 19.0, 0.0, 0.0, 0.0, 0.0);
    }
    // Covers exactly the five rows of cells, so a point measured from its corner can go straight
    // to colorpopup_cellat.
    p->paletteScreen = newobject_sprintf(pt, "@tesselclass clickscreen @patching_rect 0 %d %d %d", int(T + 20), 210,
                                         100);
    // As listener, the popup gets the screen's presses and releases by name; see tellListener.
    if (p->paletteScreen) object_attr_setobj(p->paletteScreen, sym("listener"), p);
    // The opacity slider comes with a plug-in; without it the popup shows
    // the opacity as text only.
    if (tessel::files::boxClassAvailable("slider"))
        p->opacitySlider = newobject_sprintf(pt,
                                         "@tesselclass slider @patching_rect %d %d %d %d @bgcolor 0 0 0 0 @thickness "
                                         "25 @size 101 @knobshape 3",
                                         54, int(T + 121), 116, 18);
    // Without this link the slider's "modified", "slider_mousedown" and "slider_mouseup" would not
    // reach popupNotify. A null slider is skipped.
    observe(p, p->opacitySlider);
    char opacity[256];
    std::snprintf(opacity, sizeof opacity, "%s", quotestring(symbol_tr(sym("Opacity"))->s_name));
    p->opacityLabel = newobject_sprintf(pt,
                                        "@tesselclass comment @patching_rect %d %d %d %d @textcolor 0.9 0.9 0.9 1. "
                                        "@text %s @fontname %s @fontsize 11",
                                        6, int(T + 120), 44, 17, opacity, font);
    p->opacityText = newobject_sprintf(pt,
                                       "@tesselclass comment @patching_rect %d %d %d %d @textcolor 0.9 0.9 0.9 1. "
                                       "@fontname %s @fontsize 11",
                                       173, int(T + 120), 44, 17, font);
    p->pickerButton = newobject_sprintf(pt,
                                        "@tesselclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename "
                                        "rainbow.svg @draggable 0 @togglemode 1",
                                        17.0, y0, 16.0, 16.0);
    if (p->pickerButton) {
        t_atom a[8];
        // While the button is on, its black shows as mid grey.
        const double v[8] = {0, 0, 0, 1, 0.5, 0.5, 0.5, 1};
        for (int i = 0; i < 8; ++i) atom_setfloat(a + i, v[i]);
        object_method_typed(p->pickerButton, sym("remap_on"), 8, a, nullptr);
    }
    observe(p, p->pickerButton);
    p->paletteNameScreen = newobject_sprintf(pt, "@tesselclass clickscreen @patching_rect %.2f %.2f %.2f %.2f", 70.0,
                                             y0 - 2, 140.0, 18.0);
    if (p->paletteNameScreen) object_attr_setobj(p->paletteNameScreen, sym("listener"), p);
    p->paletteNameText = newobject_sprintf(pt,
                                           "@tesselclass comment @patching_rect %.2f %.2f %.2f %.2f @textcolor 0.9 0.9 "
                                           "0.9 1 @fontname %s @fontface 1 @fontsize 11",
                                           70.0, y0 - 2, 140.0, 16.0, font);
    // The fill row is 210 wide: 93 for the fill type, 38 for each colour and 41 for the gear. Each
    // icon is 16 wide and centred in its panel, so the first colour's stands at 93 + 11 = 104.
    if (p->fillEditing) {
        p->fillTypeScreen = newobject_sprintf(pt, "@tesselclass clickscreen @patching_rect %.2f %.2f %.2f %.2f", 0.0,
                                              y1, 93.0, kFillRowHeight);
        if (p->fillTypeScreen) object_attr_setobj(p->fillTypeScreen, sym("listener"), p);
        p->fillTypeText = newobject_sprintf(pt,
                                            "@tesselclass comment @patching_rect %.2f %.2f %.2f %.2f @textcolor 1 1 1 "
                                            "1 @fontname %s @fontface 1 @fontsize 11",
                                            4.0, y1 + 4, 89.0, 22.0, font);
        p->fillTypePanel = newobject_sprintf(pt, panelFormat, 0.0, y1, 93.0, kFillRowHeight, bg.red, bg.green,
                                             bg.blue, bg.alpha);
        const char *iconFormat = "@tesselclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename "
                                 "cp_rect_fill_frame.svg @draggable 0";
        p->colour1Icon = newobject_sprintf(pt, iconFormat, 104.0, y1 + 5, 16.0, 16.0);
        observe(p, p->colour1Icon);
        p->colour1Panel = newobject_sprintf(pt, panelFormat, 93.0, y1, 38.0, kFillRowHeight, bg.red, bg.green,
                                            bg.blue, bg.alpha);
        p->colour2Icon = newobject_sprintf(pt, iconFormat, 142.0, y1 + 5, 16.0, 16.0);
        observe(p, p->colour2Icon);
        p->colour2Panel = newobject_sprintf(pt, panelFormat, 131.0, y1, 38.0, kFillRowHeight, bg.red, bg.green,
                                            bg.blue, bg.alpha);
        p->gearIcon = newobject_sprintf(pt,
                                        "@tesselclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename gear.svg "
                                        "@draggable 0",
                                        181.5, y1 + 5, 16.0, 16.0);
        observe(p, p->gearIcon);
        recolour(p->gearIcon, t_jrgba{1, 1, 1, 1});
        p->gearPanel = newobject_sprintf(pt, panelFormat, 169.0, y1, 41.0, kFillRowHeight, bg.red, bg.green, bg.blue,
                                         bg.alpha);
        // Made hidden, since a new popup starts on the first colour; refreshEditor shows it when
        // the gear is chosen.
        p->gradientEditor = newobject_sprintf(pt,
                                              "@tesselclass filldemo @patching_rect %.2f %.2f %.2f %.2f @hidden 1 "
                                              "@editmode 1",
                                              4.0, T + 4, 202.0, 115.0);
        observe(p, p->gradientEditor);
        const char *captionFormat = "@tesselclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s "
                                    "@fontsize 11 @hidden 1";
        p->angleText = newobject_sprintf(pt, captionFormat, 4.0, 121.0, 93.0, 18.0, font);
        p->blendText = newobject_sprintf(pt, captionFormat, 105.0, 121.0, 93.0, 18.0, font);
    }
    if (p->titled)
        p->titleText = newobject_sprintf(pt,
                                         "@tesselclass comment @patching_rect %.2f %.2f %.2f %.2f @textcolor 1 1 1 1 "
                                         "@fontname %s @fontface 1 @fontsize 11 @textjustification 1",
                                         0.0, 0.0, kPopupWidth, kTitleHeight, font);
    // Ends where the fill row begins, because that row has panels of its own.
    p->backgroundPanel = newobject_sprintf(pt, panelFormat, 0.0, 0.0, kPopupWidth, p->titled ? 161.0 : 141.0,
                                           bg.red, bg.green, bg.blue, bg.alpha);
    // Made after what they lie behind, the panels go to the back (the
    // background last, lowest of all); the transparent click screens come
    // to the front, so that the texts over them do not take their clicks.
    auto order = [pt](const char *message, t_object *box) {
        if (!box) return;
        t_atom a;
        atom_setobj(&a, box);
        object_method_typed(pt, sym(message), 1, &a, nullptr);
    };
    for (t_object *o : {p->gearPanel, p->colour2Panel, p->colour1Panel, p->fillTypePanel, p->backgroundPanel})
        order("sendtoback", o);
    for (t_object *o : {p->paletteScreen, p->paletteNameScreen, p->fillTypeScreen}) order("bringtofront", o);
}

// Shows the well's caption, followed by its style map's name when it has one. Without a title row
// there is no box to set and nothing happens.
void setTitle(t_colorpopup *p) {
    if (!p->titleText || !wellLive(p)) return;
    t_symbol *caption = object_attr_getsym(p->well, sym("captiontext"));
    t_symbol *stylemap = object_attr_getsym(p->well, sym("stylemapname"));
    const char *c = caption ? caption->s_name : "";
    char text[1024];
    if (stylemap && stylemap->s_name[0]) std::snprintf(text, sizeof text, "%s  %s  %s", c, "\xE2\x97\x86", stylemap->s_name);
    else std::snprintf(text, sizeof text, "%s", c);
    setText(p->titleText, text);
}

// ---- placement ----

// The holder view's "rect" places its popup window.
void placeHolder(t_colorpopup *p, const t_rect &wellRect) {
    if (!p->holder) return;
    // Uses the same flags as popupShow does for the patcher's size, so the holder and its contents
    // agree.
    const t_rect r = colorpopup_placement(wellRect, p->popupOffset,
                                          (p->titled ? kPopupTitled : 0) | (p->fillEditing ? kPopupFillEditing : 0));
    double v[4] = {double(float(r.x)), double(float(r.y)), double(float(r.width)), double(float(r.height))};
    object_attr_setdouble_array(p->holder, sym("rect"), 4, v);
}

// ---- messages ----

void *popupShow(t_colorpopup *p, t_object *, t_object *ownerView, t_rect *target) {
    // Only one popup is shown at a time. Freeing the earlier one also clears currentPopup through
    // popupFree, so this comes before anything is built.
    if (currentPopup && currentPopup != p) object_free(currentPopup);
    const t_rect wellRect = target ? *target : t_rect{0, 0, 0, 0};
    const t_rect r = colorpopup_placement(wellRect, p->popupOffset,
                                          (p->titled ? kPopupTitled : 0) | (p->fillEditing ? kPopupFillEditing : 0));
    char title[512];
    std::snprintf(title, sizeof title, "%s", mayquote(symbol_tr(sym("Palette"))->s_name));
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @toolbarvisible 0 @noedit 1",
                                         r.x, r.y, r.width, r.height, title, 1.0, 1.0, 1.0, 1.0);
    p->patcher = app::newLockedPatcher(d, false);
    // Nothing has been built yet, so the popup stays valid but is not made current.
    if (!p->patcher) return nullptr;

    t_dictionary *options = dictionary_sprintf(
        "@autodismiss 0 @followownerview 1 @borderthickness 0. @bordercolor 0.85 0.85 0.85 0.0 @animationtime 0 "
        "@animationgrowpos 1 @bordercornersize 0. @candragbackground 0 ");
    // The owner view is an object and cannot be written in the text above, so it is added as an
    // atom.
    if (options && ownerView) {
        t_atom o;
        atom_setobj(&o, ownerView);
        dictionary_appendatom(options, sym("ownerview"), &o);
    }
    t_atom args[3];
    atom_setobj(args, p->patcher);
    atom_setsym(args + 1, sym("jpopupholder"));
    if (options) atom_setobj(args + 2, reinterpret_cast<t_object *>(options));
    // The options are passed as a third argument only when they could be made.
    p->holder = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("patcherview"), options ? 3 : 2, args));
    if (options) {
        // Freeing the dictionary with this entry still in it would free the owner view along with
        // it.
        dictionary_chuckentry(options, sym("ownerview")); // the view is not the dictionary's
        object_free(options);
    }
    if (p->holder) object_attr_setobj(p->holder, sym("owner"), p);
    p->ownerView = ownerView;
    // Placed while still invisible, so the window does not appear elsewhere first.
    placeHolder(p, wellRect);

    makeBoxes(p);
    setTitle(p);
    refreshAll(p);

    if (p->holder) {
        // The link must exist before the holder can be hidden: popupNotify frees the popup when
        // the holder's "visible" goes to 0. Setting it to 1 below sends a change too, which that
        // test lets pass.
        if (object_attach_byptr(p, p->holder) != KERNEL_ERR_NONE)
            object_attach_byptr_register(p, p->holder, sym("nobox"));
        object_attr_setchar(p->holder, sym("visible"), 1);
    }
    t_jrgba c;
    // Hands the starting colour to the well with 0, as chooseTarget does when the target changes;
    // a press on the picker button sends 1 instead.
    if (wellLive(p) && targetColour(p, c)) object_method(p->well, sym("picker"), reinterpret_cast<void *>(t_atom_long(0)), &c);
    currentPopup = p;
    return nullptr;
}

// Moves an open popup along with its well, without rebuilding any box.
void *popupPlace(t_colorpopup *p, t_rect *wellRect) {
    if (wellRect) placeHolder(p, *wellRect);
    return nullptr;
}

// Dismisses the popup. p is gone when this returns.
void *clickinscreen(t_colorpopup *p) {
    object_free(p);
    return nullptr;
}

int cellUnder(t_colorpopup *, t_pt pt) { return colorpopup_cellat(pt.x, pt.y); }

// Only remembers the cell; the colour is taken on release, so sliding off to another cell cancels
// the choice.
void *screenMousedown(t_colorpopup *p, t_object *screen, t_object *, t_pt pt, long) {
    if (screen == p->paletteScreen) p->pressedCell = cellUnder(p, pt);
    return nullptr;
}

// Lets the user pick another palette from a menu under its name. The block of labels is ours to
// free on every path, including a failed menu; the symbols in it are shared and stay valid.
void paletteMenu(t_colorpopup *p) {
    t_atom_long n = 0;
    t_symbol **labels = nullptr;
    colorpalette_getlabels(&n, &labels);
    if (!n || !labels) return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) {
        sysmem_freeptr(labels);
        return;
    }
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Item numbers start at 1 because a result below 1 means no choice. The third label is item 3
    // and comes back as palette 2, since the labels and colorpalette_getnth share one order.
    // Symbols are unique, so comparing pointers finds the current palette's label to mark it.
    for (t_atom_long i = 0; i < n; ++i)
        jpopupmenu_additem(menu, int(i + 1), labels[i]->s_name, nullptr,
                           p->palette && labels[i] == p->palette->label, 0, nullptr);
    sysmem_freeptr(labels);
    t_rect r{};
    if (p->holder && patcherview_get_presentation(p->holder)) jbox_get_presentation_rect(p->paletteNameScreen, &r);
    else jbox_get_patching_rect(p->paletteNameScreen, &r);
    double hr[4] = {0, 0, 0, 0};
    if (p->holder) object_attr_getdouble_array(p->holder, sym("rect"), 4, hr);
    // The box's rect is measured inside the popup, so the holder's position is added to place the
    // menu on the screen: a box at x 70 in a holder at x 500 gives 570.
    const t_rect at{std::round(r.x + hr[0]), std::round(r.y + hr[1]), std::round(r.width), std::round(r.height)};
    const int chosen = jpopupmenu_popup_belowrect(menu, at, 0);
    jpopupmenu_destroy(menu);
    if (chosen >= 1)
        if (t_colorpalette *palette = colorpalette_getnth(chosen - 1)) {
            p->palette = palette;
            refreshCells(p);
            refreshPaletteName(p);
        }
}

// Acts on a release over one of the three click screens: a cell is chosen, the fill type is
// switched, or the palette menu opens.
void *screenMouseup(t_colorpopup *p, t_object *screen, t_object *, t_pt pt, long) {
    if (screen && screen == p->paletteScreen) {
        const int cell = cellUnder(p, pt);
        // The release must be on the cell that was pressed: pressing 7 and letting go on 8 does
        // nothing, and neither does a release off the grid (-1).
        if (cell < 0 || cell != p->pressedCell) return nullptr;
        t_jrgba c = colorpalette_colour(p->palette, cell);
        t_jrgba current;
        // A palette colour replaces red, green and blue only; the opacity in use is kept.
        if (targetColour(p, current)) c.alpha = current.alpha;
        setTargetColour(p, c);
        opacityFromColour(p, c);
    } else if (screen && screen == p->fillTypeScreen) {
        p->gradient = !p->gradient;
        refreshAll(p);
        if (wellLive(p)) {
            object_attr_setchar(p->well, sym("filltype"), p->gradient ? 1 : 0);
            t_jrgba c;
            // p->gradient has already been switched, so the colour reported belongs to the new
            // fill type. With the gear as target there is none to report.
            if (targetColour(p, c)) object_method(p->well, sym("updatecolor"), &c);
        }
    } else if (screen && screen == p->paletteNameScreen) {
        paletteMenu(p);
    }
    return nullptr;
}

// Redraws for the new target, then gives the well that target's colour. The geometry has no colour
// to give.
void chooseTarget(t_colorpopup *p, unsigned char target) {
    p->target = target;
    refreshAll(p);
    t_jrgba c;
    if (target != kTargetGeometry && wellLive(p) && targetColour(p, c))
        object_method(p->well, sym("picker"), reinterpret_cast<void *>(t_atom_long(0)), &c);
}

// Takes in the changes of everything the popup listens to: the holder, the well, the icons, the
// gradient editor and the slider. The sender is compared each time, because several of them use
// the same message.
t_max_err popupNotify(t_colorpopup *p, t_symbol *, t_symbol *msg, void *sender, void *data) {
    auto *from = static_cast<t_object *>(sender);
    // The holder was hidden, so the popup ends here. p is freed inside this branch, which is why
    // it returns without reading p again.
    if (msg == sym("attr_modified") && from && from == p->holder && data) {
        if (object::attributeName(static_cast<t_object *>(data)) == sym("visible") &&
            !object_attr_getlong(p->holder, sym("visible"))) {
            p->patcher = nullptr; // the holder's view owns it
            object_free(p);
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == sym("attr_modified") && from && from == p->well && data) {
        t_symbol *name = object::attributeName(static_cast<t_object *>(data));
        // A colour from the picker is treated like one chosen in the grid, except that it brings
        // its own opacity. It is written to the target's attribute, not back to "pickercolor".
        if (name == sym("pickercolor")) {
            const t_jrgba c = wellAttrColour(p->well, "pickercolor");
            setTargetColour(p, c);
            opacityFromColour(p, c);
        } else if (name == sym("color")) {
            t_jrgba c;
            if (targetColour(p, c)) opacityFromColour(p, c);
        }
        return KERNEL_ERR_NONE;
    }
    // The icons are observed boxes, not click screens, so their presses come as "mouseup" notices.
    if (msg == sym("mouseup") && from) {
        if (from == p->pickerButton) {
            t_jrgba c;
            if (wellLive(p) && targetColour(p, c))
                object_method(p->well, sym("picker"), reinterpret_cast<void *>(t_atom_long(1)), &c);
        } else if (from == p->colour1Icon) {
            chooseTarget(p, kTargetColour1);
        } else if (from == p->colour2Icon) {
            chooseTarget(p, kTargetColour2);
        } else if (from == p->gearIcon) {
            chooseTarget(p, kTargetGeometry);
        }
        return KERNEL_ERR_NONE;
    }
    // The gradient editor changed its fill. The dictionary in its "bgcolor" is turned back into a
    // fill for the well, the reverse of refreshEditor.
    if (msg == sym("fill_dictionary_changed") && from && from == p->gradientEditor) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        t_jfill fill{};
        if (object_attr_getvalueof(p->gradientEditor, sym("bgcolor"), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av &&
            atomisdictionary(av))
            jgraphics_fill_fromdictionary(reinterpret_cast<t_dictionary *>(atom_getobj(av)), &fill);
        sysmem_freeptr(av);
        if (wellLive(p)) {
            object_method(p->well, sym("set"), &fill, reinterpret_cast<void *>(t_atom_long(1)), nullptr);
            t_jrgba c;
            if (targetColour(p, c)) object_method(p->well, sym("updatecolor"), &c);
            else object_method(p->well, sym("updatecolor"), nullptr);
        }
        setEditorTexts(p);
        return KERNEL_ERR_NONE;
    }
    // A drag of the slider or in the editor yields many changes; its start and end are passed on
    // so that the well can treat them as one. Both messages must map to the matching half of the
    // pair.
    const bool starts = msg == sym("fill_dictionary_drag_start") || msg == sym("slider_mousedown");
    const bool ends = msg == sym("fill_dictionary_drag_end") || msg == sym("slider_mouseup");
    if ((starts || ends) && wellLive(p)) {
        object_method(p->well, sym("colornotify"), sym(starts ? "colorwell_begintransaction" : "colorwell_endtransaction"));
        return KERNEL_ERR_NONE;
    }
    if (msg == sym("modified") && from && from == p->opacitySlider) {
        opacityFromSlider(p);
        return KERNEL_ERR_NONE;
    }
    if (msg == sym("colorchanged")) {
        // Comes first, because the row and the editor below are drawn from the copies it
        // refreshes.
        readWell(p);
        refreshFillRow(p);
        refreshEditor(p);
        const bool hidden = showsGeometry(p);
        hide(p->paletteNameScreen, hidden);
        hide(p->paletteNameText, hidden);
        hide(p->pickerButton, hidden);
    }
    return KERNEL_ERR_NONE;
}

// Makes a popup tied to a well, without any window yet; popupShow builds that. Returns null
// without a well or before colorpopup_initclass has run.
void *popupNew(t_object *well, t_atom_long popupOffset, t_atom_long flags) {
    if (!popupClass || !well) return nullptr;
    auto *p = static_cast<t_colorpopup *>(object_alloc(popupClass));
    if (!p) return nullptr;
    p->well = well;
    p->popupOffset = popupOffset;
    p->titled = (flags & kPopupTitled) != 0;
    p->formatColours = (flags & kPopupFormatColours) != 0;
    p->fillEditing = (flags & kPopupFillEditing) != 0;
    // No cell is pressed yet. Zero would name the first cell.
    p->pressedCell = -1;
    t_symbol *attr = object_attr_getsym(well, sym("colorattrname"));
    p->palette = colorpalette_find(attr ? attr : sym(""));
    p->target = kTargetColour1;
    // Needs well and fillEditing, both set above.
    readWell(p);
    // The links go both ways: the well listens for the popup's notices, and the popup for changes
    // of the well's attributes.
    object_attach_byptr_register(well, p, sym("nobox"));
    if (object_attach_byptr(p, well) != KERNEL_ERR_NONE) object_attach_byptr_register(p, well, sym("box"));
    return p;
}

// Undoes the links and frees the holder, then the patcher if the popup still has one. It also
// copes with a popup that was never shown, whose holder and patcher are null.
void popupFree(t_colorpopup *p) {
    // Sent while the two are still linked, so the well can let go of its popup. The well is tested
    // again on the next line because its handling of the notice runs in between.
    if (wellLive(p)) object_notify(p->well, sym("popuphiding"), nullptr);
    if (wellLive(p)) object_detach_byptr(p, p->well);
    if (p->holder) {
        // Unlinked before it is freed, so that the holder's closing does not come back to
        // popupNotify and free the popup a second time.
        object_detach_byptr(p, p->holder);
        t_object *holder = p->holder;
        p->holder = nullptr;
        // The view takes its holder window and the patcher's canvas with it.
        object_attr_setobj(holder, sym("owner"), nullptr);
        object_free(holder);
    }
    if (t_object *patcher = p->patcher) {
        p->patcher = nullptr;
        object_free(patcher);
    }
    p->ownerView = nullptr;
    if (currentPopup == p) currentPopup = nullptr;
}

// ---- the click screen ----

struct t_clickscreen {
    t_jbox box;
    // Not owned; tested for being alive before each call. Set from outside through the "listener"
    // attribute.
    t_object *listener;
};

void *screenNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return box::newBoxFromDictionary<t_clickscreen>(screenClass, JBOX_NOBORDER | JBOX_GROWBOTH,
                                                    box::kBoxClearSetFlags, argc, argv, [](t_clickscreen *) {});
}

void screenFree(t_clickscreen *x) { jbox_free(&x->box); }

using ScreenCall = void *(*)(t_object *, t_object *, t_object *, t_pt, long);

// Calls the listener's method of the given name, or does nothing when the listener is gone or has
// no such method.
void tellListener(t_clickscreen *x, const char *name, t_object *view, t_pt pt, long modifiers) {
    if (!x->listener || !object::isLiveObject(x->listener)) return;
    // The point is passed by value, so the method is called through its exact signature.
    // screenMousedown and screenMouseup must keep the same parameters as ScreenCall, as no
    // compiler check ties them together.
    if (method m = object_getmethod(x->listener, sym(name)))
        reinterpret_cast<ScreenCall>(m)(x->listener, &x->box.b_ob, view, pt, modifiers);
}

void *screenMousedownMethod(t_clickscreen *x, t_object *view, t_pt pt, long modifiers) {
    tellListener(x, "clickscreen_mousedown", view, pt, modifiers);
    return nullptr;
}

void *screenMouseupMethod(t_clickscreen *x, t_object *view, t_pt pt, long modifiers) {
    tellListener(x, "clickscreen_mouseup", view, pt, modifiers);
    return nullptr;
}

} // namespace

t_object *colorpopup_new(t_object *well, t_atom_long popupOffset, t_atom_long flags) {
    return static_cast<t_object *>(popupNew(well, popupOffset, flags));
}

// The class name is checked before the cast, so another kind of object gives null instead of being
// misread.
t_object *colorpopup_patcher(t_object *popup) {
    return popup && object_classname(popup) == sym("colorpopup") ? reinterpret_cast<t_colorpopup *>(popup)->patcher
                                                                 : nullptr;
}

t_object *colorpopup_current() { return currentPopup ? &currentPopup->ob : nullptr; }

// The cell at a point measured from the grid's corner, or -1 outside. The point 80, 45 is column
// 2, row 2, and so cell 2 + 6 * 2 = 14.
int colorpopup_cellat(double x, double y) {
    // Tested before dividing, because the cast cuts toward zero: an x of -5 would otherwise count
    // as column 0.
    if (x < 0 || y < 0) return -1;
    const int col = int(x / kCellWidth), row = int(y / kCellHeight);
    // Without this an x of 210 would give column 6 and run on into the next row's first cell. A y
    // of 100 needs no such test: row 5 starts at cell 30, which the last line refuses.
    if (col >= kColumns) return -1;
    const int cell = col + kColumns * row;
    return cell < kCells ? cell : -1;
}

t_rect colorpopup_placement(const t_rect &r, t_atom_long popupOffset, t_atom_long flags) {
    // Centred under the well: one at x 100, y 200, 40 wide and 20 high, with an offset of 4, puts
    // the popup at 100 + 20 - 105 = 15 and 224. With neither optional row the height is 187 - 20 -
    // 26 = 141.
    t_rect out{r.x + r.width / 2 - kPopupWidth / 2, r.y + r.height + double(popupOffset), kPopupWidth, kPopupHeight};
    if (!(flags & kPopupTitled)) out.height -= kTitleHeight;
    if (!(flags & kPopupFillEditing)) out.height -= kFillRowHeight;
    // The displays are asked only when the interface is running; otherwise the position stays as
    // computed.
    if (juce::MessageManager::getInstanceWithoutCreating()) {
        const auto &displays = juce::Desktop::getInstance().getDisplays();
        // At least 1 by 1, so that an empty well rect still marks a spot to find a display by.
        const juce::Rectangle<int> wellArea(int(r.x), int(r.y), std::max(1, int(r.width)), std::max(1, int(r.height)));
        if (const auto *display = displays.getDisplayForRect(wellArea)) {
            const juce::Rectangle<int> user = display->userArea;
            if (out.x < user.getX()) out.x = user.getX();
            // Past the right edge the popup moves left by the excess: at x 1800 with the edge at
            // 1920 it overflows by 90 and goes to 1710.
            const double overflow = out.x + kPopupWidth - user.getRight();
            if (overflow > 0) out.x -= overflow;
        }
    }
    return out;
}

void colorpopup_initclass() {
    if (popupClass) return;
    t_class *c = class_new("colorpopup", fn(popupNew), fn(popupFree), int32_t(sizeof(t_colorpopup)), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(popupShow), "show", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(popupPlace), "place", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(clickinscreen), "clickinscreen", ATOMTYPE_CANT, 0);
    // These two names must match the ones the click screen looks up in its listener.
    class_addmethod(c, fn(screenMousedown), "clickscreen_mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(screenMouseup), "clickscreen_mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(popupNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), c);
    popupClass = c;
}

// Has to run before a popup is shown, since makeBoxes creates its click screens by this class
// name.
void clickscreen_initclass() {
    if (screenClass) return;
    t_class *c = class_new("clickscreen", fn(screenNew), fn(screenFree), int32_t(sizeof(t_clickscreen)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // The attribute writes straight into the listener field at its offset, which is how makeBoxes
    // hands over the popup.
    class_addattr(c, attr_offset_new("listener", sym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_clickscreen, listener))));
    class_addmethod(c, fn(screenMousedownMethod), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(screenMouseupMethod), "mouseup", ATOMTYPE_CANT, 0);
    class_register(sym("box"), c);
    screenClass = c;
}

} // namespace tessel::uikit::colour
