// Fonts: the reference-counted font record and its measurements. Sizes pass
// through the font scale both ways.
#include "graphics/font.h"

#include <new>
#include <string>

#include "graphics/saturating.h"
#include "graphics/textlayout.h"
#include "kernel/thread_block.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/fontinfo.h"

using namespace tessel::graphics;

namespace {

bool nativeTextRendering = false;

// The toolkit font last made on this thread and what it was made of. A box
// asks for its font each time its text is measured, most boxes' fonts are
// alike, and the toolkit font is a shared value: a copy costs a count where
// making one maps the family and finds its typeface again.
struct LastFont {
    std::string family;
    float height = 0;
    // No real style is negative, so the first request on a thread never matches and makes a font.
    int style = -1;
    juce::Font font;
};

juce::Font fontFor(const char *family, float height, int style) {
    // The record belongs to the thread, so no lock is needed. Without one, the font is simply made
    // afresh.
    LastFont *last = tessel::kernel::threadBlock<LastFont>();
    if (!last) return toolkitFont(family, height, style);
    const char *name = family ? family : "";
    // A null family and an empty one compare alike here, as toolkitFont gives both the default
    // sans-serif.
    if (last->style != style || last->height != height || last->family != name) {
        last->font = toolkitFont(family, height, style);
        last->family = name;
        last->height = height;
        last->style = style;
    }
    // Returned by value: a later jfont_set_weight or similar changes the caller's font and not the
    // one remembered here.
    return last->font;
}

// The record starts with a count of 1, held by the caller. The result is null when memory runs
// out, and without a family name the symbol stays null, which familyOf answers with the typeface's
// name.
t_jfont *newFont(const char *family, bool italic, bool bold, double height) {
    const int style = (italic ? juce::Font::italic : 0) | (bold ? juce::Font::bold : 0);
    return new (std::nothrow)
        t_jfont{1, fontFor(family, float(height), style), family && *family ? gensym(family) : nullptr};
}

} // namespace

namespace tessel::graphics {

t_symbol *familyOf(const _jfont &font) {
    return font.family ? font.family : gensym(font.font.getTypefaceName().toRawUTF8());
}

} // namespace tessel::graphics

t_jfont *jfont_create(const char *family, t_jgraphics_font_slant slant, t_jgraphics_font_weight weight, double size) {
    // With a font scale of 1.5, size 12 becomes a height of 18, and jfont_get_font_size divides it
    // back to 12.
    return newFont(family, slant != 0, weight != 0, size * fontScale());
}

t_jfont *jfont_create_from_tesselfont(short number, short size) {
    t_symbol *name = fontinfo_getname(number);
    // A number with no name, or an empty one, falls back to Courier, which the family map turns
    // into an installed family.
    const char *family = name && *name->s_name ? name->s_name : "Courier";
    return newFont(family, false, false, double(size) * fontScale());
}

t_jfont *jfont_reference(t_jfont *font) {
    if (font) ++font->refcount;
    return font;
}

void jfont_destroy(t_jfont *font) {
    // Each create and each reference needs one destroy; the record is deleted when the count
    // reaches 0.
    if (font && --font->refcount <= 0) delete font;
}

t_symbol *jfont_get_family(t_jfont *font) { return font ? familyOf(*font) : gensym(""); }

void jfont_set_family(t_jfont *font, t_symbol *family) {
    if (!font || !family) return;
    // The toolkit font gets the installed family while the record keeps the requested one. After
    // setting Arial the text may be drawn in Liberation Sans, yet jfont_get_family still answers
    // Arial.
    font->font.setTypefaceName(installedFamily(tessel::kernel::toolkitText(family->s_name)));
    font->family = family;
}

double jfont_get_font_size(t_jfont *font) { return font ? font->font.getHeight() / fontScale() : 0.0; }

void jfont_set_font_size(t_jfont *font, double size) {
    if (font) font->font.setHeight(float(size * fontScale()));
}

long jfont_get_weight(t_jfont *font) { return font && font->font.isBold(); }

void jfont_set_weight(t_jfont *font, t_jgraphics_font_weight weight) {
    // Only the value 1 turns bold on; another value turns it off.
    if (font) font->font.setBold(weight == 1);
}

long jfont_get_slant(t_jfont *font) { return font && font->font.isItalic(); }

void jfont_set_slant(t_jfont *font, t_jgraphics_font_slant slant) {
    if (font) font->font.setItalic(slant == 1);
}

long jfont_get_underline(t_jfont *font) { return font && font->font.isUnderlined(); }

void jfont_set_underline(t_jfont *font, long underline) {
    if (font) font->font.setUnderline(underline != 0);
}

// Compares the toolkit fonts, not the names asked for, so two names that map to one installed
// family are equal at the same height and style. A null on either side gives 0.
long jfont_isequalto(t_jfont *a, t_jfont *b) { return a && b && a->font == b->font; }

t_max_err jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents) {
    // The last two fields are not measured and are reported as 0.
    if (!font || !extents) return KERNEL_ERR_INVALID_PTR;
    *extents = t_jgraphics_font_extents{font->font.getAscent(), font->font.getDescent(), font->font.getHeight(), 0, 0};
    return KERNEL_ERR_NONE;
}

void jfont_get_em_dimensions(t_jfont *font, double *width, double *height) {
    if (!font) return;
    juce::Typeface::Ptr face = font->font.getTypefacePtr();
    if (!face) return;
    const double h = font->font.getHeight();
    if (height) *height = h;
    // Made once: a text field asks for its font's em at every measure.
    static const juce::String em("M");
    // The typeface measures for a height of 1, so the result is scaled: an M of 0.8 at height 20
    // is 16 wide.
    if (width) *width = h * face->getStringWidth(em);
}

double jfont_get_heighttocharheightratio(t_jfont *font) {
    if (!font) return 1.0;
    juce::Typeface::Ptr face = font->font.getTypefacePtr();
    return face ? face->getHeightToPointsFactor() : 1.0;
}

void jfont_text_measure(t_jfont *font, const char *text, double *width, double *height) {
    if (!font) return;
    // The height does not depend on the text, so it is given even when the text is null; the width
    // is then left alone.
    if (height) *height = font->font.getHeight();
    if (width && text) *width = font->font.getStringWidthFloat(tessel::kernel::toolkitText(text));
}

void jfont_text_measuretext_wrapped(t_jfont *font, const char *text, double wrapwidth, long includewhitespace,
                                    double *width, double *height, long *numlines) {
    if (font && text) measureWrappedText(font->font, text, wrapwidth, includewhitespace != 0, width, height, numlines);
}

long jfont_getsystemfontheight(double size) {
    // Size 0 asks for the default of 10.5; with a font scale of 2 that makes a height of 21.
    if (size == 0) size = 10.5;
    juce::Font f = toolkitFont(preferences_uifontname()->s_name, float(size * fontScale()), juce::Font::bold);
    return saturatingLong(f.getHeight());
}

long jfont_ismonospaced(t_symbol *family) {
    return family && familyIsMonospaced(tessel::kernel::toolkitText(family->s_name));
}

t_symbol *jfont_defaultmonospacedfamily(void) {
    // Worked out at the first call and kept. The toolkit's default may be a placeholder name, so
    // the name is taken from the typeface it resolves to.
    static t_symbol *family = [] {
        juce::Font mono(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
        juce::Typeface::Ptr face = mono.getTypefacePtr();
        return gensym(face ? face->getName().toRawUTF8() : "");
    }();
    return family;
}

void jgraphics_set_nativetextrendering(long on) { nativeTextRendering = on != 0; }

// The answer is the inverse of the flag: 1 until native text rendering is switched on.
long jgraphics_system_canantialiastexttotransparentbg(void) { return nativeTextRendering ? 0 : 1; }
