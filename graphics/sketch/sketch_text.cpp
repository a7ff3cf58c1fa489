// The sketch's text: a line of text drawn at the pen straight into the
// off-screen picture with the drawing interface's fonts, text measures, and
// the font and alignment settings.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/saturating.h"
#include "graphics/sketch/sketch_record.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"

namespace tessel::graphics::sketch {

namespace {

// A font of the sketch's face at its pixel size (twice that in a
// supersampled picture); the face name is cut to 31 characters.
t_jfont *makeFont(const Sketch *x) {
    const std::string face = std::string(x->fontname ? x->fontname->s_name : "Arial").substr(0, 31);
    // Sizes are whole pixels, with doubling before the cut: 12.7 gives 12, but 25 in a
    // supersampled picture. The caller must destroy the returned font.
    const double size = std::trunc(supersampled(x) ? 2.0 * x->fontsize : x->fontsize);
    return jfont_create(face.c_str(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, std::max(size, 1.0));
}

void measure(t_jfont *font, const char *text, long &w, long &h) {
    double fw = 0, fh = 0;
    jfont_text_measure(font, text, &fw, &fh);
    // Rounded up so that a partly covered last pixel still fits into the picture composite makes.
    w = saturatingLong(std::ceil(fw));
    h = saturatingLong(std::ceil(fh));
}

// Draws the text with its bottom at (x, y) of the stored picture, in the
// GL colour; the picture's alpha stays.
void composite(Sketch *x, t_jfont *font, const char *text, long px, long py, long w, long h) {
    t_sketch_offscreen *b = x->offscreen;
    if (w < 1 || h < 1) return;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, int(w), int(h));
    if (!s) return;
    GLfloat c[4] = {0, 0, 0, 1};
    glGetFloatv(GL_CURRENT_COLOR, c);
    if (t_jgraphics *g = jgraphics_create(s)) {
        t_jgraphics_font_extents ext{};
        jfont_extents(font, &ext);
        jgraphics_select_jfont(g, font);
        // Cuts each component to one of 255 steps, so 0.5 becomes 127/255.
        jgraphics_set_source_rgba(g, std::trunc(c[0] * 255) / 255, std::trunc(c[1] * 255) / 255,
                                  std::trunc(c[2] * 255) / 255, 1);
        // Text is placed by its baseline. Raising it by the descent leaves room at the bottom for
        // letters that reach below.
        jgraphics_move_to(g, 0, double(h) - ext.descent);
        jgraphics_show_text(g, text);
        jgraphics_destroy(g);
    }
    int stride = 0, step = 0;
    if (const unsigned char *pix = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, int(w), int(h), &stride, &step)) {
        for (long row = 0; row < h; ++row) {
            const long ty = py - h + row;
            // Text may reach past any edge of the picture; clipping each row and column here keeps
            // the writes inside its data.
            if (ty < 0 || ty >= b->height) continue;
            for (long col = 0; col < w; ++col) {
                const long tx = px + col;
                if (tx < 0 || tx >= b->width) continue;
                const unsigned char *sp = pix + row * stride + col * step;
                unsigned char *dp = b->data + ty * b->rowstride + 4 * tx;
                const int a = sp[3];
                if (!a) continue;
                // The surface stores colours already multiplied by alpha, so only the old pixel is
                // weighted. With alpha 128, source 128 and old value 100 the result is 128 + 100 *
                // 127 / 255, which is 177.
                for (int ch = 0; ch < 3; ++ch) dp[ch] = static_cast<unsigned char>(sp[ch] + dp[ch] * (255 - a) / 255);
            }
        }
        jgraphics_image_surface_unlockpixels_readonly(s);
    }
    jgraphics_surface_destroy(s);
}

// Moves the point's x as the horizontal alignment says and draws.
void drawText(Sketch *x, const char *text, double point[2]) {
    if (!x->offscreen || !x->context) return;
    t_jfont *font = makeFont(x);
    if (!font) return;
    long w = 0, h = 0;
    measure(font, text, w, h);
    // Drawing uses whole pixels, while point keeps its fraction for the pen position that text
    // works out from it.
    long px = long(point[0]), py = long(point[1]);
    if (x->halign == gensym("right")) {
        px -= w;
        // Right-aligned text leaves the pen at its left end, left-aligned text at its right end so
        // that the next text continues there. Centred text does not move it.
        point[0] -= double(w);
    } else if (x->halign == gensym("center")) {
        px -= w / 2;
    } else {
        point[0] += double(w);
    }
    // composite expects the bottom of the text and rows grow downwards, so a pen at the top means
    // adding the full height, and one at the centre about half.
    if (x->valign == gensym("top")) py += h;
    else if (x->valign == gensym("center")) py += long((double(h) + 0.5) * 0.5);
    syncForPixels(x->context);
    // Reads and writes the picture's bytes directly, which is why the context is synchronised
    // before and told of the change after.
    composite(x, font, text, px, py, w, h);
    markPixelsWritten(x->context);
    jfont_destroy(font);
}

t_max_err text(Sketch *x, t_symbol *, long ac, t_atom *av) {
    t_symbol *s = ac > 0 && av ? atom_getsym(av) : nullptr;
    const char *str = s && s->s_name ? s->s_name : "";
    beginDrawing(x);
    const double pen[3] = {x->penpos[0], x->penpos[1], x->penpos[2]};
    double pixel[3];
    sketch_project(&x->ob, pen, pixel);
    const bool ss = supersampled(x);
    // The projection gives logical pixels, but drawText works in stored ones, twice as many each
    // way when supersampled. The result is halved again below.
    double point[2] = {ss ? 2 * pixel[0] : pixel[0], ss ? 2 * pixel[1] : pixel[1]};
    drawText(x, str, point);
    pixel[0] = ss ? point[0] / 2 : point[0];
    pixel[1] = ss ? point[1] / 2 : point[1];
    double world[3];
    // The depth in pixel[2] is untouched since the projection, so the advanced pen is turned back
    // into a world position at its old depth.
    const long result = sketch_unproject(&x->ob, pixel, world);
    for (int i = 0; i < 3; ++i) x->penpos[i] = float(world[i]);
    return t_max_err(result);
}

t_max_err gettextinfo(Sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
    t_symbol *s = ac > 0 && av ? atom_getsym(av) : nullptr;
    std::string str = s && s->s_name ? s->s_name : "";
    // Only the first 1023 bytes are measured.
    if (str.size() > 1023) str.resize(1023);
    long w = 0, h = 0;
    if (t_jfont *font = makeFont(x)) {
        measure(font, str.c_str(), w, h);
        jfont_destroy(font);
    }
    if (supersampled(x)) {
        // Back to logical pixels, rounding down: a stored width of 25 gives 12.75 and is reported
        // as 12.
        w = long((double(w) + 0.5) * 0.5);
        h = long((double(h) + 0.5) * 0.5);
    }
    if (rv) {
        t_atom a[2];
        atom_setlong(a, w);
        atom_setlong(a + 1, h);
        atom_setobj(rv, atomarray_new(2, a));
    }
    return 0;
}

void *font(Sketch *x, t_symbol *, long ac, t_atom *av) {
    t_symbol *face = nameArg(ac, av, 0);
    if (!face) face = gensym("Sans Serif");
    // "Sans Serif", also the choice when no name is given, is stored as Arial.
    x->fontname = face == gensym("Sans Serif") ? gensym("Arial") : face;
    return nullptr;
}
void *fontsize(Sketch *x, t_symbol *, long ac, t_atom *av) {
    const float size = floatArg(ac, av, 0, 9.f);
    x->fontsize = size <= 1.f ? 1.f : size;
    return nullptr;
}
void *textalign(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // Stored unchecked; drawText treats a horizontal name other than "right" or "center" as left,
    // and a vertical one other than "top" or "center" as bottom.
    if (ac > 0) x->halign = atom_getsym(av);
    if (ac > 1) x->valign = atom_getsym(av + 1);
    return nullptr;
}

} // namespace

void addTextMessages(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(text), "text", ATOMTYPE_GIMME, 0);
    // Registered with ATOMTYPE_GIMMEBACK because it answers through the result atom rv, unlike the
    // other messages here.
    class_addmethod(c, reinterpret_cast<method>(gettextinfo), "gettextinfo", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(font), "font", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(fontsize), "fontsize", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(textalign), "textalign", ATOMTYPE_GIMME, 0);
}

} // namespace tessel::graphics::sketch
