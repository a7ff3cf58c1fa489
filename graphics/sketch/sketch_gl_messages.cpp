// The sketch's GL command messages: one message per OpenGL or GLU call a
// script needs, with enumerations given by lower-case names (or small
// numbers), issued at once on the sketch's context; and "glbindtexture",
// which uploads a sketch image as the current texture.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <initializer_list>

#include "graphics/sketch/sketch_record.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics::sketch {

namespace {

// Turns script messages into OpenGL and GLU calls on a sketch's context. addGlMessages registers a
// handler per message name; most handlers are instances of the simple template, which makes the
// context current, checks that it exists and passes the arguments to a small function. Those
// functions read arguments by position and map names to GL constants through lookup, falling back
// to a default when a name is absent or unknown. The vertex, primitive and colour handlers stand
// apart because they also keep the sketch's insidebegin flag, pen position and pen colour up to
// date. The texture handler keeps its buffer, size and texture name in the sketch between calls.
struct Name {
    const char *name;
    GLenum value;
};

// The value of a name in a table, or `otherwise`.
GLenum lookup(t_symbol *s, std::initializer_list<Name> table, GLenum otherwise) {
    // A null symbol means the argument gave no name, so it takes the fallback just as an unknown
    // name does.
    if (!s) return otherwise;
    // Symbols are interned, so comparing pointers is enough and no text is compared. The first
    // match wins, and several names may share one value, as "tri_strip" and "triangle_strip" do.
    for (const Name &n : table)
        if (s == gensym(n.name)) return n.value;
    return otherwise;
}

// Checks the list pointer and the upper bound before touching the atom, so callers can ask about
// an optional argument without testing the count first. Callers rely on a true result before they
// use atom_getsym on the same position.
bool isSymbol(long ac, const t_atom *av, long i) { return av && i < ac && atom_gettype(av + i) == ATOMTYPE_SYM; }

// Up to four floats from position `first`, zero-filled.
void floats4(long ac, const t_atom *av, long first, GLfloat out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = floatArg(ac, av, first + i);
}

using Gimme = void *(*)(Sketch *, t_symbol *, long, t_atom *);

// Gives a handler the Gimme signature. The message symbol stays unnamed because the bodies do not
// need it; they see x, ac and av.
#define GL_MESSAGE(fn) void *fn(Sketch *x, t_symbol *, long ac, t_atom *av)
// For handlers that take no arguments: the casts to void stop the compiler from warning about
// unused parameters.
#define UNUSED_ARGS (void)ac, (void)av

// Primitives, as "glbegin" names them.
GLenum primitive(long ac, const t_atom *av) {
    // A name that is not in the table draws as separate lines; "tri_grid" and "quad_grid" are
    // drawn as the matching strips.
    return lookup(nameArg(ac, av, 0),
                  {{"points", GL_POINTS}, {"lines", GL_LINES}, {"line_loop", GL_LINE_LOOP},
                   {"line_strip", GL_LINE_STRIP}, {"triangles", GL_TRIANGLES}, {"tri_strip", GL_TRIANGLE_STRIP},
                   {"triangle_strip", GL_TRIANGLE_STRIP}, {"tri_grid", GL_TRIANGLE_STRIP}, {"tri_fan", GL_TRIANGLE_FAN},
                   {"triangle_fan", GL_TRIANGLE_FAN}, {"quads", GL_QUADS}, {"quad_strip", GL_QUAD_STRIP},
                   {"quad_grid", GL_QUAD_STRIP}, {"polygon", GL_POLYGON}},
                  GL_LINES);
}

// Finds the GL capability for "glenable" and "gldisable". It reports success through found rather
// than through a default value, so that a misspelt name changes no GL state at all instead of
// switching some other capability.
GLenum capability(long ac, const t_atom *av, bool &found) {
    static const Name table[] = {
        {"fog", GL_FOG}, {"lighting", GL_LIGHTING}, {"texture", GL_TEXTURE_2D}, {"line_stipple", GL_LINE_STIPPLE},
        {"polygon_stipple", GL_POLYGON_STIPPLE}, {"cull_face", GL_CULL_FACE}, {"alpha_test", GL_ALPHA_TEST},
        {"blend", GL_BLEND}, {"index_logic_op", GL_INDEX_LOGIC_OP}, {"color_logic_op", GL_COLOR_LOGIC_OP},
        {"dither", GL_DITHER}, {"stencil_test", GL_STENCIL_TEST}, {"depth_test", GL_DEPTH_TEST},
        {"clip_plane0", GL_CLIP_PLANE0}, {"clip_plane1", GL_CLIP_PLANE1}, {"clip_plane2", GL_CLIP_PLANE2},
        {"clip_plane3", GL_CLIP_PLANE3}, {"clip_plane4", GL_CLIP_PLANE4}, {"clip_plane5", GL_CLIP_PLANE5},
        {"light0", GL_LIGHT0}, {"light1", GL_LIGHT1}, {"light2", GL_LIGHT2}, {"light3", GL_LIGHT3},
        {"light4", GL_LIGHT4}, {"light5", GL_LIGHT5}, {"light6", GL_LIGHT6}, {"light7", GL_LIGHT7},
        {"texture_gen_s", GL_TEXTURE_GEN_S}, {"texture_gen_t", GL_TEXTURE_GEN_T}, {"texture_gen_r", GL_TEXTURE_GEN_R},
        {"texture_gen_q", GL_TEXTURE_GEN_Q}, {"point_smooth", GL_POINT_SMOOTH}, {"line_smooth", GL_LINE_SMOOTH},
        {"polygon_smooth", GL_POLYGON_SMOOTH}, {"scissor_test", GL_SCISSOR_TEST},
        {"color_material", GL_COLOR_MATERIAL}, {"normalize", GL_NORMALIZE}, {"auto_normal", GL_AUTO_NORMAL},
        {"polygon_offset_point", GL_POLYGON_OFFSET_POINT}, {"polygon_offset_line", GL_POLYGON_OFFSET_LINE},
        {"polygon_offset_fill", GL_POLYGON_OFFSET_FILL}};
    found = false;
    // The symbol is fetched once before the loop; when it is null no entry matches, and found
    // stays false.
    t_symbol *s = nameArg(ac, av, 0);
    for (const Name &n : table)
        if (s && s == gensym(n.name)) {
            found = true;
            return n.value;
        }
    return 0;
}

// The default def applies only when the argument is missing. A name outside the table, or a number
// outside 1 to 10, gives GL_ZERO instead.
GLenum blendFactor(long ac, const t_atom *av, long i, GLenum def) {
    if (!av || i >= ac) return def;
    if (isSymbol(ac, av, i))
        return lookup(atom_getsym(av + i),
                      {{"zero", GL_ZERO}, {"one", GL_ONE}, {"dst_color", GL_DST_COLOR}, {"src_color", GL_SRC_COLOR},
                       {"one_minus_dst_color", GL_ONE_MINUS_DST_COLOR}, {"one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
                       {"src_alpha", GL_SRC_ALPHA}, {"one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA},
                       {"dst_alpha", GL_DST_ALPHA}, {"one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA},
                       {"src_alpha_saturate", GL_SRC_ALPHA_SATURATE}},
                      GL_ZERO);
    // Indexed directly by the script's number, so the order is part of the message's interface.
    // For example "glblendfunc 6 7" picks GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, the same pair
    // that the message uses with no arguments.
    static const GLenum numbers[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
    const t_atom_long n = atom_getlong(av + i);
    // The range test keeps the index inside the eleven entries. Zero falls to the default branch,
    // which gives the same GL_ZERO as entry 0.
    return n >= 1 && n <= 10 ? numbers[n] : GL_ZERO;
}

// Table E: faces; the cull form defaults to the back face.
GLenum face(long ac, const t_atom *av, long i) {
    // A missing, unknown or out-of-range face means both faces, so a material message that names
    // no usable face still affects everything drawn.
    if (!av || i >= ac) return GL_FRONT_AND_BACK;
    if (isSymbol(ac, av, i))
        return lookup(atom_getsym(av + i), {{"front", GL_FRONT}, {"back", GL_BACK}}, GL_FRONT_AND_BACK);
    const t_atom_long n = atom_getlong(av + i);
    // The numbers run 1 for back and 2 for front. They agree with cullFace on these two, but any
    // other number means both faces here and the back face there.
    return n == 1 ? GL_BACK : n == 2 ? GL_FRONT : GL_FRONT_AND_BACK;
}
// Kept apart from face because the fallback differs: culling both faces would drop every polygon,
// so that has to be asked for, by "front_and_back" or the number 3.
GLenum cullFace(long ac, const t_atom *av) {
    if (!av || ac < 1) return GL_BACK;
    if (isSymbol(ac, av, 0))
        return lookup(atom_getsym(av), {{"front", GL_FRONT}, {"back", GL_BACK}, {"front_and_back", GL_FRONT_AND_BACK}},
                      GL_BACK);
    const t_atom_long n = atom_getlong(av);
    return n == 2 ? GL_FRONT : n == 3 ? GL_FRONT_AND_BACK : GL_BACK;
}

// A numbered family (lights, clip planes): the name from the table, else
// the number 1..count-1 as an offset from the first, else the first.
GLenum numbered(long ac, const t_atom *av, long i, const char *prefix, int count, GLenum first) {
    if (!av || i >= ac) return first;
    if (isSymbol(ac, av, i)) {
        const char *s = atom_getsym(av + i)->s_name;
        const size_t len = std::strlen(prefix);
        // Accepts exactly one digit after the prefix. With prefix "light" and count 8, "light3"
        // passes and gives GL_LIGHT0 + 3, while "light8" fails the range test and "light10" fails
        // the end test. The tests run left to right, so the character after the digit is read only
        // once a digit is known to be there. A count above 10 would not work with this
        // single-digit form.
        if (std::strncmp(s, prefix, len) == 0 && s[len] >= '0' && s[len] < '0' + count && !s[len + 1])
            return first + GLenum(s[len] - '0');
        return first;
    }
    const t_atom_long n = atom_getlong(av + i);
    // Adding an offset is valid because OpenGL defines the light and clip plane constants as
    // consecutive values. Zero and out-of-range numbers both end at the first member.
    return n >= 1 && n < count ? first + GLenum(n) : first;
}

// Starts a primitive and records that it is open. It uses makeCurrentIfNeeded and closes any open
// primitive itself, so a script may send a second "glbegin" without a "glend" in between.
GL_MESSAGE(glbegin) {
    makeCurrentIfNeeded(x);
    if (!x->context) return nullptr;
    // OpenGL rejects a glBegin nested in another, so the earlier primitive has to end first. After
    // "glbegin lines" and then "glbegin quads", the lines are finished and the quads start.
    if (x->insidebegin) glEnd();
    x->insidebegin = 1;
    glBegin(primitive(ac, av));
    return nullptr;
}
// Does no GL work of its own: closing the primitive is left to beginDrawing, the same step that
// glfinish and glflush take before their calls.
GL_MESSAGE(glend) {
    UNUSED_ARGS;
    beginDrawing(x);
    return nullptr;
}
GL_MESSAGE(glfinish) {
    UNUSED_ARGS;
    // Must come before glFinish, which OpenGL does not allow between glBegin and glEnd. The
    // context is tested afterwards because there may still be none.
    beginDrawing(x);
    if (x->context) glFinish();
    return nullptr;
}
GL_MESSAGE(glflush) {
    UNUSED_ARGS;
    beginDrawing(x);
    if (x->context) glFlush();
    return nullptr;
}
// Inside a begin only vertex data is allowed, so these do not switch.
GL_MESSAGE(glvertex) {
    // Missing coordinates are filled in by floatArg, so a script may send just x and y.
    const GLfloat v[3] = {floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2)};
    if (x->context) glVertex3fv(v);
    // The pen position follows the vertex even when there is no context, so the sketch's own state
    // does not depend on whether GL could draw.
    for (int i = 0; i < 3; ++i) x->penpos[i] = v[i];
    return nullptr;
}
GL_MESSAGE(glnormal) {
    const GLfloat v[3] = {floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2)};
    if (x->context) glNormal3fv(v);
    return nullptr;
}
GL_MESSAGE(gltexcoord) {
    const GLfloat v[2] = {floatArg(ac, av, 0), floatArg(ac, av, 1)};
    if (x->context) glTexCoord2fv(v);
    return nullptr;
}
// Sets the pen colour in three places: the sketch's record, the GL current colour and the diffuse
// and ambient material. The material calls make the colour show when lighting is on, since lit
// surfaces ignore the current colour unless colour material is enabled.
GL_MESSAGE(glcolor) {
    makeCurrentIfNeeded(x);
    GLfloat c[4] = {floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), 1.f};
    // Alpha stays at 1, fully opaque, unless a fourth value is given. "glcolor 1 0 0" therefore
    // stores 1 0 0 1.
    if (ac >= 4) c[3] = floatArg(ac, av, 3);
    // Stored before the context test, so the colour is remembered even if no GL call can be made
    // now.
    for (int i = 0; i < 4; ++i) x->pencolor[i] = c[i];
    if (!x->context) return nullptr;
    if (ac < 4) glColor3fv(c);
    else glColor4fv(c);
    // Passes the stored four-component colour rather than the three-component form, because
    // glMaterialfv reads four floats for these parameters.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, x->pencolor);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, x->pencolor);
    return nullptr;
}

// The messages that make the context current if needed and issue one call.
template <void (*Call)(Sketch *, long, t_atom *)> void *simple(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // Current first, then tested: the wrapped functions can call GL without any check of their
    // own. Because Call is a template argument, each message gets its own plain function with the
    // Gimme signature, which is what class_addmethod needs.
    makeCurrentIfNeeded(x);
    if (x->context) Call(x, ac, av);
    return nullptr;
}

void clearColor(Sketch *, long ac, t_atom *av) {
    glClearColor(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3));
}
void clearDepth(Sketch *, long ac, t_atom *av) { glClearDepth(floatArg(ac, av, 0)); }
void clear(Sketch *, long ac, t_atom *av) {
    // One name clears one buffer. Without a known name, colour and depth are cleared together, and
    // stencil and accumulation are left alone.
    glClear(lookup(nameArg(ac, av, 0),
                   {{"color", GL_COLOR_BUFFER_BIT}, {"depth", GL_DEPTH_BUFFER_BIT}, {"stencil", GL_STENCIL_BUFFER_BIT},
                    {"accum", GL_ACCUM_BUFFER_BIT}},
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}
void colorMask(Sketch *, long ac, t_atom *av) {
    // Any non-zero value lets that channel be written.
    glColorMask(floatArg(ac, av, 0) != 0, floatArg(ac, av, 1) != 0, floatArg(ac, av, 2) != 0, floatArg(ac, av, 3) != 0);
}
void depthMask(Sketch *, long ac, t_atom *av) { glDepthMask(GLboolean(longArg(ac, av, 0) != 0)); }
void depthRange(Sketch *, long ac, t_atom *av) { glDepthRange(floatArg(ac, av, 0), floatArg(ac, av, 1)); }
void enable(Sketch *, long ac, t_atom *av) {
    bool found;
    const GLenum cap = capability(ac, av, found);
    // found has to be tested, because capability returns 0 for an unknown name and that is not a
    // capability.
    if (found) glEnable(cap);
}
void disable(Sketch *, long ac, t_atom *av) {
    bool found;
    const GLenum cap = capability(ac, av, found);
    if (found) glDisable(cap);
}
void blendFunc(Sketch *, long ac, t_atom *av) {
    // With no arguments this is ordinary transparency: source alpha against one minus source
    // alpha. Each factor defaults separately, so giving only the first keeps the usual second.
    glBlendFunc(blendFactor(ac, av, 0, GL_SRC_ALPHA), blendFactor(ac, av, 1, GL_ONE_MINUS_SRC_ALPHA));
}
void cull(Sketch *, long ac, t_atom *av) { glCullFace(cullFace(ac, av)); }
void polygonMode(Sketch *, long ac, t_atom *av) {
    GLenum mode = GL_FILL;
    // The mode is the second argument, after the face. As a number, 1 is line and 2 is point;
    // anything else fills.
    if (isSymbol(ac, av, 1)) mode = lookup(atom_getsym(av + 1), {{"fill", GL_FILL}, {"line", GL_LINE}, {"point", GL_POINT}}, GL_FILL);
    else if (ac > 1) mode = longArg(ac, av, 1) == 1 ? GL_LINE : longArg(ac, av, 1) == 2 ? GL_POINT : GL_FILL;
    glPolygonMode(face(ac, av, 0), mode);
}
void polygonOffset(Sketch *, long ac, t_atom *av) { glPolygonOffset(floatArg(ac, av, 0), floatArg(ac, av, 1)); }
void shadeModel(Sketch *, long ac, t_atom *av) {
    bool smooth = false;
    // Only the name "smooth" selects smooth shading; any other name is flat. A number selects
    // smooth when it is not zero, and no argument means flat.
    if (isSymbol(ac, av, 0)) smooth = atom_getsym(av) == gensym("smooth");
    else if (ac > 0) smooth = atom_getfloat(av) != 0;
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
}
// Sizes are given in the sketch's own pixels. When supersampling is on the value is doubled, so a
// size of 3 is passed to GL as 6, in step with the doubled viewport.
void pointSize(Sketch *x, long ac, t_atom *av) { glPointSize(floatArg(ac, av, 0) * (supersampled(x) ? 2.f : 1.f)); }
void lineWidth(Sketch *x, long ac, t_atom *av) { glLineWidth(floatArg(ac, av, 0) * (supersampled(x) ? 2.f : 1.f)); }
void lineStipple(Sketch *, long ac, t_atom *av) {
    // The repeat factor defaults to 1 and the pattern to 240. GL reads the pattern from the lowest
    // bit, so 240, with bits 4 to 7 set, leaves four pixels off, four on and eight off. The mask
    // keeps the low 16 bits, all that a stipple pattern holds.
    glLineStipple(GLint(longArg(ac, av, 0, 1)), GLushort(longArg(ac, av, 1, 240) & 0xFFFF));
}
void logicOp(Sketch *, long ac, t_atom *av) {
    // An empty message and an unknown name have different results: the first sets GL_AND_INVERTED,
    // the second GL_COPY, which simply writes the source.
    if (ac < 1) {
        glLogicOp(GL_AND_INVERTED);
        return;
    }
    glLogicOp(lookup(nameArg(ac, av, 0),
                     {{"clear", GL_CLEAR}, {"and", GL_AND}, {"and_inverse", GL_AND_REVERSE}, {"copy", GL_COPY},
                      {"noop", GL_NOOP}, {"xor", GL_XOR}, {"or", GL_OR}, {"nor", GL_NOR}, {"equiv", GL_EQUIV},
                      {"invert", GL_INVERT}, {"or_reverse", GL_OR_REVERSE}, {"copy_inverted", GL_COPY_INVERTED},
                      {"or_inverted", GL_OR_INVERTED}, {"nand", GL_NAND}, {"set", GL_SET}},
                     GL_COPY));
}
void hint(Sketch *, long ac, t_atom *av) {
    glHint(lookup(nameArg(ac, av, 0),
                  {{"perspective_correction", GL_PERSPECTIVE_CORRECTION_HINT}, {"point_smooth", GL_POINT_SMOOTH_HINT},
                   {"line_smooth", GL_LINE_SMOOTH_HINT}, {"polygon_smooth", GL_POLYGON_SMOOTH_HINT}, {"fog", GL_FOG_HINT}},
                  0),
           lookup(nameArg(ac, av, 1), {{"dont_care", GL_DONT_CARE}, {"nicest", GL_NICEST}, {"fastest", GL_FASTEST}}, 0));
}
// Sets the fog mode the name gives and, for the linear and exponential
// modes, the float as the end or the density.
void fog(Sketch *, long ac, t_atom *av) {
    const GLenum mode = lookup(nameArg(ac, av, 0), {{"linear", GL_LINEAR}, {"exp", GL_EXP}, {"exp2", GL_EXP2}}, GL_LINEAR);
    const float value = floatArg(ac, av, 1);
    glFogi(GL_FOG_MODE, GLint(mode));
    // One float serves two parameters. "glfog linear 50" sets the distance at which fog is
    // complete, while "glfog exp 0.1" sets the density. The start distance of linear fog is not
    // touched here.
    glFogf(mode == GL_LINEAR ? GL_FOG_END : GL_FOG_DENSITY, value);
}
void lightModel(Sketch *, long ac, t_atom *av) {
    GLfloat v[4];
    // Four floats are always prepared, since the ambient colour needs four. For the single-valued
    // parameters GL reads just the first.
    floats4(ac, av, 1, v);
    glLightModelfv(lookup(nameArg(ac, av, 0),
                          {{"ambient", GL_LIGHT_MODEL_AMBIENT}, {"local_viewer", GL_LIGHT_MODEL_LOCAL_VIEWER},
                           {"two_side", GL_LIGHT_MODEL_TWO_SIDE}},
                          GL_LIGHT_MODEL_AMBIENT),
                   v);
}
void light(Sketch *, long ac, t_atom *av) {
    GLfloat v[4];
    // Values start at position 2, after the light and the parameter name. GL reads as many of the
    // four as the parameter needs: four for a colour or position, three for a spot direction, one
    // for an exponent, cutoff or attenuation. A position is transformed by the modelview matrix in
    // force at this moment, so the order of messages matters.
    floats4(ac, av, 2, v);
    glLightfv(numbered(ac, av, 0, "light", 8, GL_LIGHT0),
              lookup(nameArg(ac, av, 1),
                     {{"ambient", GL_AMBIENT}, {"diffuse", GL_DIFFUSE}, {"specular", GL_SPECULAR}, {"position", GL_POSITION},
                      {"spot_direction", GL_SPOT_DIRECTION}, {"spot_exponent", GL_SPOT_EXPONENT},
                      {"spot_cutoff", GL_SPOT_CUTOFF}, {"constant_attenuation", GL_CONSTANT_ATTENUATION},
                      {"linear_attenuation", GL_LINEAR_ATTENUATION}, {"quadratic_attenuation", GL_QUADRATIC_ATTENUATION}},
                     GL_AMBIENT),
              v);
}
// Shared by "glmaterial" and "glcolormaterial", which both put the parameter name second, after
// the face. An unknown name sets ambient and diffuse together.
GLenum materialParameter(long ac, const t_atom *av) {
    return lookup(nameArg(ac, av, 1),
                  {{"ambient", GL_AMBIENT}, {"diffuse", GL_DIFFUSE}, {"specular", GL_SPECULAR}, {"emission", GL_EMISSION},
                   {"ambient_and_diffuse", GL_AMBIENT_AND_DIFFUSE}, {"shininess", GL_SHININESS}},
                  GL_AMBIENT_AND_DIFFUSE);
}
void material(Sketch *, long ac, t_atom *av) {
    GLfloat v[4];
    floats4(ac, av, 2, v);
    glMaterialfv(face(ac, av, 0), materialParameter(ac, av), v);
}
void colorMaterial(Sketch *, long ac, t_atom *av) { glColorMaterial(face(ac, av, 0), materialParameter(ac, av)); }
void clipPlane(Sketch *, long ac, t_atom *av) {
    // The four plane coefficients follow the plane's name or number. GL transforms them by the
    // inverse of the current modelview matrix, so the plane is fixed in whatever coordinates apply
    // when the message arrives.
    const GLdouble eq[4] = {floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3), floatArg(ac, av, 4)};
    glClipPlane(numbered(ac, av, 0, "clip_plane", 6, GL_CLIP_PLANE0), eq);
}
void matrixMode(Sketch *, long ac, t_atom *av) {
    GLenum mode = GL_MODELVIEW;
    if (isSymbol(ac, av, 0))
        mode = lookup(atom_getsym(av), {{"modelview", GL_MODELVIEW}, {"projection", GL_PROJECTION}, {"texture", GL_TEXTURE}},
                      GL_MODELVIEW);
    else if (ac > 0) mode = longArg(ac, av, 0) == 1 ? GL_PROJECTION : longArg(ac, av, 0) == 2 ? GL_TEXTURE : GL_MODELVIEW;
    glMatrixMode(mode);
}
void loadIdentity(Sketch *, long, t_atom *) { glLoadIdentity(); }
void matrixArg(long ac, const t_atom *av, GLdouble m[16]) {
    // Starts from the identity, so a short list changes only the leading elements. The diagonal of
    // a 4 by 4 matrix lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
    // Stops at whichever is shorter, the list or 16 elements, so extra values are ignored. GL
    // reads the array column by column, which puts a translation in elements 12 to 14.
    for (long i = 0; i < 16 && i < ac; ++i) m[i] = atom_getfloat(av + i);
}
void loadMatrix(Sketch *, long ac, t_atom *av) {
    GLdouble m[16];
    matrixArg(ac, av, m);
    glLoadMatrixd(m);
}
void multMatrix(Sketch *, long ac, t_atom *av) {
    GLdouble m[16];
    matrixArg(ac, av, m);
    glMultMatrixd(m);
}
void pushMatrix(Sketch *, long, t_atom *) { glPushMatrix(); }
void popMatrix(Sketch *, long, t_atom *) { glPopMatrix(); }
void pushAttrib(Sketch *, long, t_atom *) { glPushAttrib(0xFFFFF); }
void popAttrib(Sketch *, long, t_atom *) { glPopAttrib(); }
void translate(Sketch *, long ac, t_atom *av) { glTranslatef(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2)); }
void rotate(Sketch *, long ac, t_atom *av) {
    // The angle in degrees comes first, then the axis.
    glRotatef(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3));
}
void scale(Sketch *, long ac, t_atom *av) { glScalef(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2)); }
void ortho(Sketch *, long ac, t_atom *av) {
    glOrtho(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3), floatArg(ac, av, 4),
            floatArg(ac, av, 5));
}
void frustum(Sketch *, long ac, t_atom *av) {
    glFrustum(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3), floatArg(ac, av, 4),
              floatArg(ac, av, 5));
}
void rect(Sketch *, long ac, t_atom *av) { glRectf(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3)); }
void viewport(Sketch *x, long ac, t_atom *av) {
    // Origin and size are both scaled, so the viewport covers the same part of the doubled drawing
    // surface. "glviewport 10 10 100 50" becomes 20 20 200 100 when supersampling is on.
    const GLint k = supersampled(x) ? 2 : 1;
    glViewport(GLint(longArg(ac, av, 0)) * k, GLint(longArg(ac, av, 1)) * k, GLsizei(longArg(ac, av, 2)) * k,
               GLsizei(longArg(ac, av, 3)) * k);
}
void scissor(Sketch *, long ac, t_atom *av) {
    glScissor(GLint(longArg(ac, av, 0)), GLint(longArg(ac, av, 1)), GLsizei(longArg(ac, av, 2)), GLsizei(longArg(ac, av, 3)));
}
void edgeFlag(Sketch *, long ac, t_atom *av) { glEdgeFlag(GLboolean(longArg(ac, av, 0) != 0)); }
void texEnv(Sketch *, long ac, t_atom *av) {
    GLfloat v[4] = {0, 0, 0, 0};
    // "color" is the one first argument that matters, with its four floats following it. Otherwise
    // the first argument is skipped and the second names the mode, with modulate as the fallback.
    if (nameArg(ac, av, 0) == gensym("color")) {
        floats4(ac, av, 1, v);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, v);
        return;
    }
    // The enumeration travels as a float because this call takes a float array; these constants
    // are small enough to be held exactly.
    v[0] = GLfloat(lookup(nameArg(ac, av, 1),
                          {{"modulate", GL_MODULATE}, {"decal", GL_DECAL}, {"blend", GL_BLEND}, {"replace", GL_REPLACE}},
                          GL_MODULATE));
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, v);
}
void texGen(Sketch *, long ac, t_atom *av) {
    GLenum coord = GL_S;
    if (isSymbol(ac, av, 0)) coord = lookup(atom_getsym(av), {{"s", GL_S}, {"t", GL_T}, {"r", GL_R}, {"q", GL_Q}}, GL_S);
    else if (ac > 0) {
        const t_atom_long n = longArg(ac, av, 0);
        // GL_S, GL_T, GL_R and GL_Q have consecutive values, so the number is an offset: 2 gives
        // GL_R.
        coord = n >= 0 && n <= 3 ? GL_S + GLenum(n) : 0;
    }
    GLenum param = GL_TEXTURE_GEN_MODE;
    if (isSymbol(ac, av, 1))
        param = lookup(atom_getsym(av + 1),
                       {{"texture_gen_mode", GL_TEXTURE_GEN_MODE}, {"object_plane", GL_OBJECT_PLANE}, {"eye_plane", GL_EYE_PLANE}},
                       GL_TEXTURE_GEN_MODE);
    else if (ac > 1) param = longArg(ac, av, 1) == 1 ? GL_OBJECT_PLANE : longArg(ac, av, 1) == 2 ? GL_EYE_PLANE : GL_TEXTURE_GEN_MODE;
    GLfloat v[4] = {0, 0, 0, 0};
    // The third argument has two meanings. For the mode it is a name or number that has to be
    // turned into an enumeration; for a plane it is the first of four coefficients, handled at the
    // end.
    if (ac < 2 || param == GL_TEXTURE_GEN_MODE) {
        if (ac > 2) {
            GLenum mode = GL_OBJECT_LINEAR;
            if (isSymbol(ac, av, 2))
                mode = lookup(atom_getsym(av + 2),
                              {{"object_linear", GL_OBJECT_LINEAR}, {"sphere_map", GL_SPHERE_MAP}, {"eye_linear", GL_EYE_LINEAR}},
                              GL_OBJECT_LINEAR);
            else mode = longArg(ac, av, 2) == 2 ? GL_SPHERE_MAP : longArg(ac, av, 2) == 3 ? GL_EYE_LINEAR : GL_OBJECT_LINEAR;
            v[0] = GLfloat(mode);
        } else {
            floats4(ac, av, 2, v);
        }
        glTexGenfv(coord, GL_TEXTURE_GEN_MODE, v);
        return;
    }
    floats4(ac, av, 2, v);
    glTexGenfv(coord, param, v);
}
void texParameter(Sketch *, long ac, t_atom *av) {
    t_symbol *name = nameArg(ac, av, 0);
    // Handled before the count test and the table, because a border colour takes four floats where
    // the other parameters take a name.
    if (name == gensym("border_color")) {
        GLfloat v[4];
        floats4(ac, av, 1, v);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, v);
        return;
    }
    if (ac < 2) return;
    const GLenum param = lookup(name,
                                {{"mag_filter", GL_TEXTURE_MAG_FILTER}, {"min_filter", GL_TEXTURE_MIN_FILTER},
                                 {"wrap_s", GL_TEXTURE_WRAP_S}, {"wrap_t", GL_TEXTURE_WRAP_T}},
                                0);
    const GLenum value = lookup(nameArg(ac, av, 1),
                                {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}, {"clamp", GL_CLAMP}, {"repeat", GL_REPEAT}}, 0);
    glTexParameteri(GL_TEXTURE_2D, param, GLint(value));
}
void lookAt(Sketch *, long ac, t_atom *av) {
    // In the order gluLookAt expects: the eye, the point looked at and the up direction, three
    // floats each.
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = floatArg(ac, av, i);
    gluLookAt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}
void ortho2d(Sketch *, long ac, t_atom *av) {
    gluOrtho2D(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3));
}
void perspective(Sketch *, long ac, t_atom *av) {
    // Vertical field of view in degrees, aspect ratio, then the near and far distances.
    gluPerspective(floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2), floatArg(ac, av, 3));
}

// Doubles from 4 until the size fits, so the result is never below 4: 3 gives 4, 100 gives 128 and
// 128 stays 128.
int32_t powerOfTwoAtLeast(int32_t n) {
    int32_t p = 4;
    while (p < n) p <<= 1;
    return p;
}

// Copies the image into a padded power-of-two buffer, uploads it and sets the texture matrix so
// that coordinates from 0 to 1 span the image without its padding. The checks on the argument come
// before any GL work, so a wrong object leaves the texture state as it was.
GL_MESSAGE(glbindtexture) {
    if (ac < 1 || !av || atom_gettype(av) != ATOMTYPE_OBJ) return nullptr;
    void *image = atom_getobj(av);
    // The class is checked first because the result of "getnative" is cast to t_sketch_offscreen
    // without any further check of its type.
    if (!image || object_classname(image) != gensym("sketch_image")) return nullptr;
    auto *b = static_cast<t_sketch_offscreen *>(object_method(image, gensym("getnative")));
    if (!b || !b->data) return nullptr;
    makeCurrentIfNeeded(x);
    // At least one row and one column are needed below: padding repeats the last pixel of a row
    // and the last row of the image.
    if (!x->context || b->width < 1 || b->height < 1) return nullptr;
    const int32_t W = powerOfTwoAtLeast(b->width), H = powerOfTwoAtLeast(b->height);
    glEnable(GL_TEXTURE_2D);
    // The texture name is created once per sketch and used again, so each upload replaces the
    // previous image.
    if (!x->texturemade) {
        glGenTextures(1, &x->texturename);
        glError("bindtexture: glGenTextures");
        x->texturemade = 1;
    }
    // The buffer is kept between calls and given up only when the padded size changes. Images of
    // 100 by 60 and 120 by 50 both pad to 128 by 64 and share it.
    if (W != x->texturewidth || H != x->textureheight) {
        sysmem_freeptr(x->texturebuffer);
        x->texturebuffer = nullptr;
        x->texturewidth = W;
        x->textureheight = H;
    }
    // Tested separately from the size, so that after a failed allocation the next message tries
    // again even though the recorded size already matches.
    if (!x->texturebuffer) {
        x->texturebuffer = reinterpret_cast<unsigned char *>(sysmem_newptr(uint64_t(W) * uint64_t(H) * 4));
        if (!x->texturebuffer) {
            error("sketch: could not allocate memory for texture");
            return nullptr;
        }
    }
    // Row 0 of the upload is the image's top row; the edges repeat outwards.
    for (int32_t row = 0; row < H; ++row) {
        auto *dst = reinterpret_cast<uint32_t *>(x->texturebuffer + size_t(row) * size_t(W) * 4);
        if (row < b->height) {
            // Source rows are found by rowstride, which may differ from the width times four;
            // destination rows are packed without gaps, as glTexImage2D expects.
            const auto *src = reinterpret_cast<const uint32_t *>(b->data + long(row) * b->rowstride);
            std::memcpy(dst, src, size_t(b->width) * 4);
            // Repeating the last pixel keeps linear filtering at the image's edge from blending in
            // leftover buffer contents. For a width of 100, columns 100 to 127 receive column 99.
            for (int32_t col = b->width; col < W; ++col) dst[col] = src[b->width - 1];
        } else {
            // Copies the row above, which already has its right-hand padding, so the last image
            // row spreads down to the bottom. The height is at least 1, so row is at least 1 here.
            std::memcpy(dst, x->texturebuffer + size_t(row - 1) * size_t(W) * 4, size_t(W) * 4);
        }
    }
    glBindTexture(GL_TEXTURE_2D, x->texturename);
    glError("bindtexture: glBindTexture");
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glError("bindtexture: glTexParameteri");
    // GL_BGRA with unsigned bytes reads each pixel as blue, green, red, alpha in memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, x->texturebuffer);
    glError("bindtexture: glTexImage2D");
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Shrinks texture coordinates to the part that holds the image. For 100 by 60 inside 128 by 64
    // the factors are 0.78125 and 0.9375, so coordinate 1 lands on the image's edge and not on the
    // padding's. This replaces any texture matrix a script had set.
    glScalef(float(b->width) / float(W), float(b->height) / float(H), 1.f);
    // Modelview is left as the current matrix mode whatever it was before, so a script working on
    // the projection must select it again.
    glMatrixMode(GL_MODELVIEW);
    return nullptr;
}

} // namespace

// Registers each handler under its script name. The table is local, but the names are string
// literals and the handlers plain functions, so both outlive this call.
void addGlMessages(t_class *c) {
    struct Entry {
        const char *name;
        Gimme fn;
    } const entries[] = {
        {"glbegin", glbegin}, {"glend", glend}, {"glfinish", glfinish}, {"glflush", glflush},
        {"glvertex", glvertex}, {"glnormal", glnormal}, {"gltexcoord", gltexcoord}, {"glcolor", glcolor},
        {"glclearcolor", simple<clearColor>}, {"glcleardepth", simple<clearDepth>}, {"glclear", simple<clear>},
        {"glcolormask", simple<colorMask>}, {"gldepthmask", simple<depthMask>}, {"gldepthrange", simple<depthRange>},
        {"glenable", simple<enable>}, {"gldisable", simple<disable>}, {"glblendfunc", simple<blendFunc>},
        {"glcullface", simple<cull>}, {"glpolygonmode", simple<polygonMode>},
        {"glpolygonoffset", simple<polygonOffset>}, {"glshademodel", simple<shadeModel>},
        {"glpointsize", simple<pointSize>}, {"gllinewidth", simple<lineWidth>}, {"gllinestipple", simple<lineStipple>},
        {"gllogicop", simple<logicOp>}, {"glhint", simple<hint>}, {"glfog", simple<fog>},
        {"gllightmodel", simple<lightModel>}, {"gllight", simple<light>}, {"glmaterial", simple<material>},
        {"glcolormaterial", simple<colorMaterial>}, {"glclipplane", simple<clipPlane>},
        {"glmatrixmode", simple<matrixMode>}, {"glloadidentity", simple<loadIdentity>},
        {"glloadmatrix", simple<loadMatrix>}, {"glmultmatrix", simple<multMatrix>},
        {"glpushmatrix", simple<pushMatrix>}, {"glpopmatrix", simple<popMatrix>},
        {"glpushattrib", simple<pushAttrib>}, {"glpopattrib", simple<popAttrib>}, {"gltranslate", simple<translate>},
        {"glrotate", simple<rotate>}, {"glscale", simple<scale>}, {"glortho", simple<ortho>},
        {"glfrustum", simple<frustum>}, {"glrect", simple<rect>}, {"glviewport", simple<viewport>},
        {"glscissor", simple<scissor>}, {"gledgeflag", simple<edgeFlag>}, {"gltexenv", simple<texEnv>},
        {"gltexgen", simple<texGen>}, {"gltexparameter", simple<texParameter>}, {"glbindtexture", glbindtexture},
        {"glulookat", simple<lookAt>}, {"gluortho2d", simple<ortho2d>}, {"gluperspective", simple<perspective>},
    };
    // The cast only fits the type class_addmethod takes. ATOMTYPE_GIMME asks for the raw argument
    // list, so every function in the table must keep the Gimme signature.
    for (const Entry &e : entries) class_addmethod(c, reinterpret_cast<method>(e.fn), e.name, ATOMTYPE_GIMME, 0);
}

} // namespace tessel::graphics::sketch
