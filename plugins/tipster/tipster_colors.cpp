// The header's fonts and colours by the kind of the documented class, the
// link buttons' colour moving to the hover colour and back, and the grey
// background of live help patchers.
#include <initializer_list>

#include "tipster.h"
#include "tipster_symbols.h"

namespace {

using Rgba = double[4];

// Rows of kColors fill these fields by position, so reordering the fields without reordering the
// rows would hand each colour to the wrong part. Every value is red, green, blue and alpha, each
// from 0 to 1.
struct KindColors {
    Rgba titleText, pictureFrame, linkText, linkHover, gradStart, gradEnd, panelTitleText, sideBorder, sideFill;
};

// Indexed by t_tipster_kind: plain, signal, video, live.
const KindColors kColors[kTipsterKinds] = {
    {{0.93, 0.93, 0.97, 1}, {1, 1, 1, 0.75}, {0.27, 0.35, 0.47, 1}, {0.4, 0.5, 0.65, 1}, {0.27, 0.35, 0.47, 1},
     {0.85, 0.85, 0.85, 1}, {0, 0, 0, 1}, {0.5, 0.5, 0.5, 0.75}, {0.85, 0.85, 0.85, 0.75}},
    {{0.2, 0.2, 0.2, 1}, {0.6, 0.6, 0.6, 0.75}, {0.27, 0.35, 0.47, 1}, {0.4, 0.5, 0.65, 1}, {0.88, 0.98, 0.78, 1},
     {0.9, 0.9, 0.9, 1}, {0, 0, 0, 1}, {0.5, 0.5, 0.5, 0.75}, {0.85, 0.85, 0.85, 0.75}},
    {{0.27, 0.35, 0.47, 1}, {1, 1, 1, 1}, {0.27, 0.35, 0.47, 1}, {0.4, 0.5, 0.65, 1}, {0.86, 0.86, 0.75, 1},
     {0.78, 0.84, 0.86, 0.7}, {0, 0, 0, 1}, {0.5, 0.5, 0.5, 0.75}, {0.85, 0.85, 0.85, 0.75}},
    {{0.93, 0.93, 0.97, 1}, {1, 1, 1, 0.75}, {0.93, 0.93, 0.97, 1}, {0.57, 0.62, 0.65, 1}, {0.42, 0.45, 0.53, 1},
     {0.27, 0.35, 0.47, 1}, {0.93, 0.93, 0.97, 1}, {0.3, 0.34, 0.4, 1}, {0.42, 0.45, 0.53, 1}},
};
// Alpha 0 leaves what lies beneath visible; the link buttons' backgrounds and the picture frame's
// inside use it.
constexpr Rgba kTransparent = {0, 0, 0, 0};
constexpr Rgba kLiveBackground = {0.67, 0.7, 0.72, 1};

constexpr double kTitleFontSize = 20.871338;
constexpr double kDigestFontSize = 12.754705;
constexpr double kSideFontSize = 11.595187;
enum : t_atom_long { kFacePlain = 0, kFaceBold = 1, kFaceBoldItalic = 3 };

// Steps each way, each a tenth of the way: the colour ends one step past
// the hover colour.
constexpr int32_t kAnimationSteps = 11;
constexpr t_atom_long kStepInterval = 100; // ms
constexpr t_atom_long kRestInterval = 1000; // ms, after the return

// A kind outside the table reads as plain, so the index stays within kColors whatever the record
// holds.
const KindColors &colorsOf(const t_tipster *x) {
    return kColors[x->kind >= 0 && x->kind < kTipsterKinds ? x->kind : kTipsterPlain];
}

// A null box is passed over, which lets callers hand in boxes that a header does not have.
void setFont(t_object *box, t_symbol *name, double size, t_atom_long face) {
    if (!box) return;
    tipster_set_symbol(box, "fontname", name);
    tipster_set_float(box, "fontsize", size);
    tipster_set_long(box, "fontface", face);
}

// Both link buttons come through here, so they look the same. The text colour set here is also the
// one tipster_start_animation begins from.
void setLinkButton(t_object *button, const KindColors &c) {
    if (!button) return;
    tipster_set_long(button, "underline", 1);
    setFont(button, tipster_symbols().arial, kDigestFontSize, kFaceBoldItalic);
    tipster_set_long(button, "fontlink", 1);
    tipster_set_long(button, "spacing_x", 0);
    tipster_set_long(button, "spacing_y", 0);
    // All five backgrounds and borders are cleared, the hover and on states included; one left out
    // would keep its own colour and show a box around the link in that state.
    for (const char *attr : {"bordercolor", "bgovercolor", "bgcolor", "bgoveroncolor", "bgoncolor"})
        tipster_set_color(button, attr, kTransparent);
    tipster_set_color(button, "textcolor", c.linkText);
    tipster_set_color(button, "textoncolor", c.linkText);
    tipster_set_color(button, "textovercolor", c.linkHover);
}

void setSidePanel(t_object *panel, const KindColors &c) {
    if (!panel) return;
    tipster_set_long(panel, "border", 2);
    tipster_set_long(panel, "mode", 0);
    tipster_set_color(panel, "bordercolor", c.sideBorder);
    tipster_set_color(panel, "bgcolor", c.sideFill);
}

void setSideTitle(t_object *title, const KindColors &c) {
    if (!title) return;
    setFont(title, tipster_symbols().arial, kSideFontSize, kFaceBold);
    tipster_set_color(title, "textcolor", c.panelTitleText);
}

// Objects that are not patchers are left as they are. The second argument is the tipster handed to
// the walk, which is not needed here.
t_atom_long recolorPatcher(t_object *object, void *) {
    if (jpatcher_is_patcher(object)) tipster_set_color(object, "bgcolor", kLiveBackground);
    return 0;
}

} // namespace

// Boxes with several settings of their own are tested here, because the test inside setFont covers
// just the calls it makes itself. The digest takes the title's colour. The description gets a font
// but no colour here.
void tipster_set_colors(t_tipster *x) {
    const KindColors &c = colorsOf(x);
    t_symbol *arial = tipster_symbols().arial;
    if (x->title) {
        setFont(x->title, arial, kTitleFontSize, kFaceBoldItalic);
        tipster_set_color(x->title, "textcolor", c.titleText);
    }
    if (x->picturepanel) {
        tipster_set_long(x->picturepanel, "border", 2);
        tipster_set_long(x->picturepanel, "mode", 0);
        tipster_set_color(x->picturepanel, "bordercolor", c.pictureFrame);
        tipster_set_color(x->picturepanel, "bgcolor", kTransparent);
    }
    if (x->digest) {
        setFont(x->digest, arial, kDigestFontSize, kFacePlain);
        tipster_set_color(x->digest, "textcolor", c.titleText);
    }
    // The description alone follows the font recorded in the tipster; the other texts have fixed
    // sizes in Arial.
    setFont(x->description, x->helpfontname, x->helpfontsize, kFacePlain);
    setLinkButton(x->refbutton, c);
    if (x->toppanel) {
        tipster_set_long(x->toppanel, "border", 0);
        // Mode 1 goes with the two gradient colours, while the panels given a plain bgcolor use
        // mode 0.
        tipster_set_long(x->toppanel, "mode", 1);
        tipster_set_color(x->toppanel, "grad1", c.gradStart);
        tipster_set_color(x->toppanel, "grad2", c.gradEnd);
    }
    setSideTitle(x->seetitle, c);
    setFont(x->seemenu, arial, kSideFontSize, kFacePlain);
    setSidePanel(x->seepanel, c);
    setLinkButton(x->transport, c);
    setSideTitle(x->timingtitle, c);
    setSidePanel(x->timingpanel, c);
}

// Sets the starting colour and the size of one step. For the plain kind, red goes from 0.27 to
// 0.4, so a step is (0.4 - 0.27) / 10 = 0.013. Alpha is copied but gets no step. The direction and
// step count are not reset here, so the animation goes on from the values they hold.
void tipster_start_animation(t_tipster *x) {
    const KindColors &c = colorsOf(x);
    for (int i = 0; i < 4; ++i) x->linkcolor[i] = c.linkText[i];
    for (int i = 0; i < 3; ++i) x->linkstep[i] = (c.linkHover[i] - c.linkText[i]) / 10;
    clock_delay(x->clock, 0);
}

// One full way takes twelve ticks: counts 0 to 10 move the colour, and the twelfth turns round.
// Plain red ends at 0.27 + 11 * 0.013 = 0.413, and eleven steps back bring it to 0.27 again. Both
// ways must use the same number of steps, or the colour would drift further with each cycle.
void tipster_animate_tick(t_tipster *x) {
    const int32_t n = x->stepcount++;
    if (n < kAnimationSteps) {
        const double sign = x->direction == 1 ? 1 : -1;
        for (int i = 0; i < 3; ++i) x->linkcolor[i] += sign * x->linkstep[i];
        clock_delay(x->clock, kStepInterval);
        // The tick only works out linkcolor and marks the update as due; the boxes get the colour
        // in tipster_apply_colors.
        qelem_set(x->update);
        return;
    }
    x->stepcount = 0;
    x->direction = x->direction == 1 ? 0 : 1;
    // The direction has already been flipped, so 1 here means the colour is back at its start and
    // rests for a second. At the far end the way back begins after the usual 100 ms.
    clock_delay(x->clock, x->direction == 1 ? kRestInterval : kStepInterval);
}

void tipster_apply_colors(t_tipster *x) {
    tipster_set_color(x->refbutton, "textcolor", x->linkcolor);
    tipster_set_color(x->transport, "textcolor", x->linkcolor);
    // Once per build, the content moves again below the description as it
    // is now, once the boxes have taken their sizes.
    if (x->headerbottom != 0) {
        // The shift writes headerbottom itself, so the field must be cleared after the call.
        // Cleared before, it would be set again and the content would move on every colour update.
        tipster_shift_patcher(x);
        x->headerbottom = 0;
    }
}

void tipster_loom_recolor(t_tipster *x, t_symbol *, short, t_atom *) {
    // The other kinds keep the background their patcher has.
    if (x->kind != kTipsterLive) return;
    t_object *patcher = tipster_patcher(x);
    if (!patcher) return;
    tipster_set_color(patcher, "bgcolor", kLiveBackground);
    // The walk goes into every subpatcher; its flags only narrow it (1 would
    // leave out the patchers read from files of their own).
    t_atom_long result = 0;
    // The patcher's own background is set above, and this call hands the objects below it to
    // recolorPatcher. The value left in result is not used.
    object_method_imp(patcher, tipster_symbols().iterate, reinterpret_cast<void *>(recolorPatcher), x,
                      reinterpret_cast<void *>(t_atom_long(0)), &result, nullptr, nullptr, nullptr, nullptr);
}
