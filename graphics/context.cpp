// Drawing contexts: creation over surfaces and paint calls, the state stack,
// transforms, line settings and the clip. The clip lives in the toolkit
// Graphics, which every context on one surface shares; save and restore
// bracket it with the toolkit's own saved states.
#include "graphics/context.h"

#include <new>

using namespace tessel::graphics;

// Takes its own reference to the surface, apart from the one the context holds, and starts with an
// opaque black source; the destructor gives both back.
_jgraphics_state::_jgraphics_state(t_jsurface *target)
    : surface(jgraphics_surface_reference(target)),
      source(jgraphics_pattern_create_rgba(0, 0, 0, 1)),
      sourceColour(juce::Colours::black) {
    font.font = juce::Font(14.0f);
    surfaceGraphics(surface); // an image surface gets its shared Graphics now
}

// Written out by hand because the surface and source need a reference of their own for the
// destructor to drop. A field added to the state must be added here too: jgraphics_restore makes
// this copy current, so a forgotten field would come back as its default.
_jgraphics_state::_jgraphics_state(const _jgraphics_state &o)
    : surface(jgraphics_surface_reference(o.surface)), base(o.base), user(o.user), inverse(o.inverse),
      sourceMatrix(o.sourceMatrix), fillRule(o.fillRule), lineCap(o.lineCap), lineJoin(o.lineJoin),
      lineWidth(o.lineWidth), dashCount(o.dashCount), dashes(o.dashes), dashOffset(o.dashOffset),
      source(jgraphics_pattern_reference(o.source)), sourceColour(o.sourceColour) {
    for (int i = 0; i < 4; ++i) {
        colourScale[i] = o.colourScale[i];
        colourOffset[i] = o.colourOffset[i];
    }
    font.font = o.font.font;
    font.family = o.font.family;
}

_jgraphics_state::~_jgraphics_state() {
    jgraphics_pattern_destroy(source);
    jgraphics_surface_destroy(surface);
}

namespace tessel::graphics {

juce::Graphics *stateGraphics(t_jgraphics *g) { return g && g->state ? surfaceGraphics(g->state->surface) : nullptr; }

void applySourceFill(t_jgraphics *g, juce::Graphics &toolkit, double alpha) {
    const _jgraphics_state &s = *g->state;
    // Uses the matrix from when the source was set, not the current one: a later translate moves
    // the shapes drawn but not the pattern that fills them.
    if (s.source) toolkit.setFillType(s.source->fill(s.sourceMatrix.followedBy(s.base), alpha));
}

} // namespace tessel::graphics

namespace {

// A context over the surface, which it references for its whole life; the
// surface's creation reference, when `adopt`, becomes the context's.
t_jgraphics *contextOver(t_jsurface *surface, bool adopt) {
    if (!surface) return nullptr;
    auto *g = new (std::nothrow) t_jgraphics;
    if (!g) {
        // The caller has handed its reference over, so it must be dropped here on failure or the
        // surface would leak. Without `adopt` nothing has been taken yet.
        if (adopt) jgraphics_surface_destroy(surface);
        return nullptr;
    }
    g->surface = adopt ? surface : jgraphics_surface_reference(surface);
    g->state.reset(new (std::nothrow) _jgraphics_state(surface));
    if (!g->state) {
        // A t_jgraphics does not release its surface when deleted, so the reference has to be
        // given back by hand first.
        jgraphics_surface_destroy(g->surface);
        delete g;
        return nullptr;
    }
    return g;
}

// Finds the Graphics through the given state, not through the context, because jgraphics_destroy
// has already dropped the current state when it calls this.
void restoreToolkitState(_jgraphics_state *s) {
    if (juce::Graphics *toolkit = surfaceGraphics(s->surface)) toolkit->restoreState();
}

} // namespace

t_jgraphics *jgraphics_create(t_jsurface *target) {
    if (target) return contextOver(target, false);
    // Without a target the context draws into a one-pixel image that it owns, so the image goes
    // when the context does.
    return contextOver(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1), true);
}

t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom) {
    t_jgraphics *g = jgraphics_create(target);
    // The zoom goes into the base transform, which the matrix calls never touch:
    // jgraphics_identity_matrix leaves it in force and jgraphics_get_matrix does not report it.
    if (g) g->state->base = juce::AffineTransform::scale(float(zoom));
    return g;
}

// The pointer must really be a juce::Graphics, as the cast from void cannot check it. It must also
// outlive the context, whose destruction may still restore states on it.
t_jgraphics *jgraphics_create_for_paint(void *toolkit_graphics, const t_jmatrix *transform, double width,
                                        double height) {
    if (!toolkit_graphics) return nullptr;
    t_jsurface *s = surfaceOverGraphics(*static_cast<juce::Graphics *>(toolkit_graphics), width, height);
    t_jgraphics *g = contextOver(s, true);
    if (g && transform) g->state->base = toolkitTransform(*transform);
    return g;
}

t_jgraphics *jgraphics_reference(t_jgraphics *g) {
    if (g) ++g->refcount;
    return g;
}

void jgraphics_destroy(t_jgraphics *g) {
    if (!g || --g->refcount > 0) return;
    // A paint Graphics goes on to paint other components: states this
    // context saved and never restored are undone there, top first, so no
    // clip or origin of ours leaks into theirs.
    g->state.reset();
    for (int i = g->saved.size(); --i >= 0;) {
        // Restore before delete: the state's surface is what leads to the Graphics.
        restoreToolkitState(g->saved[i]);
        delete g->saved[i];
    }
    g->saved.clear();
    jgraphics_surface_destroy(g->surface);
    delete g;
}

t_jsurface *jgraphics_get_target(t_jgraphics *g) { return g ? g->surface : nullptr; }

// Follows the current state, so while a group is pushed this is the group's surface, where
// jgraphics_get_target keeps giving the context's own. Neither call adds a reference.
t_jsurface *jgraphics_get_group_target(t_jgraphics *g) { return g && g->state ? g->state->surface : nullptr; }

void jgraphics_save(t_jgraphics *g) {
    if (!g) return;
    // The copy goes on the stack and the current state stays in use. If it cannot be made, the
    // toolkit state is not saved either, which keeps the two stacks level. The path belongs to the
    // context, so saving and restoring leave it alone.
    auto *copy = new (std::nothrow) _jgraphics_state(*g->state);
    if (!copy) return;
    g->saved.add(copy);
    if (juce::Graphics *toolkit = stateGraphics(g)) toolkit->saveState();
}

void jgraphics_restore(t_jgraphics *g) {
    // A restore without a matching save does nothing, so it cannot undo toolkit states that this
    // context did not save.
    if (!g || g->saved.isEmpty()) return;
    _jgraphics_state *top = g->saved.removeAndReturn(g->saved.size() - 1);
    g->state.reset(top);
    // The popped state names the surface whose Graphics was saved with it, even if the current
    // state had since moved to another.
    restoreToolkitState(top);
}

void jgraphics_translate(t_jgraphics *g, double tx, double ty) {
    if (!g) return;
    auto &s = *g->state;
    // The new step goes before the existing matrix, and its opposite goes after the inverse. After
    // scale 2 and then translate 10, x = 1 maps to (1 + 10) * 2 = 22, and the inverse gives 22 / 2
    // - 10 = 1.
    s.user = juce::AffineTransform::translation(float(tx), float(ty)).followedBy(s.user);
    s.inverse = s.inverse.followedBy(juce::AffineTransform::translation(float(-tx), float(-ty)));
}

// Neither factor may be 0, since the inverse is built from their reciprocals.
void jgraphics_scale(t_jgraphics *g, double sx, double sy) {
    if (!g) return;
    auto &s = *g->state;
    s.user = juce::AffineTransform::scale(float(sx), float(sy)).followedBy(s.user);
    s.inverse = s.inverse.followedBy(juce::AffineTransform::scale(float(1.0 / sx), float(1.0 / sy)));
}

// The angle is in radians; with y pointing down, a positive one turns clockwise.
void jgraphics_rotate(t_jgraphics *g, double angle) {
    if (!g) return;
    auto &s = *g->state;
    s.user = juce::AffineTransform::rotation(float(angle)).followedBy(s.user);
    s.inverse = s.inverse.followedBy(juce::AffineTransform::rotation(float(-angle)));
}

void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix) {
    if (!g || !matrix) return;
    auto &s = *g->state;
    s.user = toolkitTransform(*matrix).followedBy(s.user);
    // An arbitrary matrix has no ready opposite to append, so the inverse is worked out afresh
    // from the combined matrix.
    s.inverse = s.user.inverted();
}

// Replaces the user matrix outright instead of adding to it; a zoom or paint transform in the base
// still applies afterwards.
void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix) {
    if (!g || !matrix) return;
    auto &s = *g->state;
    s.user = toolkitTransform(*matrix);
    s.inverse = s.user.inverted();
}

void jgraphics_identity_matrix(t_jgraphics *g) {
    if (!g) return;
    g->state->user = g->state->inverse = juce::AffineTransform();
}

void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix) {
    if (g && matrix) *matrix = matrixFromToolkit(g->state->user);
}

namespace {

void mapPoint(const juce::AffineTransform &t, double *x, double *y) {
    // Both coordinates are needed, because under rotation each result depends on the two together.
    if (!x || !y) return;
    float px = float(*x), py = float(*y);
    t.transformPoint(px, py);
    *x = px;
    *y = py;
}

} // namespace

// Stops at device space, before the base transform: with zoom 2 and an identity user matrix, (10,
// 10) stays (10, 10).
void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y) {
    if (g) mapPoint(g->state->user, x, y);
}

void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y) {
    if (g) mapPoint(g->state->inverse, x, y);
}

void jgraphics_set_line_width(t_jgraphics *g, double width) {
    if (g) g->state->lineWidth = width;
}

double jgraphics_get_line_width(t_jgraphics *g) { return g ? g->state->lineWidth : 0.0; }

void jgraphics_set_line_cap(t_jgraphics *g, t_jgraphics_line_cap cap) {
    if (g) g->state->lineCap = cap;
}

t_jgraphics_line_cap jgraphics_get_line_cap(t_jgraphics *g) {
    return g ? t_jgraphics_line_cap(g->state->lineCap) : JGRAPHICS_LINE_CAP_BUTT;
}

void jgraphics_set_line_join(t_jgraphics *g, t_jgraphics_line_join join) {
    if (g) g->state->lineJoin = join;
}

t_jgraphics_line_join jgraphics_get_line_join(t_jgraphics *g) {
    return g ? t_jgraphics_line_join(g->state->lineJoin) : JGRAPHICS_LINE_JOIN_MITER;
}

void jgraphics_set_fill_rule(t_jgraphics *g, t_jgraphics_fill_rule rule) {
    if (g) g->state->fillRule = rule;
}

t_jgraphics_fill_rule jgraphics_get_fill_rule(t_jgraphics *g) {
    return g ? t_jgraphics_fill_rule(g->state->fillRule) : JGRAPHICS_FILL_RULE_WINDING;
}

void jgraphics_set_dash(t_jgraphics *g, const double *dashes, int numdashes, double offset) {
    if (!g) return;
    auto &s = *g->state;
    // A count without an array is treated as no dashes, and any count of 0 or less clears the
    // pattern. dashCount thus always matches the size of `dashes`.
    if (numdashes > 0 && !dashes) numdashes = 0;
    s.dashes.clear();
    if (numdashes > 0) s.dashes.assign(dashes, dashes + numdashes);
    s.dashCount = numdashes > 0 ? numdashes : 0;
    s.dashOffset = offset;
}

void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    juce::AffineTransform t = userToToolkit(*g->state);
    float x1 = float(x), y1 = float(y), x2 = float(x + width), y2 = float(y + height);
    t.transformPoint(x1, y1);
    t.transformPoint(x2, y2);
    // Each corner truncated towards zero; only these two corners count, so
    // under a rotation the clip is the upright rectangle they span, its
    // corners held within reach.
    int ax = clampedInt(x1, -kCornerReach, kCornerReach), ay = clampedInt(y1, -kCornerReach, kCornerReach);
    int bx = clampedInt(x2, -kCornerReach, kCornerReach), by = clampedInt(y2, -kCornerReach, kCornerReach);
    // The smaller value of each pair becomes left or top because a negative scale swaps the
    // corners: with x scaled by -1, x = 0 and width 10 span -10 to 0. The toolkit intersects this
    // with the clip it has, so a clip can only shrink until a restore.
    toolkit->reduceClipRegion(juce::Rectangle<int>::leftTopRightBottom(std::min(ax, bx), std::min(ay, by),
                                                                       std::max(ax, bx), std::max(ay, by)));
}

void jgraphics_init_shared_sources(void) {
    setFontScale(1.0);
    sharedSource(0);
}
