// Colours: the crossing to the toolkit's 8-bit colour, colour attributes,
// and colour arithmetic. Arithmetic runs on the toolkit colour, so inputs
// are clamped and quantised to 1/255 first and results are bytes / 255.
#include "tessel/graphics/colour.h"

#include "graphics/toolkit.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/graphics/conversions.h"

using tessel::graphics::colourFromToolkit;
using tessel::graphics::saturatingInt;
using tessel::graphics::toolkitColour;

namespace {

// Packed with alpha in the top byte, then red, green and blue: opaque red is 0xffff0000.
t_jtoolkitcolour argbWord(juce::Colour c) { return c.getARGB(); }

// A named colour's channels: red, green and blue times 255 truncated to
// their low 8 bits, alpha as a fraction.
juce::Colour namedShade(const t_jrgba &c) {
    // A channel above 1 wraps here, where toolkitColour would clamp it: 1.0 gives 255, 0.5 gives
    // 127, and 2.0 gives 510, whose low byte is 254.
    auto byte = [](double v) { return juce::uint8(saturatingInt(v * 255.0) & 0xff); };
    return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), float(c.alpha));
}

// The input is read in full before this writes, so callers may pass the same colour as input and
// output, as jgraphics_jrgba_set_brightness does.
void store(t_jrgba *out, juce::Colour c) {
    if (out) *out = colourFromToolkit(c);
}

// A null input stands for transparent black, so the arithmetic below still has a colour to work on
// and gives a result.
juce::Colour in(const t_jrgba *c) { return c ? toolkitColour(*c) : juce::Colour(); }

} // namespace

t_jtoolkitcolour jgraphics_colour_from_rgba(double r, double g, double b, double a) {
    return argbWord(toolkitColour(r, g, b, a));
}

t_jtoolkitcolour jrgba_to_colour(const t_jrgba *c) { return argbWord(in(c)); }

// The way back from argbWord: 0x80ff0000 becomes red 1.0, green and blue 0, alpha 128 / 255, about
// 0.502.
t_jrgba jrgba_from_colour(t_jtoolkitcolour c) { return colourFromToolkit(juce::Colour(c)); }

// An unknown name leaves *out as it was and reports nothing, so the caller must put a fallback
// there first.
void jcolor_gettoolkitcolour(t_symbol *name, t_jtoolkitcolour *out) {
    t_jcolor *entry = jcolor_lookup(name);
    if (entry && out) *out = argbWord(namedShade(entry->oncolor));
}

void jcolor_gettoolkitcolourpair(t_symbol *name, t_jtoolkitcolour *first, t_jtoolkitcolour *second) {
    t_jcolor *entry = jcolor_lookup(name);
    if (!entry) return;
    if (first) *first = argbWord(namedShade(entry->oncolor));
    // A solid entry has no second shade to give: *second keeps the caller's value, though *first
    // has been written.
    if (second && !(entry->flags & JCOLOR_FLAG_SOLID)) *second = argbWord(namedShade(entry->offcolor));
}

t_max_err object_attr_gettoolkitcolour(t_jtoolkitcolour *out, t_object *x, const char *attrname) {
    if (!attrname) return KERNEL_ERR_GENERIC;
    t_jrgba c;
    t_max_err err = object_attr_getcolor(x, gensym(attrname), &c);
    // Goes through the clamping conversion, not namedShade. *out is written only on success, while
    // the error is returned whether or not the caller wanted the colour.
    if (err == KERNEL_ERR_NONE && out) *out = argbWord(toolkitColour(c));
    return err;
}

void jrgba_set(t_jrgba *c, double r, double g, double b, double a) {
    if (c) *c = t_jrgba{r, g, b, a};
}

void jrgba_copy(t_jrgba *dst, const t_jrgba *src) {
    if (dst && src) *dst = *src;
}

// Exact comparison of the doubles, with no tolerance: two colours that end up as the same toolkit
// bytes can still differ here. A null on either side, or on both, counts as unequal.
long jrgba_compare(const t_jrgba *a, const t_jrgba *b) {
    if (!a || !b) return 0;
    return a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha;
}

// The caller provides room for four atoms, written in the order that atoms_to_jrgba reads.
void jrgba_to_atoms(const t_jrgba *c, t_atom *atoms) {
    if (!c || !atoms) return;
    atom_setfloat(&atoms[0], c->red);
    atom_setfloat(&atoms[1], c->green);
    atom_setfloat(&atoms[2], c->blue);
    atom_setfloat(&atoms[3], c->alpha);
}

// Three atoms make an opaque colour, a fourth gives the alpha and further ones are ignored. With
// fewer than three, *c is left untouched.
t_max_err atoms_to_jrgba(long argc, const t_atom *argv, t_jrgba *c) {
    if (argc < 3 || !argv || !c) return KERNEL_ERR_GENERIC;
    *c = t_jrgba{atom_getfloat(&argv[0]), atom_getfloat(&argv[1]), atom_getfloat(&argv[2]),
                 argc > 3 ? atom_getfloat(&argv[3]) : 1.0};
    return KERNEL_ERR_NONE;
}

t_max_err object_attr_getjrgba(void *x, t_symbol *attrname, t_jrgba *c) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    // An attribute holding fewer than four values leaves opaque black in
    // the channels it lacks, never stack garbage.
    t_atom values[4];
    atom_setfloat(&values[0], 0);
    atom_setfloat(&values[1], 0);
    atom_setfloat(&values[2], 0);
    atom_setfloat(&values[3], 1);
    t_atom *argv = values;
    // Both arguments go in describing the local buffer, preset above. The colour is then read from
    // `values` itself, not through argv.
    t_atom_long argc = 4;
    t_max_err err = object_attr_getvalueof(x, attrname, &argc, &argv);
    if (err == KERNEL_ERR_NONE)
        *c = t_jrgba{atom_getfloat(&values[0]), atom_getfloat(&values[1]), atom_getfloat(&values[2]),
                     atom_getfloat(&values[3])};
    return err;
}

t_max_err object_attr_setjrgba(void *x, t_symbol *attrname, const t_jrgba *c) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    // Red, green, blue, alpha: the same order object_attr_getjrgba reads. Nothing is clamped on
    // the way.
    double values[4] = {c->red, c->green, c->blue, c->alpha};
    return object_attr_setdouble_array(x, attrname, 4, values);
}

void jgraphics_clip_rgba(t_jrgba *c) {
    if (!c) return;
    for (double *v : {&c->red, &c->green, &c->blue, &c->alpha}) {
        if (*v < 0) *v = 0;
        if (*v > 1) *v = 1;
    }
}

// Takes one of two routes: the value is handed to another attribute of x that this one is an alias
// for, or it is written straight into x's memory at the offset the attribute reports.
t_max_err jgraphics_attr_setrgba(t_object *x, t_object *attr, long argc, t_atom *argv) {
    static t_symbol *aliasSym = gensym("alias");
    static t_symbol *styleSym = gensym("style");
    static t_symbol *getoffsetSym = gensym("getoffset");
    if (attr && object_attr_get(attr, aliasSym)) {
        t_symbol *aliased = object_attr_getsym(attr, aliasSym);
        t_object *target = aliased && x ? object_attr_get(x, aliased) : nullptr;
        // The redirect needs both halves: the alias must name an attribute that x has, and that
        // attribute must carry "style". Otherwise control falls through to the direct write.
        if (target && object_attr_get(target, styleSym)) return object_attr_setvalueof(x, aliased, argc, argv);
    }
    if (!x || !attr) return KERNEL_ERR_NONE;
    auto offset = t_atom_long(reinterpret_cast<t_ptr_int>(object_method(attr, getoffsetSym)));
    // Without a positive offset there is no field to write, and the call still reports success.
    if (offset <= 0) return KERNEL_ERR_NONE;
    if (argc > 0 && !argv) argc = 0;
    // The offset counts bytes from the start of x, and the field there must be a whole t_jrgba,
    // since all four channels are written.
    auto *c = reinterpret_cast<t_jrgba *>(reinterpret_cast<char *>(x) + offset);
    // Stored unclamped: the value is clamped when it crosses to the toolkit.
    c->red = argc > 0 ? atom_getfloat(&argv[0]) : 0.0;
    // Missing values get defaults, so the two atoms 0.2 and 0.4 store (0.2, 0.4, 0, 1), and no
    // atoms at all store opaque black.
    c->green = argc > 1 ? atom_getfloat(&argv[1]) : 0.0;
    c->blue = argc > 2 ? atom_getfloat(&argv[2]) : 0.0;
    c->alpha = argc > 3 ? atom_getfloat(&argv[3]) : 1.0;
    return KERNEL_ERR_NONE;
}

// Takes channels as integers from 0 to 255 and turns them into fractions before handing them on;
// the alpha is forced to 1, whatever a fourth atom says.
t_max_err jgraphics_attr_setrgb_alias(t_object *x, t_object *attr, long argc, t_atom *argv) {
    static t_symbol *stylealias = gensym("stylealias");
    static t_symbol *attrname = gensym("attrname");
    if (argc > 0 && !argv) argc = 0;
    auto channel = [&](long i) {
        // 51 becomes 0.2, 300 is held at 1, and a negative or absent channel becomes 0.
        double v = i < argc ? double(atom_getlong(&argv[i])) / 255.0 : 0.0;
        if (!(v > 0)) return 0.0;
        return v >= 1 ? 1.0 : v;
    };
    t_atom rgba[4];
    for (long i = 0; i < 3; ++i) atom_setfloat(&rgba[i], channel(i));
    atom_setfloat(&rgba[3], 1.0);
    if (attr && object_attr_get(attr, stylealias)) {
        t_symbol *name = object_attr_getsym(attr, stylealias);
        if (name && name != gensym("") && name != attrname) return object_attr_setvalueof(x, name, 4, rgba);
    }
    // Reached when "stylealias" is absent or gives no usable name. This setter may still redirect
    // through "alias".
    return jgraphics_attr_setrgba(x, attr, 4, rgba);
}

// The toolkit divides each colour channel by 1 + amount and keeps the alpha: amount 1 takes 200
// down to 100.
void jgraphics_jrgba_darker(t_jrgba *out, const t_jrgba *c, double amount) { store(out, in(c).darker(float(amount))); }

// Shrinks each channel's distance from 255 by the same divisor: amount 1 takes 55 up to 155.
void jgraphics_jrgba_brighter(t_jrgba *out, const t_jrgba *c, double amount) {
    store(out, in(c).brighter(float(amount)));
}

void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount) {
    if (!c) return;
    // The sign picks the direction, so both helpers receive an amount that is not negative. Zero
    // takes the darker branch, which leaves the shade alone but still clamps and quantises it.
    if (amount > 0)
        jgraphics_jrgba_brighter(c, c, amount);
    else
        jgraphics_jrgba_darker(c, c, -amount);
}

void jgraphics_jrgba_contrasting(t_jrgba *out, const t_jrgba *c, double amount) {
    // The sum of the bytes decides, not the toolkit's perceived brightness.
    juce::Colour base = in(c);
    int sum = base.getRed() + base.getGreen() + base.getBlue();
    // The sum runs from 0 to 765 and 384 is three times 128: grey 128 gets black, grey 127 (381)
    // gets white. Pure green, at 255, gets white too, although it looks bright.
    juce::Colour over = sum >= 384 ? juce::Colours::black : juce::Colours::white;
    // The amount is the alpha of the black or white laid on top, so 1 covers the base completely.
    store(out, base.overlaidWith(over.withAlpha(float(amount))));
}

void jgraphics_jrgba_contrastwith(t_jrgba *out, const t_jrgba *c1, const t_jrgba *c2) {
    store(out, juce::Colour::contrasting(in(c1), in(c2)));
}

// Proportions at or beyond either end give that end colour, so the toolkit only blends strictly
// between the two.
void jgraphics_jrgba_interpolate(t_jrgba *out, const t_jrgba *c1, const t_jrgba *c2, double proportion) {
    if (proportion <= 0)
        store(out, in(c1));
    else if (proportion >= 1)
        store(out, in(c2));
    else
        store(out, in(c1).interpolatedWith(in(c2), float(proportion)));
}

void jgraphics_jrgba_overlay(t_jrgba *out, const t_jrgba *background, const t_jrgba *foreground) {
    store(out, in(background).overlaidWith(in(foreground)));
}

void jgraphics_jrgba_fromhsb(t_jrgba *out, double hue, double saturation, double brightness, double alpha) {
    // Hue is a fraction of the colour circle, not degrees: 1/3 at full saturation and brightness
    // is green.
    store(out, juce::Colour::fromHSV(float(hue), float(saturation), float(brightness), float(alpha)));
}

void jgraphics_jrgba_gethsb(const t_jrgba *c, double *hue, double *saturation, double *brightness) {
    float h = 0, s = 0, b = 0;
    in(c).getHSB(h, s, b);
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (brightness) *brightness = b;
}
