// The OpenGL drawing object "sketch": its record and what the files of its
// messages (pen, shapes and text, GL commands, pixel queries) share.
#pragma once

#include <cstdint>

#include "graphics/sketch/gl_context.h"
#include "tessel/graphics/sketch.h"
#include "tessel/kernel/atom.h"

namespace tessel::graphics::sketch {

struct Sketch {
    t_object ob;
    void *obex;
    t_sketch_offscreen *offscreen; // null when it could not be made
    GlContext *context;            // null when it could not be made
    int32_t width;                 // logical size
    int32_t height;
    int32_t mode; // 0 2-D, 1 perspective 3-D, 2 orthographic 3-D
    int32_t depthbuffer;
    int32_t fsaa;
    int32_t nofsaa;
    int32_t quality;
    float pencolor[4];
    float penpos[3];
    float shapeorient[3];
    int32_t shapeslice[4];
    int32_t shapeprim;
    uint8_t insidebegin;
    t_symbol *fontname;
    float fontsize;
    t_symbol *halign;
    t_symbol *valign;
    int32_t texturemade;
    uint32_t texturename;
    int32_t texturewidth;
    int32_t textureheight;
    unsigned char *texturebuffer;
    t_object *stroke;
};

// Every pixel-addressed message works in logical pixels; a supersampled
// sketch stores exactly twice the logical size.
inline bool supersampled(const Sketch *x) { return x->fsaa && !x->nofsaa; }

// Makes the sketch's context current when another one is.
void makeCurrentIfNeeded(Sketch *x);
// Ends an open "glbegin" and finishes GL work before a drawing message.
void beginDrawing(Sketch *x);
// Posts the pending GL error, if any, with the label.
void glError(const char *label);

// Reading message arguments: numbers as floats or longs (missing: the
// default), names from symbols or string objects (anything else: null).
float floatArg(long ac, const t_atom *av, long i, float def = 0.f);
t_atom_long longArg(long ac, const t_atom *av, long i, t_atom_long def = 0);
t_symbol *nameArg(long ac, const t_atom *av, long i);

// A new atom array of the values in the result atom (when there is one).
void returnFloats(t_atom *rv, const float *values, int count);

// Registration of the message groups kept in their own files.
void addPenMessages(t_class *c);
void addQueryMessages(t_class *c);
void addShapeMessages(t_class *c);
void addTextMessages(t_class *c);
void addGlMessages(t_class *c);
void strokeClassesInit();
void imageClassInit();

// The record of a live "sketch" object, or null.
Sketch *asSketch(void *x);

} // namespace tessel::graphics::sketch
