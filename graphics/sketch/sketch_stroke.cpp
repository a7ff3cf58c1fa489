// The stroke classes of the sketch: "sketch_stroke_line" draws a GL line
// strip and "sketch_stroke_basic2d" a ribbon of triangle strips with an
// optional outline, both through B-splines over the points they collect.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/sketch/sketch_record.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::graphics::sketch {

namespace {

// These classes gather a stroke point by point and draw it when "endstroke" arrives. Each point
// carries position, colour and, for the ribbon, width and texture as channels of one spline.
// strokeparam edits the current point and strokepoint appends a copy of it, so a colour or width
// applies to the points that follow. A channel with order -1 counts as constant; interpolate turns
// it into a varying one. strokeEnd evaluates the spline and passes the samples to drawLine or
// drawBasic, which read the flags only then, so a flag applies to the whole stroke.
enum { kStrokeClosed = 1, kStrokeOutline = 2, kStrokeOutColour = 4 };

// Channels of the basic 2-D stroke.
constexpr int kX = 0, kY = 1, kColour = 2, kOutColour = 6, kWidth = 10, kTexture = 11, kBasicChannels = 13;
// Channels of the line stroke.
constexpr int kLineColour = 3, kLineChannels = 7;

// The stroke owns its spline and its current point, and strokeFree releases both. The count field
// tells interpolate whether a point has been stored yet.
struct Stroke {
    t_object ob;
    int32_t segments;
    t_sketch_spline *spline;
    t_sketch_point *current; // copied into every new point
    int32_t count;
    int32_t flags; // basic 2-D only
    bool basic;
};

t_class *lineClass = nullptr;
t_class *basicClass = nullptr;

void *strokeNew(t_class *c, bool basic) {
    auto *x = static_cast<Stroke *>(object_alloc(c));
    if (!x) return nullptr;
    x->segments = 20;
    x->basic = basic;
    const int n = basic ? kBasicChannels : kLineChannels;
    x->spline = sketch_spline_new(n);
    x->current = sketch_point_new(n, nullptr);
    if (!x->spline || !x->current) {
        // One of the two allocations may have succeeded; freeing the object hands it to
        // strokeFree.
        freeobject(&x->ob);
        return nullptr;
    }
    if (basic) {
        // Only the position channels keep the order the spline was made with. Everything else
        // starts constant.
        for (int ch = 2; ch < n; ++ch) x->spline->orders[ch] = -1;
        // Opaque black for fill and outline (the 1.0 values are the alphas), with a width of
        // 0.001.
        const double start[kBasicChannels] = {0, 0, 0, 0, 0, 1.0, 0, 0, 0, 1.0, 0.001, 0, 0};
        std::copy(start, start + kBasicChannels, x->current->values);
    } else {
        for (int ch = 3; ch < n; ++ch) x->spline->orders[ch] = -1;
        // Alpha of the line colour, channel kLineColour + 3.
        x->current->values[6] = 1.0;
    }
    return x;
}
void *lineNew(t_symbol *, long, t_atom *) { return lineClass ? strokeNew(lineClass, false) : nullptr; }
void *basicNew(t_symbol *, long, t_atom *) { return basicClass ? strokeNew(basicClass, true) : nullptr; }

void strokeFree(Stroke *x) {
    sketch_spline_free(x->spline);
    sketch_point_free(x->current);
    x->spline = nullptr;
    x->current = nullptr;
}

void *strokepoint(Stroke *x, t_symbol *, long ac, t_atom *av) {
    const int coords = x->basic ? 2 : 3;
    // Coordinates that are not given keep their last value: "strokepoint 5" after "strokepoint 1
    // 2" adds the point (5, 2).
    for (int i = 0; i < coords && i < ac; ++i) x->current->values[i] = double(float(atom_getfloat(av + i)));
    // The copy takes all channels, which is how colour, width and texture settings reach the
    // point.
    t_sketch_point *copy = sketch_point_new(x->current->count, x->current);
    if (!copy) return nullptr;
    linklist_append(x->spline->points, copy);
    ++x->count;
    return nullptr;
}

void interpolate(Stroke *x, int first, int count) {
    // Before the first point a parameter only sets the value the stroke starts with, so its
    // channel can stay constant. Once points exist, a change means the value differs along the
    // stroke, and the channel then follows the order of the position.
    if (x->count <= 0) return;
    for (int ch = first; ch < first + count; ++ch) x->spline->orders[ch] = x->spline->orders[0];
}

void *strokeparam(Stroke *x, t_symbol *, long ac, t_atom *av) {
    t_symbol *name = nameArg(ac, av, 0);
    if (!name) return nullptr;
    // Argument i counted after the parameter name, or the default when it is missing.
    auto value = [&](long i, double def) { return i + 1 < ac ? atom_getfloat(av + i + 1) : def; };
    double *cur = x->current->values;
    const int colour = x->basic ? kColour : kLineColour;
    if (name == gensym("segments") || name == gensym("slices")) {
        // At least one segment, whatever is asked for.
        if (ac > 1) x->segments = int32_t(std::max<t_atom_long>(atom_getlong(av + 1), 1));
    } else if (name == gensym("order")) {
        const t_atom_long v = ac > 1 ? atom_getlong(av + 1) : x->spline->orders[0];
        // Constant channels, marked by an order of -1, are passed over so that they stay constant.
        // The rest are held within 1 to 64, so an order of 100 becomes 64.
        for (int32_t ch = 0; ch < x->spline->count; ++ch)
            if (x->spline->orders[ch] > 0) x->spline->orders[ch] = int32_t(std::clamp<t_atom_long>(v, 1, 64));
    } else if (name == gensym("color")) {
        for (int i = 0; i < 4 && i + 1 < ac; ++i) cur[size_t(colour + i)] = value(i, 0);
        interpolate(x, colour, 4);
        // The outline follows the fill colour until "outcolor" sets its own.
        if (x->basic && !(x->flags & kStrokeOutColour)) {
            for (int i = 0; i < 4; ++i) cur[size_t(kOutColour + i)] = cur[size_t(kColour + i)];
            interpolate(x, kOutColour, 4);
        }
    } else if (name == gensym("alpha")) {
        cur[size_t(colour + 3)] = value(0, cur[size_t(colour + 3)]);
        // All four colour channels switch together, because the drawing code checks only the first
        // one to decide whether the colour varies.
        interpolate(x, colour, 4);
    } else if (x->basic && name == gensym("outcolor")) {
        x->flags |= kStrokeOutColour;
        for (int i = 0; i < 4 && i + 1 < ac; ++i) cur[size_t(kOutColour + i)] = value(i, 0);
        interpolate(x, kOutColour, 4);
    } else if (x->basic && name == gensym("scale")) {
        cur[kWidth] = value(0, cur[kWidth]);
        interpolate(x, kWidth, 1);
    } else if (x->basic && name == gensym("texture")) {
        cur[kTexture] = value(0, cur[kTexture]);
        interpolate(x, kTexture, 1);
    } else if (x->basic && name == gensym("closed")) {
        x->flags |= kStrokeClosed;
        // The spline's flag is for the evaluation; the stroke's own flag makes drawBasic leave out
        // the end caps.
        x->spline->flags |= SKETCH_SPLINE_CLOSED;
    } else if (x->basic && name == gensym("outline")) {
        if (value(0, 0) != 0) x->flags |= kStrokeOutline;
        else x->flags &= ~kStrokeOutline;
    }
    return nullptr;
}

// Sample n of a channel, or its one value when it is constant.
double at(const t_sketch_spline_result &r, int ch, size_t n) {
    const t_sketch_spline_channel &v = r.channels[ch];
    if (v.count <= 0) return 0.0;
    // Channels may have different sample counts, so an index past the end takes the last sample.
    return v.count > 1 ? v.values[std::min(n, size_t(v.count) - 1)] : v.values[0];
}
size_t samplesOf(const t_sketch_spline_result &r, int ch) { return size_t(std::max(r.channels[ch].count, 0)); }
// A channel varies only if it has an order and the evaluation gave more than one sample.
bool varies(const t_sketch_spline_result &r, const Stroke *x, int ch) {
    return x->spline->orders[ch] > 0 && samplesOf(r, ch) > 1;
}
void colourAt(const t_sketch_spline_result &r, int first, size_t n) {
    glColor4d(at(r, first, n), at(r, first + 1, n), at(r, first + 2, n), at(r, first + 3, n));
}

void drawLine(Stroke *x, const t_sketch_spline_result &r) {
    // Sets the colour once for the whole line; the loop replaces it at each sample only when the
    // colour varies.
    colourAt(r, kLineColour, 0);
    const bool colourVaries = x->spline->orders[kLineColour] > 0;
    glBegin(GL_LINE_STRIP);
    for (size_t n = 0; n < samplesOf(r, 0); ++n) {
        if (colourVaries) colourAt(r, kLineColour, n);
        glVertex3f(float(at(r, 0, n)), float(at(r, 1, n)), float(at(r, 2, n)));
    }
    glEnd();
}

void drawBasic(Stroke *x, const t_sketch_spline_result &r) {
    const size_t N = samplesOf(r, kX);
    // A ribbon needs at least one segment. The offsets below also read index N - 2.
    if (N < 2) return;
    const bool widthVaries = varies(r, x, kWidth);
    const bool colourVaries = varies(r, x, kColour);
    const bool outline = x->flags & kStrokeOutline;
    const bool outColourSet = x->flags & kStrokeOutColour;
    const bool closed = x->flags & kStrokeClosed;
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    std::vector<double> ox(N), oy(N);
    // Direction of the last segment that had a length. Coinciding samples reuse it, which avoids a
    // division by zero; before any such segment it points along x.
    double ux = 1, uy = 0;
    for (size_t j = 0; j + 1 < N; ++j) {
        const double dx = at(r, kX, j + 1) - at(r, kX, j), dy = at(r, kY, j + 1) - at(r, kY, j);
        const double L = std::sqrt(dx * dx + dy * dy);
        if (L != 0) {
            ux = dx / L;
            uy = dy / L;
        }
        // Offset from the centre line to the edge, perpendicular to the segment and half the width
        // long. For a segment pointing right with width 2, ox is 0 and oy is 1, so edge puts the
        // sides 1 above and 1 below.
        const double h = 0.5 * at(r, kWidth, widthVaries ? j : 0);
        ox[j] = h * uy;
        oy[j] = h * ux;
    }
    double scale = 1;
    if (widthVaries) {
        // The last sample starts no segment, so it borrows the previous offset scaled by the
        // change in width: from 2 to 3 the factor is 1.5. A previous width of 0 gives 0 instead of
        // dividing by it.
        const double before = at(r, kWidth, N - 2);
        scale = before != 0 ? at(r, kWidth, N - 1) / before : 0;
    }
    ox[N - 1] = ox[N - 2] * scale;
    oy[N - 1] = oy[N - 2] * scale;

    auto texAt = [&](size_t n) { return at(r, kTexture, varies(r, x, kTexture) ? n : 0); };
    // Emits one side of the ribbon at sample n: side 0 is left of the direction of travel, side 1
    // right. The side also serves as the texture coordinate across the ribbon.
    auto edge = [&](size_t n, double px, double py, int side) {
        if (textured) glTexCoord2d(texAt(n), side);
        if (side == 0) glVertex3d(at(r, kX, n) - px, at(r, kY, n) + py, 0);
        else glVertex3d(at(r, kX, n) + px, at(r, kY, n) - py, 0);
    };

    // One strip is enough when the fill has a single colour and the outline does not call for
    // separate drawing: with a texture there must be no outline, without one the outline must
    // share the fill colour.
    const bool single = !colourVaries && (textured ? !outline : !(outline && outColourSet));
    if (single) {
        std::vector<double> ax(N), ay(N);
        for (size_t n = 0; n < N; ++n) {
            if (n == 0 || n == N - 1) {
                ax[n] = ox[n];
                ay[n] = oy[n];
            } else {
                // Averaging the offsets of the two neighbouring segments gives them a common edge
                // point, which smooths the bend.
                ax[n] = 0.5 * (ox[n - 1] + ox[n]);
                ay[n] = 0.5 * (oy[n - 1] + oy[n]);
            }
        }
        colourAt(r, kColour, 0);
        glBegin(GL_TRIANGLE_STRIP);
        for (size_t n = 0; n < N; ++n) {
            edge(n, ax[n], ay[n], 0);
            edge(n, ax[n], ay[n], 1);
        }
        glEnd();
        if (outline) {
            glBegin(GL_LINE_LOOP);
            // Runs along side 1 to the end and back along side 0, so the loop encloses the ribbon,
            // both ends included.
            for (size_t n = 0; n < N; ++n) edge(n, ax[n], ay[n], 1);
            for (size_t n = N; n-- > 0;) edge(n, ax[n], ay[n], 0);
            glEnd();
        }
        return;
    }
    // Without its own colour the outline uses the fill's channels, varying along with them.
    const int outFirst = outColourSet ? kOutColour : kColour;
    const bool outVaries = varies(r, x, outFirst);
    auto capLine = [&](size_t n) {
        glBegin(GL_LINES);
        if (outVaries) colourAt(r, outFirst, n);
        edge(n, ox[n], oy[n], 0);
        edge(n, ox[n], oy[n], 1);
        glEnd();
    };
    if (!colourVaries) colourAt(r, kColour, 0);
    // Each segment is a strip of its own followed by its outline, since the colour may have to
    // change between the two.
    for (size_t j = 0; j + 1 < N; ++j) {
        if (colourVaries) colourAt(r, kColour, 0);
        glBegin(GL_TRIANGLE_STRIP);
        for (size_t n : {j, j + 1}) {
            if (colourVaries) colourAt(r, kColour, n);
            edge(n, ox[n], oy[n], 0);
            edge(n, ox[n], oy[n], 1);
        }
        glEnd();
        if (outline) {
            if (!outVaries) colourAt(r, outFirst, 0);
            if (j == 0 && !closed) capLine(0);
            for (int side : {0, 1}) {
                glBegin(GL_LINES);
                for (size_t n : {j, j + 1}) {
                    if (outVaries) colourAt(r, outFirst, n);
                    edge(n, ox[n], oy[n], side);
                }
                glEnd();
            }
            // The outline may have changed the current colour, so a constant fill colour is put
            // back for the next segment. A varying one is set at each sample anyway.
            if (!colourVaries) colourAt(r, kColour, 0);
        }
    }
    if (outline && !closed) {
        capLine(N - 1);
        glError("YOWSER2");
    }
}

void *strokeEnd(Stroke *x) {
    // With no result nothing is drawn. Otherwise the result belongs to this method, which frees it
    // after drawing.
    t_sketch_spline_result *r = sketch_spline_evaluate(x->spline, x->segments, nullptr);
    if (!r) return nullptr;
    if (x->basic) drawBasic(x, *r);
    else drawLine(x, *r);
    sketch_spline_result_free(r);
    return nullptr;
}

t_class *strokeClass(const char *name, method ctor) {
    t_class *c = class_new(name, ctor, reinterpret_cast<method>(strokeFree), int32_t(sizeof(Stroke)), nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!c) return nullptr;
    class_addmethod(c, reinterpret_cast<method>(strokepoint), "strokepoint", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(strokeparam), "strokeparam", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(strokeEnd), "endstroke", 0);
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

void strokeClassesInit() {
    // The null checks keep a second call from registering a class twice, while one that could not
    // be made is tried again.
    if (!lineClass) lineClass = strokeClass("sketch_stroke_line", reinterpret_cast<method>(lineNew));
    if (!basicClass) basicClass = strokeClass("sketch_stroke_basic2d", reinterpret_cast<method>(basicNew));
}

} // namespace tessel::graphics::sketch
