/* The off-screen pixel buffers of the OpenGL drawing object "sketch" and its
 * image object "sketch_image": 32-bit blue-green-red-alpha pictures stored
 * bottom-up, whose record plug-ins read directly (through "getnative"). */
#ifndef TESSEL_GRAPHICS_SKETCH_H
#define TESSEL_GRAPHICS_SKETCH_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* The memory a buffer owns: rows of `rowbytes` bytes, the bottom row
 * first, which is also the row order of GL's frame buffer. */
typedef struct _sketch_bitmap {
    int32_t width;
    int32_t height;
    int32_t rowbytes;
    unsigned char *bits;
} t_sketch_bitmap;

/* Fields follow each other without gaps; callers step through memory with
 * the negative stride from the top row down. Channel bytes of a pixel:
 * blue 0, green 1, red 2, alpha 3. */
typedef struct _sketch_offscreen {
    unsigned char *data; /* first byte of the top row */
    int32_t width;
    int32_t height;
    int32_t rowstride; /* negative: the top row is last in memory */
    int32_t bytesperpixel;
    int64_t depth;
    t_sketch_bitmap *bitmap;
} t_sketch_offscreen;

/* Blit flags. */
enum {
    SKETCH_BLIT_SOURCE_DOUBLED = 1,
    SKETCH_BLIT_DEST_DOUBLED = 2,
    SKETCH_BLIT_BLEND = 4,
    SKETCH_BLIT_CONSTANT_ALPHA = 8
};
/* Channel copy flags (blend shares the blit's value). */
enum { SKETCH_CHANNEL_BLEND = 4, SKETCH_CHANNEL_INVERT = 16 };

/* Null when the memory cannot be had (a size below 1 included). */
TESSEL_API t_sketch_offscreen *sketch_offscreen_new(int32_t width, int32_t height);
/* Takes ownership of the bitmap; null for a null bitmap. */
TESSEL_API t_sketch_offscreen *sketch_offscreen_frombitmap(t_sketch_bitmap *bitmap);
TESSEL_API void sketch_offscreen_free(t_sketch_offscreen *x);
/* 0, or -1 for no data or a pixel outside the picture (output untouched). */
TESSEL_API long sketch_offscreen_getpixel(t_sketch_offscreen *x, long px, long py, float *r, float *g, float *b,
                                          float *a);
TESSEL_API long sketch_offscreen_setpixel(t_sketch_offscreen *x, long px, long py, float r, float g, float b,
                                          float a);
TESSEL_API long sketch_offscreen_fillchannel(t_sketch_offscreen *x, long channel, long value);
TESSEL_API long sketch_offscreen_fillcolor(t_sketch_offscreen *x, float r, float g, float b, float a);
TESSEL_API long sketch_offscreen_adjustchannel(t_sketch_offscreen *x, long channel, float scale, float offset);
TESSEL_API long sketch_offscreen_copychannel(t_sketch_offscreen *dst, t_sketch_offscreen *src, long flags,
                                             long dstchannel, long srcchannel, float alpha);
/* "red" 2, "green" 1, "blue" 0, "alpha" 3, anything else -1. */
TESSEL_API long sketch_channel_index(t_symbol *s);
TESSEL_API long sketch_offscreen_flip(t_sketch_offscreen *x, long horizontal, long vertical);
TESSEL_API long sketch_offscreen_transpose(t_sketch_offscreen *dst, t_sketch_offscreen *src);
TESSEL_API t_sketch_offscreen *sketch_offscreen_fromsurface(t_jsurface *s);
/* Sizes below 1 mean the whole source; clipped to both pictures. */
TESSEL_API long sketch_offscreen_blit(t_sketch_offscreen *dst, t_sketch_offscreen *src, long flags, long dx, long dy,
                                      long dw, long dh, long sx, long sy, long sw, long sh, float alpha);

/* Strokes are B-spline curves over control points of several channels (a
 * coordinate, a colour component, a width): each channel has its own
 * degree, a channel of degree below 1 stays constant, and every other
 * channel is sampled evenly along each knot span. */
enum { SKETCH_SPLINE_CLOSED = 1 };

/* A control point (a kernel memory block): a word that copies carry along,
 * then `count` channel values. */
typedef struct _sketch_point {
    int32_t tag;
    int32_t count;
    double values[1]; /* `count` values */
} t_sketch_point;

/* New splines have every order 3 and no points. Points are appended
 * to `points` (a list that owns them as memory blocks) in stroke order. */
typedef struct _sketch_spline {
    int32_t flags;      /* SKETCH_SPLINE_CLOSED */
    int32_t count;      /* channels */
    int32_t *orders;    /* per channel: the degree; below 1 constant */
    t_linklist *points; /* of t_sketch_point */
} t_sketch_spline;

/* Per channel: the samples, or one value for a constant channel (its value
 * in the first point, 0 without points). */
typedef struct _sketch_spline_channel {
    double *values;
    int32_t capacity;
    int32_t count;
} t_sketch_spline_channel;

typedef struct _sketch_spline_result {
    int32_t count; /* channels */
    t_sketch_spline_channel *channels;
} t_sketch_spline_result;

/* Null when memory runs out or the count is negative. */
TESSEL_API t_sketch_spline *sketch_spline_new(int32_t channels);
/* Frees the points, the orders and the spline itself (null allowed). */
TESSEL_API void sketch_spline_free(t_sketch_spline *spline);
/* n zeroed values, or a copy of the first n values and the tag of `from`
 * when it has at least n. */
TESSEL_API t_sketch_point *sketch_point_new(int32_t channels, const t_sketch_point *from);
TESSEL_API void sketch_point_free(t_sketch_point *point);
/* Samples every channel with `samples` steps per knot span (at least 1).
 * The result, also stored at *out when out is given, belongs to the caller;
 * null when an interpolated channel has no control point or memory runs
 * out. */
TESSEL_API t_sketch_spline_result *sketch_spline_evaluate(const t_sketch_spline *spline, int32_t samples,
                                                          t_sketch_spline_result **out);
TESSEL_API void sketch_spline_result_free(t_sketch_spline_result *result);

/* A "sketch" object's buffer and GL context made again at its size,
 * supersampling and quality, with its default state; "sketch: could not
 * create offscreen" or "sketch: could not create context" when they cannot
 * be had. Nothing for anything but a sketch. */
TESSEL_API void sketch_rebuild(t_object *x);
/* Between the sketch's world coordinates and its pixels (x right, y down,
 * in logical pixels; the depth as GL's window depth): 0, or -1 with (0, 0, 0)
 * in the output when there is no sketch, no context or no projection. */
TESSEL_API long sketch_project(t_object *x, const double *world, double *pixel);
TESSEL_API long sketch_unproject(t_object *x, const double *pixel, double *world);

TESSEL_END_DECLS

#endif
