// "textbutton": a button showing a text. Its colours follow the pointer: the
// "over" colours while the pointer is over it, the "on" colours while it is
// pressed. A press tells the objects attached to it ("mousedown"), and so
// does the release ("mouseup"); a release over the button sends a bang from
// its outlet. In toggle mode ("mode" 1) a release over it flips its "state",
// and while on it shows "texton" in its "on" colours.
#include "help_box.h"

namespace {

// A button's saved settings together with its pointer state. The mouse handlers only change over,
// pressed and state and ask for a redraw; buttonPaint works out the look from them. The fields
// over and pressed are not attributes, so they are not saved with the box, while state is.
struct TextButton {
    t_jbox b;
    t_outlet *out;
    t_symbol *text;
    t_jrgba textcolor, textovercolor, textoncolor;
    t_jrgba bgcolor, bgovercolor, bgoncolor, bgoveroncolor, bordercolor;
    t_symbol *texton;
    t_atom_long underline, fontlink, mode, state, border;
    double spacing_x, spacing_y;
    char over, pressed;
};

t_class *buttonClass = nullptr;

void *buttonNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // The lambda runs once the box exists and before the saved attributes are applied, so these
    // values fill in for what the dictionary leaves out. The two texts start as empty symbols, not
    // null.
    return helpbox::newBox<TextButton>(buttonClass, JBOX_DRAWFIRSTIN | JBOX_GROWBOTH, argc, argv, [](TextButton *x) {
        x->out = outlet_new(x, nullptr);
        x->text = gensym("");
        x->texton = gensym("");
        x->border = 1;
        jrgba_set(&x->textcolor, 0, 0, 0, 1);
        jrgba_set(&x->textovercolor, 0.2, 0.2, 0.2, 1);
        jrgba_set(&x->textoncolor, 0, 0, 0, 1);
        jrgba_set(&x->bgcolor, 0.85, 0.85, 0.85, 1);
        jrgba_set(&x->bgovercolor, 0.9, 0.9, 0.9, 1);
        jrgba_set(&x->bgoncolor, 0.7, 0.7, 0.7, 1);
        jrgba_set(&x->bgoveroncolor, 0.75, 0.75, 0.75, 1);
        jrgba_set(&x->bordercolor, 0.5, 0.5, 0.5, 1);
        x->spacing_x = 4;
        x->spacing_y = 2;
    });
}

void buttonFree(TextButton *x) { jbox_free(&x->b); }

void buttonPaint(TextButton *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g) return;
    const t_rect r = helpbox::localBounds(&x->b, view);
    // A press looks "on" in either mode; a set state counts only in toggle mode.
    const bool on = x->pressed || (x->mode == 1 && x->state);
    // A toggle that is on shows bgoncolor with the pointer away and bgoveroncolor with it above.
    // When a held press is dragged off the button, over drops to 0 and bgoncolor shows.
    const t_jrgba &bg = on ? (x->over ? x->bgoveroncolor : x->bgoncolor) : x->over ? x->bgovercolor : x->bgcolor;
    helpbox::fillRect(g, r, bg);
    helpbox::frameRect(g, r, double(x->border), x->bordercolor);
    // The choice follows state, not the press, so holding down a toggle that is off still shows
    // text. An empty texton falls back to text.
    t_symbol *text = x->mode == 1 && x->state && x->texton && *x->texton->s_name ? x->texton : x->text;
    // Background and frame are already painted here, so a button without a text is still a visible
    // button. Leaving before the font is made also means there is nothing to release.
    if (!text || !*text->s_name) return;
    t_jfont *font = helpbox::boxFont(&x->b);
    if (!font) return;
    if (x->underline) jfont_set_underline(font, 1);
    if (t_jtextlayout *layout = jtextlayout_create()) {
        // The spacing is taken from both sides: 4 and 2 in an 80 by 20 box leave a 72 by 16 area
        // for the text, which is cut with an ellipsis if it is too long.
        jtextlayout_set(layout, text->s_name, font, x->spacing_x, x->spacing_y, r.width - 2 * x->spacing_x,
                        r.height - 2 * x->spacing_y, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
        // "On" wins over "over" here; unlike the background, the text has no colour for both at
        // once.
        const t_jrgba &colour = on ? x->textoncolor : x->over ? x->textovercolor : x->textcolor;
        jtextlayout_settextcolor(layout, &colour);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    // boxFont hands over a font that the caller must destroy, whether or not a layout could be
    // made.
    jfont_destroy(font);
}

// The point is measured from the box's corner. The right and bottom edges lie outside: in a box 80
// wide, x 79.5 is in and 80 is out.
bool inside(TextButton *x, t_object *view, t_pt pt) {
    const t_rect r = helpbox::localBounds(&x->b, view);
    return pt.x >= 0 && pt.y >= 0 && pt.x < r.width && pt.y < r.height;
}

// The flag is set before the notification, so the button already counts as pressed when attached
// objects hear of it.
void buttonMousedown(TextButton *x, t_object *, t_pt, long) {
    x->pressed = 1;
    jbox_redraw(&x->b);
    object_notify(x, gensym("mousedown"), nullptr);
}

// Keeps over in step with the pointer during a drag, and redraws only when it crosses the edge,
// not on every move.
void buttonMousedrag(TextButton *x, t_object *view, t_pt pt, long) {
    const char over = inside(x, view, pt) ? 1 : 0;
    if (over == x->over) return;
    x->over = over;
    jbox_redraw(&x->b);
}

// The press ends wherever the pointer is, but only a release inside flips the state or sends the
// bang, so dragging off cancels a click. The release point itself is tested, not the stored over.
// The state flips before the notification, so an object told of "mouseup" finds the new value.
void buttonMouseup(TextButton *x, t_object *view, t_pt pt, long) {
    x->pressed = 0;
    const bool over = inside(x, view, pt);
    if (over && x->mode == 1) x->state = !x->state;
    jbox_redraw(&x->b);
    object_notify(x, gensym("mouseup"), nullptr);
    // Last: what the bang sets off may free the button.
    if (over) outlet_bang(x->out);
}

void buttonMouseenter(TextButton *x, t_object *, t_pt, long) {
    x->over = 1;
    jbox_redraw(&x->b);
}

// Leaves pressed alone, as the press lasts until the release.
void buttonMouseleave(TextButton *x, t_object *, t_pt, long) {
    x->over = 0;
    jbox_redraw(&x->b);
}

// A bang from a cord: the same as a click.
void buttonBang(TextButton *x) { outlet_bang(x->out); }

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("textbutton", reinterpret_cast<method>(buttonNew), reinterpret_cast<method>(buttonFree),
                           int32_t(sizeof(TextButton)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, reinterpret_cast<method>(buttonPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(buttonMousedown), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(buttonMousedrag), "mousedrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(buttonMouseup), "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(buttonMouseenter), "mouseenter", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(buttonMouseleave), "mouseleave", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(buttonBang), "bang", 0);
    class_addattr(c, attr_offset_new("text", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(TextButton, text))));
    helpbox::savedAndPainted(c, "text");
    class_addattr(c, attr_offset_new("texton", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(TextButton, texton))));
    helpbox::savedAndPainted(c, "texton");
    helpbox::longAttribute(c, "mode", offsetof(TextButton, mode), "Mode");
    // Saved with the box, so a toggle comes back as it was left. Setting it repaints the button
    // but sends no bang, which comes only from buttonMouseup and buttonBang.
    helpbox::longAttribute(c, "state", offsetof(TextButton, state), "State");
    helpbox::longAttribute(c, "border", offsetof(TextButton, border), "Border");
    // The button draws its own text, so its text colour is its own (the
    // font attributes' one is a text field's).
    helpbox::colourAttribute(c, "textcolor", offsetof(TextButton, textcolor), "Text Color");
    helpbox::colourAttribute(c, "textovercolor", offsetof(TextButton, textovercolor), "Text Over Color");
    helpbox::colourAttribute(c, "textoncolor", offsetof(TextButton, textoncolor), "Text On Color");
    helpbox::colourAttribute(c, "bgcolor", offsetof(TextButton, bgcolor), "Background Color");
    helpbox::colourAttribute(c, "bgovercolor", offsetof(TextButton, bgovercolor), "Background Over Color");
    helpbox::colourAttribute(c, "bgoncolor", offsetof(TextButton, bgoncolor), "Background On Color");
    helpbox::colourAttribute(c, "bgoveroncolor", offsetof(TextButton, bgoveroncolor), "Background Over On Color");
    helpbox::colourAttribute(c, "bordercolor", offsetof(TextButton, bordercolor), "Border Color");
    helpbox::longAttribute(c, "underline", offsetof(TextButton, underline), "Underline");
    // Kept for the patchers that set it: a link-styled button.
    helpbox::longAttribute(c, "fontlink", offsetof(TextButton, fontlink), "Link Font");
    helpbox::floatAttribute(c, "spacing_x", offsetof(TextButton, spacing_x), "Horizontal Spacing");
    helpbox::floatAttribute(c, "spacing_y", offsetof(TextButton, spacing_y), "Vertical Spacing");
    class_register(gensym("box"), c);
    // buttonNew allocates from this pointer, so it must be set before the first button is made.
    buttonClass = c;
}
