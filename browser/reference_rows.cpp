// The reference side's rows.
#include "browser/reference_rows.h"

#include "graphics/look_and_feel.h"
#include "graphics/surface.h"
#include "tessel/app/jcolor.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/symbol.h"

namespace tessel::browser {

namespace {

// Turns an element into the icon and texts of a list row, and paints such a row. The two row
// builders differ in which of the element's symbols they show, and both return an empty row for a
// null element. Painting derives the text colour from the background it is given.
juce::String textOf(t_symbol *s) { return s ? juce::String::fromUTF8(s->s_name) : juce::String(); }
bool hasText(t_symbol *s) { return s && *s->s_name; }

} // namespace

juce::Image iconOfType(t_symbol *type) {
    if (!hasText(type)) return {};
    // Only the local pointer changes, so the element keeps its own type.
    if (type == gensym("pfft_patcher") || type == gensym("poly_patcher")) type = gensym("patcher");
    t_jsurface *s = filekind_nametoicon(type);
    return s ? s->image : juce::Image();
}

ReferenceRow queryRowOf(const t_refelement *e) {
    ReferenceRow row;
    if (!e) return row;
    row.text = textOf(e->name);
    if (hasText(e->description)) row.secondary = textOf(e->description);
    row.icon = iconOfType(e->type);
    return row;
}

ReferenceRow refbarRowOf(const t_refelement *e) {
    ReferenceRow row;
    if (!e) return row;
    // Chosen before the type is looked at, as both branches fall back on it.
    t_symbol *shown = hasText(e->displayname) ? e->displayname : e->name;
    if (e->type == gensym("tutorial") || e->type == gensym("vignette") || e->type == gensym("topic")) {
        // The description takes the place of the name here, so the secondary text stays empty and
        // it is not shown twice.
        row.text = textOf(hasText(e->description) ? e->description : shown);
    } else {
        row.text = textOf(shown);
        if (hasText(e->description)) row.secondary = textOf(e->description);
    }
    row.icon = iconOfType(e->type);
    return row;
}

void paintReferenceRow(juce::Graphics &g, int width, int height, const juce::Font &font, const ReferenceRow &row,
                       juce::Colour background) {
    // A background with zero alpha counts as dark whatever its colour channels hold. An opaque
    // grey of 0.7 passes the 0.6 limit and gets text at 30/255, about 0.12; a grey of 0.5 gets
    // 229/255, about 0.9.
    const bool light = background.getAlpha() > 0 && background.getPerceivedBrightness() > 0.6f;
    // The background reaches drawListRow only as the current colour, so it must be set first.
    g.setColour(background);
    graphics::TesselLookAndFeel::drawListRow(g, width, height, font, row.icon.isValid() ? &row.icon : nullptr, nullptr,
                                             row.text, row.secondary, true,
                                             light ? juce::Colour::greyLevel(30.0f / 255) : juce::Colour::greyLevel(229.0f / 255));
}

juce::Colour referenceColour(const char *name) {
    t_jrgba c{0, 0, 0, 0};
    if (jcolor_getcolor(gensym(name), &c, nullptr) != KERNEL_ERR_NONE) return juce::Colours::transparentBlack;
    // Scales channels from 0 to 1 up to bytes, cutting off the fraction: 0.5 gives 127.5 and so
    // 127.
    return juce::Colour::fromRGBA(juce::uint8(c.red * 255), juce::uint8(c.green * 255), juce::uint8(c.blue * 255),
                                  juce::uint8(c.alpha * 255));
}

} // namespace tessel::browser
